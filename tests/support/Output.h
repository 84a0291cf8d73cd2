#pragma once

#include <string>
#include <vector>

// The usage text, byte for byte, for a program name.
std::string UsageText(const std::string& programName);

// Splits output into lines without their line ends.
std::vector<std::string> Lines(const std::string& output);

// True when the output ends with the summary line, the empty line and the closing line (with a
// count of seconds that is never negative); removes the three and hands out the summary line.
bool StripClosingLine(std::string& output, std::string* summary = nullptr);

// "Summary: 1 encrypted, 2 copied, 3 unchanged, 4 not replaced, 5 ignored, 6 failed."
std::string SummaryText(int encrypted, int copied, int unchanged, int notReplaced, int ignored, int failed);

// Drops the time-stamped diagnostics that wxWidgets writes itself, such as
// "12:00:00: Error: Directory ...": they are not the tool's messages.
std::string WithoutLibraryDiagnostics(const std::string& err);

// Sorted copy, for lines whose order is the file system's.
std::vector<std::string> Sorted(std::vector<std::string> lines);

// Every regular file below `root`, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& root);
