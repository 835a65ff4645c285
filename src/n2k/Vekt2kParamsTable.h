#pragma once
// The tables of the shared settings as the parameter service takes them:
// the 121 parameter rows (the row is the parameter's index; code and key
// are its identity on the bus, shared with the other displays of the
// makers), and the group byte each parameter carries. Read-only, any
// thread; a second display in the tests installs the same tables.

#include <cstdint>

#include "n2k/stack/N2kServices.h"

inline constexpr int32_t kVekt2kParamCount = 121;
// Parameters with a value buffer of their own: 0..119.
inline constexpr int32_t kVekt2kValueBuffers = 120;
inline constexpr int32_t kVekt2kValueBufferSize = 256;

// {code, key, mode, type, source}.
inline constexpr N2kParamEntry kVekt2kParamTable[kVekt2kParamCount] = {
    {0, 65534, 2, 8, 0},    // 0
    {3, 65534, 2, 8, 0},    // 1
    {4, 65534, 2, 8, 0},    // 2
    {8, 65534, 2, 8, 0},    // 3
    {2, 65534, 2, 8, 0},    // 4
    {1, 65534, 2, 8, 0},    // 5
    {5, 65534, 2, 8, 0},    // 6
    {6, 65534, 2, 8, 0},    // 7
    {7, 65534, 2, 8, 0},    // 8
    {9, 65534, 2, 8, 0},    // 9
    {10, 65534, 2, 8, 0},   // 10
    {28, 65534, 2, 8, 0},   // 11
    {13, 65534, 2, 8, 0},   // 12
    {22, 65534, 2, 8, 0},   // 13
    {18, 65534, 2, 8, 0},   // 14
    {30, 65534, 2, 8, 0},   // 15
    {31, 65534, 2, 8, 0},   // 16
    {32, 65534, 2, 8, 0},   // 17
    {33, 65534, 2, 8, 0},   // 18
    {54, 65534, 3, 8, 0},   // 19
    {104, 65534, 3, 8, 0},  // 20
    {56, 65534, 3, 8, 0},   // 21
    {106, 65534, 3, 8, 0},  // 22
    {5, 5, 3, 2, 0},        // 23
    {0, 5, 3, 2, 0},        // 24
    {3, 5, 3, 2, 0},        // 25
    {4, 5, 3, 2, 0},        // 26
    {8, 5, 3, 2, 0},        // 27
    {0, 0, 0, 3, 0},        // 28
    {0, 20, 3, 0, 0},       // 29
    {0, 3, 0, 2, 0},        // 30
    {0, 4, 0, 2, 0},        // 31
    {0, 24, 0, 2, 0},       // 32
    {3, 0, 0, 3, 0},        // 33
    {3, 42, 0, 0, 0},       // 34
    {3, 20, 3, 0, 0},       // 35
    {5, 20, 3, 0, 0},       // 36
    {8, 20, 3, 0, 0},       // 37
    {6, 20, 3, 0, 0},       // 38
    {7, 20, 3, 0, 0},       // 39
    {14, 20, 3, 0, 0},      // 40
    {44, 20, 3, 0, 0},      // 41
    {43, 20, 3, 0, 0},      // 42
    {5, 44, 3, 2, 0},       // 43
    {5, 70, 0, 2, 0},       // 44
    {5, 70, 1, 2, 0},       // 45
    {5, 70, 0, 2, 0},       // 46
    {255, 38, 3, 0, 0},     // 47
    {255, 18, 3, 0, 0},     // 48
    {8, 1, 3, 2, 0},        // 49
    {8, 2, 3, 2, 0},        // 50
    {4, 1, 3, 3, 0},        // 51
    {1, 1, 3, 2, 0},        // 52
    {8, 7, 3, 0, 0},        // 53
    {255, 41, 0, 2, 0},     // 54
    {255, 23, 0, 2, 0},     // 55
    {255, 42, 0, 0, 0},     // 56
    {255, 43, 0, 0, 0},     // 57
    {9, 1, 1, 3, 0},        // 58
    {9, 2, 1, 3, 0},        // 59
    {24, 10, 1, 0, 0},      // 60
    {26, 13, 1, 2, 0},      // 61
    {25, 13, 1, 2, 0},      // 62
    {26, 15, 1, 2, 0},      // 63
    {25, 15, 1, 2, 0},      // 64
    {26, 14, 1, 2, 0},      // 65
    {25, 14, 1, 2, 0},      // 66
    {26, 16, 1, 5, 0},      // 67
    {25, 16, 1, 5, 0},      // 68
    {24, 2, 1, 2, 0},       // 69
    {26, 17, 1, 0, 0},      // 70
    {25, 17, 1, 0, 0},      // 71
    {28, 17, 1, 0, 0},      // 72
    {24, 6, 1, 0, 0},       // 73
    {20, 6, 1, 2, 0},       // 74
    {20, 1, 1, 0, 0},       // 75
    {20, 29, 1, 3, 0},      // 76
    {28, 1, 1, 3, 0},       // 77
    {28, 2, 1, 3, 0},       // 78
    {28, 8, 1, 2, 0},       // 79
    {24, 11, 1, 2, 0},      // 80
    {28, 9, 1, 2, 0},       // 81
    {27, 12, 1, 2, 0},      // 82
    {24, 12, 1, 2, 0},      // 83
    {33, 25, 1, 5, 0},      // 84
    {31, 27, 1, 2, 0},      // 85
    {31, 26, 1, 3, 0},      // 86
    {34, 11, 1, 2, 0},      // 87
    {34, 26, 1, 2, 0},      // 88
    {30, 26, 1, 2, 0},      // 89
    {32, 11, 1, 2, 0},      // 90
    {32, 27, 1, 2, 0},      // 91
    {35, 13, 1, 0, 0},      // 92
    {35, 11, 1, 2, 0},      // 93
    {20, 9, 1, 4, 0},       // 94
    {24, 9, 1, 4, 0},       // 95
    {4, 45, 1, 2, 0},       // 96
    {7, 66, 3, 4, 0},       // 97
    {255, 21, 3, 0, 0},     // 98
    {40, 20, 3, 0, 0},      // 99
    {41, 20, 3, 0, 0},      // 100
    {41, 0, 3, 3, 0},       // 101
    {255, 10, 3, 0, 0},     // 102
    {8, 77, 3, 3, 0},       // 103
    {6, 77, 3, 3, 0},       // 104
    {3, 77, 3, 3, 0},       // 105
    {0, 77, 3, 3, 0},       // 106
    {9, 77, 3, 3, 0},       // 107
    {51, 77, 3, 3, 0},      // 108
    {50, 9, 3, 0, 0},       // 109
    {50, 0, 3, 3, 0},       // 110
    {2, 0, 3, 3, 0},        // 111
    {5, 147, 3, 0, 0},      // 112
    {0, 146, 3, 0, 0},      // 113
    {5, 142, 3, 0, 0},      // 114
    {6, 142, 3, 0, 0},      // 115
    {47, 143, 0, 2, 0},     // 116
    {47, 148, 0, 2, 0},     // 117
    {47, 31, 0, 0, 0},      // 118
    {47, 37, 0, 0, 0},      // 119
    {47, 155, 3, 0, 0},     // 120
};

