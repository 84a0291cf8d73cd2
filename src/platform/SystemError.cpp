/*
 * Gives FileError values their own words, as strerror knows only errno values.
 */
#include "platform/SystemError.h"

#include <cstring>

std::string SystemErrorText(int error) {
  switch (error) {
    case FileError::kNotRegular:
      return "not a regular file";
    case FileError::kLink:
      return "is a symbolic link";
    case FileError::kInUse:
      // The system's own words for it.
      return "The process cannot access the file because it is being used by another process";
    case FileError::kChangedWhileRead:
      return "file changed while it was read";
    default:
      // The returned string copies the text, since a later strerror call may overwrite it.
      return std::strerror(error);
  }
}
