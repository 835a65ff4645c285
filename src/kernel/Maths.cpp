/*
 * Collects numeric helpers that work independently of each other, apart from a few shared building
 * blocks. The Cached functions go through Memoised, which looks up or fills one table under the
 * kernel lock. The rounding functions and the scaled samples of tMovingAverage pass through
 * TruncateToInt, which limits values to the int range. Integer sine, cosine and arc tangent fold
 * their argument into the part that a constant table covers and then restore sign and quadrant.
 * The two line steppers share tLineAxes, which lets one loop serve both flat and steep lines.
 */
#include "kernel/Maths.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kernel/KernelLock.h"
#include "kernel/SerializeMemory.h"

namespace {

// Nearest integer to 65536 × cos(i°), i = 0..90.
constexpr int32_t kCosTable[91] = {
    65536, 65526, 65496, 65446, 65376, 65287, 65177, 65048, 64898, 64729, 64540, 64332, 64104,
    63856, 63589, 63303, 62997, 62672, 62328, 61966, 61584, 61183, 60764, 60326, 59870, 59396,
    58903, 58393, 57865, 57319, 56756, 56175, 55578, 54963, 54332, 53684, 53020, 52339, 51643,
    50931, 50203, 49461, 48703, 47930, 47143, 46341, 45525, 44695, 43852, 42995, 42126, 41243,
    40348, 39441, 38521, 37590, 36647, 35693, 34729, 33754, 32768, 31772, 30767, 29753, 28729,
    27697, 26656, 25607, 24550, 23486, 22415, 21336, 20252, 19161, 18064, 16962, 15855, 14742,
    13626, 12505, 11380, 10252, 9121,  7987,  6850,  5712,  4572,  3430,  2287,  1144,  0,
};

// Nearest integer to 8 × atan(k / 512) in degrees, k = 0..512.
constexpr int32_t kAtanTable[513] = {
    0,   1,   2,   3,   4,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  13,  14,  15,  16,  17,  18,
    19,  20,  21,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  30,  31,  32,  33,  34,  35,  36,  37,
    38,  38,  39,  40,  41,  42,  43,  44,  45,  46,  46,  47,  48,  49,  50,  51,  52,  53,  53,  54,  55,
    56,  57,  58,  59,  60,  61,  61,  62,  63,  64,  65,  66,  67,  68,  68,  69,  70,  71,  72,  73,  74,
    75,  75,  76,  77,  78,  79,  80,  81,  81,  82,  83,  84,  85,  86,  87,  88,  88,  89,  90,  91,  92,
    93,  94,  94,  95,  96,  97,  98,  99,  100, 100, 101, 102, 103, 104, 105, 106, 106, 107, 108, 109, 110,
    111, 111, 112, 113, 114, 115, 116, 116, 117, 118, 119, 120, 121, 122, 122, 123, 124, 125, 126, 126, 127,
    128, 129, 130, 131, 131, 132, 133, 134, 135, 136, 136, 137, 138, 139, 140, 140, 141, 142, 143, 144, 145,
    145, 146, 147, 148, 149, 149, 150, 151, 152, 153, 153, 154, 155, 156, 157, 157, 158, 159, 160, 161, 161,
    162, 163, 164, 164, 165, 166, 167, 168, 168, 169, 170, 171, 171, 172, 173, 174, 175, 175, 176, 177, 178,
    178, 179, 180, 181, 181, 182, 183, 184, 185, 185, 186, 187, 188, 188, 189, 190, 191, 191, 192, 193, 194,
    194, 195, 196, 196, 197, 198, 199, 199, 200, 201, 202, 202, 203, 204, 205, 205, 206, 207, 207, 208, 209,
    210, 210, 211, 212, 213, 213, 214, 215, 215, 216, 217, 218, 218, 219, 220, 220, 221, 222, 222, 223, 224,
    225, 225, 226, 227, 227, 228, 229, 229, 230, 231, 231, 232, 233, 233, 234, 235, 236, 236, 237, 238, 238,
    239, 240, 240, 241, 242, 242, 243, 244, 244, 245, 246, 246, 247, 248, 248, 249, 250, 250, 251, 252, 252,
    253, 253, 254, 255, 255, 256, 257, 257, 258, 259, 259, 260, 261, 261, 262, 262, 263, 264, 264, 265, 266,
    266, 267, 267, 268, 269, 269, 270, 271, 271, 272, 272, 273, 274, 274, 275, 275, 276, 277, 277, 278, 278,
    279, 280, 280, 281, 281, 282, 283, 283, 284, 284, 285, 286, 286, 287, 287, 288, 289, 289, 290, 290, 291,
    292, 292, 293, 293, 294, 294, 295, 296, 296, 297, 297, 298, 298, 299, 300, 300, 301, 301, 302, 302, 303,
    303, 304, 305, 305, 306, 306, 307, 307, 308, 308, 309, 309, 310, 311, 311, 312, 312, 313, 313, 314, 314,
    315, 315, 316, 317, 317, 318, 318, 319, 319, 320, 320, 321, 321, 322, 322, 323, 323, 324, 324, 325, 325,
    326, 326, 327, 327, 328, 328, 329, 329, 330, 330, 331, 332, 332, 333, 333, 334, 334, 335, 335, 336, 336,
    336, 337, 337, 338, 338, 339, 339, 340, 340, 341, 341, 342, 342, 343, 343, 344, 344, 345, 345, 346, 346,
    347, 347, 348, 348, 349, 349, 349, 350, 350, 351, 351, 352, 352, 353, 353, 354, 354, 355, 355, 355, 356,
    356, 357, 357, 358, 358, 359, 359, 360, 360,
};

enum eMemoFunction : uint8_t {
  // The static arrays start as zeros, so an unused slot holds this value; no Cached function
  // passes it, and an unused slot therefore never counts as a hit.
  kMemoEmpty = 0,
  kMemoCos = 1,
  kMemoSin = 2,
  kMemoAcos = 3,
  kMemoAsin = 4,
  kMemoTan = 5,
  kMemoAtan = 6,
  kMemoExp = 8,
  kMemoSqrt = 9,
};

// Must agree with the mask 0xFFF in Memoised, which yields slots 0..4095.
constexpr int32_t kMemoSlots = 4096;
double MemoResult[kMemoSlots];
double MemoArgument[kMemoSlots];
uint8_t MemoFunction[kMemoSlots];

template <class tFn>
double Memoised(eMemoFunction function, double a, tFn compute) {
  uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  // The slot comes from the low 12 bits of the argument's representation. Values such as 0.5, 1.0
  // and 2.0 have only zeros there, so they share slot 2 and replace each other.
  const uint32_t slot = (static_cast<uint32_t>(bits) + 2u) & 0xFFFu;
  tKernelLockScope lock;
  // Function and argument must both match, since different functions share the slot. A NaN
  // argument equals nothing, not even itself, and is computed afresh each time.
  if (MemoFunction[slot] == function && MemoArgument[slot] == a) return MemoResult[slot];
  // The entry is briefly incomplete until the result is stored; the lock, held during compute as
  // well, keeps other threads from reading it.
  MemoArgument[slot] = a;
  MemoFunction[slot] = function;
  const double result = compute(a);
  MemoResult[slot] = result;
  return result;
}

}  // namespace

