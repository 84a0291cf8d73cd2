#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Waits for a child to end, at most `timeoutSeconds`; a child still running then is killed and
// false is returned. `status` is what waitpid gave.
bool WaitForChild(pid_t child, int& status, int timeoutSeconds = 60);

// Names in a directory, sorted, without "." and "..".
std::vector<std::string> DirectoryEntries(const std::string& directory);
