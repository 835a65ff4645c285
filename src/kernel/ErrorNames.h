/*
 * Turns an integer error code into fixed English text by indexing a constant table directly with
 * the code. The stream function prints whatever the lookup returns, so both give the same fallback
 * text for a code outside the table.
 */
#pragma once
// Names of the common error codes shared by the firmware's libraries.

#include <cstdint>
#include <iosfwd>

struct tCommonErrorName {
  int32_t code;
  const char* name;
};

// Entry i must hold code i, since the lookup uses the code as the index; a static_assert in
// ErrorNames.cpp stops the build otherwise.
inline constexpr tCommonErrorName kCommonErrorNames[] = {
    {0, "No Error"},
    {1, "Argument Out Of Range"},
    {2, "CRC Mismatch"},
    {3, "Data Size Not Multiple Of Block Size"},
    {4, "Incorrect Buffer Size"},
    {5, "Incorrect Message Type"},
    {6, "Incorrect Message Version"},
    {7, "Insufficient Buffer Space"},
    {8, "Insufficient Data"},
    {9, "Insufficient Security Level"},
    {10, "Invalid Argument"},
    {11, "Invalid Input String"},
    {12, "Invalid Key"},
    {13, "Invalid Key Length"},
    {14, "Invalid Message"},
    {15, "Invalid Message Pointer"},
    {16, "Invalid Message Type"},
    {17, "Invalid Message Version"},
    {18, "Invalid Payload Category"},
    {19, "Invalid Payload Subcategory"},
    {20, "Invalid Payload Pointer"},
    {21, "Invalid Pointer"},
    {22, "Invalid Pointer Argument"},
    {23, "Invalid FSM State"},
    {24, "Message Has No Handler"},
    {25, "MMC/SD Card ID Read Failure"},
    {26, "No MMC/SD Drive Detected"},
    {27, "No MMC/SD Card Detected In Drive"},
    {28, "MMC/SD Card Is Write Protected"},
    {29, "Not Initialized"},
    {30, "Out Of Memory"},
    {31, "Self Test Fail"},
};

// Returned for codes such as -1 or 32, so the lookup never yields null.
inline constexpr const char* kUnknownErrorName = "Unknown Error";

const char* GetCommonErrorName(int32_t code);
std::ostream& PrintCommonErrorName(std::ostream& stream, int32_t code);