double CachedCos(double a) {
  return Memoised(kMemoCos, a, [](double v) { return std::cos(v); });
}
double CachedSin(double a) {
  return Memoised(kMemoSin, a, [](double v) { return std::sin(v); });
}
double CachedAcos(double a) {
  return Memoised(kMemoAcos, a, [](double v) { return std::acos(v); });
}
double CachedAsin(double a) {
  return Memoised(kMemoAsin, a, [](double v) { return std::asin(v); });
}
double CachedTan(double a) {
  return Memoised(kMemoTan, a, [](double v) { return std::tan(v); });
}
double CachedAtan(double a) {
  return Memoised(kMemoAtan, a, [](double v) { return std::atan(v); });
}
double CachedExp(double a) {
  return Memoised(kMemoExp, a, [](double v) { return std::exp(v); });
}
double CachedSqrt(double a) {
  return Memoised(kMemoSqrt, a, [](double v) { return std::sqrt(v); });
}

// The order of the two loops matters: -1e-20 plus 2π rounds to 2π itself, and the second loop then
// brings it to 0, inside the range.
double WrapAngle2Pi(double a) {
  // Without this test an infinity would leave fmod as NaN and be returned as such.
  if (!std::isfinite(a)) return 0.0;
  // Far-off angles are brought near first so the loops stay short.
  if (a > 64.0 * kTwoPi || a < -64.0 * kTwoPi) a = std::fmod(a, kTwoPi);
  while (a < 0.0) a += kTwoPi;
  while (a >= kTwoPi) a -= kTwoPi;
  return a;
}

