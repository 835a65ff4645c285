#pragma once
// "Crash.txt": the assertion report and the report of a fatal signal, both
// written beside the executable with the call stack.

// Writes the assertion report (text may be null) and traces it; answers the
// result of that DebugPrint. Any thread.
int WriteCrashReport(const char* file, long line, const char* expression, const char* text);

// Arms the fatal-signal report; called once by the entry.
bool InstallCrashReport();

// Where the reports go; "Crash.txt" beside the executable unless a test has
// pointed it elsewhere. SetCrashReportPath takes effect for both reports.
const char* GetCrashReportPath();
void SetCrashReportPath(const char* path);

// Characters of call stack a report keeps.
inline constexpr int kCrashStackTextSize = 4096;
