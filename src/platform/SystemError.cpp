#include "platform/SystemError.h"

#include <cstring>

std::string SystemErrorText(int error) {
  switch (error) {
    case FileError::kNotRegular:
      return "not a regular file";
    case FileError::kLink:
      return "is a symbolic link";
    default:
      return std::strerror(error);
  }
}