void InitAngleRecord(tAngleOffset& record) { record = tAngleOffset{}; }

namespace {

// Converting a double outside the int range is undefined in C++, so the limits and NaN are dealt
// with before the cast.
int32_t TruncateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

}  // namespace

// The half is added away from zero, so 2.5 gives 3 and -2.5 gives -3.
int32_t RoundToInt(double x) { return TruncateToInt(x >= 0.0 ? x + 0.5 : x - 0.5); }

int32_t RoundFloatToInt(float x) {
  const float sum = x >= 0.0f ? x + 0.5f : x - 0.5f;
  return TruncateToInt(static_cast<double>(sum));
}

int32_t RoundFloatClamped(float x, int32_t max) {
  // With max 10, 2.5 gives 3 and 12.7 gives 13, then 10. Truncation toward zero already turns -1.2
  // into 0; only sums of -1 or less reach the negative test.
  const int32_t v = TruncateToInt(static_cast<double>(x + 0.5f));
  if (v < 0) return 0;
  return v > max ? max : v;
}

// Brings any angle into 0..359 first: -1 becomes 359, -90 becomes 270 and -360 becomes 0. The
// negation is done in 64 bits because the smallest int32_t has no positive counterpart.
int32_t IntCos(int32_t d) {
  if (d > 359)
    d %= 360;
  else if (d < 0)
    d = 359 - static_cast<int32_t>((-static_cast<int64_t>(d) - 1) % 360);
  // The table covers only 0..90, and the other quadrants mirror it: 120 gives -kCosTable[60] =
  // -32768, and 300 gives kCosTable[60] = 32768.
  if (d <= 90) return kCosTable[d];
  if (d <= 180) return -kCosTable[180 - d];
  if (d <= 270) return -kCosTable[d - 180];
  return kCosTable[360 - d];
}

int32_t IntSin(int32_t degrees) {
  // Uses sin(d) = cos(d - 90): 30 becomes -60, which IntCos folds to 300, giving 32768. The 64-bit
  // subtraction cannot overflow near the lower end of int32_t.
  return IntCos(static_cast<int32_t>((static_cast<int64_t>(degrees) - 90) % 360));
}

int32_t IntAtan2(int32_t y, int32_t x) {
  // Handles the vertical axis, 720 being 90 degrees in eighths; the point (0, 0) gives 0. Past
  // this line d starts above zero.
  if (x == 0) return y > 0 ? 720 : (y < 0 ? -720 : 0);
  int64_t c = std::llabs(static_cast<int64_t>(y));
  int64_t d = std::llabs(static_cast<int64_t>(x));
  // Both lengths lose the same nine bits, so their ratio stays nearly the same.
  if (c > 0x200000) {
    c >>= 9;
    d >>= 9;
  }
  int32_t e;
  // The smaller length is divided by the larger, which keeps the index within 0..512. For y = 100,
  // x = 200 the index is 256 and e is 213, about 26.6 degrees.
  if (c < d)
    e = kAtanTable[c * 512 / d];
  else
    e = 720 - (c == 0 ? 0 : kAtanTable[d * 512 / c]);
  // Up to here e is the angle for positive x and y. With e = 213, a negative y gives -213, a
  // negative x gives 1227, and both negative give -1227.
  if (x > 0) return y < 0 ? -e : e;
  return y < 0 ? e - 1440 : 1440 - e;
}