// Where a parameter's group byte comes from: a fixed value, or one of the
// share flags of the node's network settings (so a cleared flag refuses the
// others' values and stamps 0 on the unit's own).
enum eVekt2kGroupSource : uint8_t {
  kGroupAny,      // 255: any group is taken
  kGroupOne,      // 1
  kGroupHundred,  // 100
  kGroupAlarmShare,
  kGroupDisplayShare,
  kGroupThirdShare,
  kGroupUnitsShare,
};

constexpr eVekt2kGroupSource Vekt2kGroupSourceOf(int32_t p) {
  if ((p >= 0 && p <= 9) || (p >= 11 && p <= 18) || (p >= 98 && p <= 110) || (p >= 112 && p <= 115))
    return kGroupOne;
  if (p == 10 || (p >= 19 && p <= 22) || p == 96) return kGroupHundred;
  if (p >= 23 && p <= 27) return kGroupDisplayShare;
  if (p == 29 || (p >= 35 && p <= 42)) return kGroupUnitsShare;
  if (p == 47 || p == 48) return kGroupThirdShare;
  if (p >= 49 && p <= 51) return kGroupAlarmShare;
  return kGroupAny;
}

// The share flags by number, as tVekt2k::GetShareFlag numbers them.
inline constexpr int32_t kAlarmShareFlag = 0;
inline constexpr int32_t kDisplayShareFlag = 1;
inline constexpr int32_t kThirdShareFlag = 2;
inline constexpr int32_t kUnitsShareFlag = 3;

// The group byte of parameter p with the share flags given.
constexpr uint8_t Vekt2kGroupByte(int32_t p, const uint8_t shareFlags[4]) {
  switch (Vekt2kGroupSourceOf(p)) {
    case kGroupOne: return 1;
    case kGroupHundred: return 100;
    case kGroupAlarmShare: return shareFlags[kAlarmShareFlag];
    case kGroupDisplayShare: return shareFlags[kDisplayShareFlag];
    case kGroupThirdShare: return shareFlags[kThirdShareFlag];
    case kGroupUnitsShare: return shareFlags[kUnitsShareFlag];
    case kGroupAny: break;
  }
  return 255;
}

// The owner-address hook's map of a data-kind code (0..49) to a selection
// index; codes beyond map to 36, which names no source.
inline constexpr uint8_t kVekt2kKindSelection[50] = {
    0,  1,  2,  3,  26, 5,  6,  7,  8,  9,  10, 19, 20, 12, 21, 22, 23, 24, 14, 36, 28, 36, 36, 36, 26,
    26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 26, 36, 36, 28, 28, 36, 36, 36, 36, 36, 36, 36, 36, 36, 11,
};
inline constexpr uint8_t kVekt2kNoSelection = 36;

// Parameters 0..18: the selected-source record each stands for.
inline constexpr uint8_t kVekt2kSourceParamIndex[19] = {0,  3,  4,  8,  2,  1,  5,  6,  7, 9,
                                                        10, 11, 11, 13, 14, 15, 16, 17, 18};
// The position source; it reports the unit itself as NAME all ones.
inline constexpr int32_t kVekt2kPositionSourceParam = 4;
// Shares record 11 with parameter 11 and is never written.
inline constexpr int32_t kVekt2kUnwrittenSourceParam = 12;

// The language: local index -> wire code (13..32 unchanged).
inline constexpr uint8_t kVekt2kLanguageWire[13] = {4, 10, 7, 3, 2, 5, 6, 0, 1, 11, 12, 9, 8};
inline constexpr int32_t kVekt2kLanguageCodes = 33;
