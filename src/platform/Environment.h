#pragma once
// Reading the loader's settings from the environment, and taking the key out of it again so that
// child processes and readers of /proc/<pid>/environ never see it.

// The value of an environment variable, or null when it is not set; the pointer stays valid for
// the rest of the process. UTF-8 on Windows, where the C runtime's own copy of the environment
// is in the ANSI code page and would garble a key file in a Cyrillic user's folder.
const char* GetEnvironmentValue(const char* name);

// Overwrites the variable's value where the environment holds it, and the copies
// GetEnvironmentValue made, and removes the variable.
void ScrubEnvironmentVariable(const char* name);