// The shift rounds down, not toward zero: 213 gives 26 and -213 gives -27.
int32_t IntAtan2Coarse(int32_t y, int32_t x) { return IntAtan2(y, x) >> 3; }

// Rounds to the nearest integer: 2 gives 1, but 3 gives 2.
int32_t IntSqrt(uint32_t value) { return RoundToInt(std::sqrt(static_cast<double>(value))); }

int32_t IntHypot(int32_t x, int32_t y) {
  if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return 0x7FFFFFFF;
  // Two squares of -32768 add up to 2147483648, too large for int32_t but not for uint32_t.
  return IntSqrt(static_cast<uint32_t>(x * x) + static_cast<uint32_t>(y * y));
}

// ---------------------------------------------------------------------------

tMovingAverage::tMovingAverage(int32_t count, float scale) : scale_(scale), count_(count < 1 ? 1 : count) {
  // count_ is at least 1 by now, so GetAverage never divides by zero. If the allocation fails,
  // samples are ignored and the average stays 0.
  slots_ = static_cast<int32_t*>(AllocateTextBlock(static_cast<size_t>(count_) * sizeof(int32_t)));
  if (slots_ != nullptr) std::memset(slots_, 0, static_cast<size_t>(count_) * sizeof(int32_t));
}

tMovingAverage::tMovingAverage(const tMovingAverage& other) : tMovingAverage(other.count_, other.scale_) {
  nextIndex_ = other.nextIndex_;
  sum_ = other.sum_;
  // The copy owns a block of its own. If that could not be allocated, it still reports the copied
  // average but takes no further samples.
  if (slots_ != nullptr && other.slots_ != nullptr)
    std::memcpy(slots_, other.slots_, static_cast<size_t>(count_) * sizeof(int32_t));
}

tMovingAverage& tMovingAverage::operator=(const tMovingAverage& other) {
  if (this != &other) {
    // The new slots are allocated in a temporary and swapped in; its destructor then frees the old
    // ones.
    tMovingAverage copy(other);
    std::swap(scale_, copy.scale_);
    std::swap(nextIndex_, copy.nextIndex_);
    std::swap(count_, copy.count_);
    std::swap(sum_, copy.sum_);
    std::swap(slots_, copy.slots_);
  }
  return *this;
}

tMovingAverage::~tMovingAverage() { FreeTextBlock(slots_); }

// Keeps sum_ equal to the total of the slots, so an average needs no loop. With 4 slots, a first
// sample of 10 fills them all and makes the sum 40; a following 30 replaces one 10, giving sum 60
// and average 15.
void tMovingAverage::Add(int32_t sample) {
  if (slots_ == nullptr) return;  // no memory for the slots
  if (nextIndex_ < 0) {
    for (int32_t i = 0; i < count_; ++i) slots_[i] = sample;
    sum_ = static_cast<int64_t>(sample) * count_;
    nextIndex_ = 0;
    return;
  }
  sum_ += static_cast<int64_t>(sample) - slots_[nextIndex_];
  slots_[nextIndex_] = sample;
  if (++nextIndex_ >= count_) nextIndex_ = 0;
}

void tMovingAverage::ResetAndAdd(int32_t sample) {
  nextIndex_ = -1;
  Add(sample);
}

// Samples are stored as scaled integers: at scale 100, 1.234 is kept as 123 and GetAverageFloat
// returns about 1.23.
void tMovingAverage::AddFloat(float x) { Add(TruncateToInt(static_cast<double>(scale_) * x)); }

void tMovingAverage::ResetAndAddFloat(float x) {
  nextIndex_ = -1;
  AddFloat(x);
}

