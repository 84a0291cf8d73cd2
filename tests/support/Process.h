#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Waits for a child to end, at most `timeoutSeconds`; a child still running then is killed and
// false is returned. `status` is what waitpid gave.
bool WaitForChild(pid_t child, int& status, int timeoutSeconds = 60);

// Names in a directory, sorted, without "." and "..".
std::vector<std::string> DirectoryEntries(const std::string& directory);

// Starts the built lspencrypt in `workingDirectory` with the signals a test runner may ignore or
// block back at their defaults. Standard output and error go to the given files (or nowhere).
pid_t StartTool(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                const std::string& outPath = "", const std::string& errPath = "");

// Waits until the tool has written a megabyte into a file in `directory` (as /proc shows open
// files: links resolved). False when it ended first (`status` then holds its status) or never
// started writing within a minute (it is then killed).
bool WaitUntilWritingInto(pid_t process, const std::string& directory, int& status);

// Runs a program found on PATH with standard input, output and error on /dev/null, and waits at
// most a minute for it: its exit status, or -1 when it could not be run or did not end.
int RunProgram(const std::vector<std::string>& argv);
