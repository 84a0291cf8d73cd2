#pragma once
// The errors platform functions return, and their text for the user.

#include <string>

// Failures that have no errno value of their own, kept apart from every errno value.
namespace FileError {
// A FIFO, socket or device where a regular file belongs.
constexpr int kNotRegular = 0x10000;
// A link where a real directory belongs, which is not followed.
constexpr int kLink = 0x10001;
// Windows: another program holds the file open and shares it with no one who would replace it.
// Told apart from a refused access, which the user fixes another way.
constexpr int kInUse = 0x10002;
// A source that changed while it was read: what was read from it is no one version of the file.
constexpr int kChangedWhileRead = 0x10003;
}  // namespace FileError

// The system's text for an errno value, such as "No space left on device", or for a FileError.
std::string SystemErrorText(int error);