// The mean of int32_t samples fits int32_t again; the division drops the fraction toward zero.
int32_t tMovingAverage::GetAverage() const { return static_cast<int32_t>(sum_ / count_); }

float tMovingAverage::GetAverageFloat() const { return static_cast<float>(GetAverage()) / scale_; }

// ---------------------------------------------------------------------------

namespace {

// A line's coordinates named for an x-major line (|dx| >= |dy|): A along the
// major axis, B across it; a y-major line exchanges the axes.
struct tLineAxes {
  tLineAxes(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
      : XMajor(std::abs(x1 - x0) >= std::abs(y1 - y0)),
        A0(Major(x0, y0)),
        B0(Minor(x0, y0)),
        A1(Major(x1, y1)),
        Da(std::abs(A1 - A0)),
        Db(std::abs(Minor(x1, y1) - B0)),
        Sa(A1 < A0 ? -1 : 1),
        Sb(Minor(x1, y1) < B0 ? -1 : 1) {}
  int32_t Major(int32_t x, int32_t y) const { return XMajor ? x : y; }
  int32_t Minor(int32_t x, int32_t y) const { return XMajor ? y : x; }
  // The starting error: the extra -1 for a negative minor step makes a line
  // drawn from either end cover the same points.
  int32_t StartError() const { return -Da - (Sb < 0 ? 1 : 0); }

  // Members are initialised in the order declared here. XMajor must stay first because Major and
  // Minor read it, and Da and Sa need A0 and A1.
  bool XMajor;
  int32_t A0, B0, A1, Da, Db, Sa, Sb;
};

}  // namespace

// The walk always reaches the end point: the callback's result does not stop it, and a line of
// zero length is reported once.
int32_t BresenhamLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, void* context,
                      tLinePointCallback callback) {
  const tLineAxes l(x0, y0, x1, y1);
  int32_t a = l.A0, b = l.B0;
  auto report = [&] { return l.XMajor ? callback(context, a, b) : callback(context, b, a); };
  int32_t result = report();
  // From (0,0) to (4,2) the error starts at -4 and the points are (0,0), (1,1), (2,1), (3,2),
  // (4,2). From the other end it starts at -5 and meets the same points.
  int32_t error = l.StartError();
  while (a != l.A1) {
    a += l.Sa;
    error += 2 * l.Db;
    if (error >= 0) b += l.Sb;
    result = report();
    if (error >= 0) error -= 2 * l.Da;
  }
  return result;
}

void BresenhamParallelLines(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            void* context, tLineSpanCallback callback) {
  const tLineAxes l(x0, y0, x1, y1);
  const int32_t a2 = l.Major(x2, y2);
  // The error that the first edge gathers on the way to the second edge's start. Subtracting it
  // from u holds w still until then. For (0,0)-(4,2) and a second start at (2,0), r is 8 and w
  // first moves at x = 3, as y did at x = 1.
  const int32_t r = std::abs(a2 - l.A0) * 2 * l.Db;
  int32_t t = l.StartError();
  int32_t u = t - r;
  int32_t a = l.A0, b = l.B0, w = l.Minor(x2, y2);
  const int32_t end = a2 + (l.A1 - l.A0);
  auto report = [&] { l.XMajor ? callback(context, a, b, w) : callback(context, b, a, w); };
  // An end behind the start along the step would never be reached.
  if ((end - a) * l.Sa < 0) {
    report();
    return;
  }
  for (;;) {
    report();
    if (a == end) break;
    // Once the first edge reaches its end, taking r off keeps b at its final value while the
    // second edge finishes. In the example above y stays 2 for x = 5 and 6.
    t = 2 * l.Db + t - (a == l.A1 ? r : 0);
    u += 2 * l.Db;
    a += l.Sa;
    if (t >= 0) {
      b += l.Sb;
      t -= 2 * l.Da;
    }
    if (u >= 0) {
      w += l.Sb;
      u -= 2 * l.Da;
    }
  }
}
