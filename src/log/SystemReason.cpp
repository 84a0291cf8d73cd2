/*
 * Turns an errno value into wxString text, with EIO replacing 0 so that a failure is never
 * explained as success.
 */
#include "log/SystemReason.h"

#include "platform/SystemError.h"

#include <cerrno>

wxString SystemReason(int error) { return wxString::FromUTF8(SystemErrorText(error != 0 ? error : EIO).c_str()); }
