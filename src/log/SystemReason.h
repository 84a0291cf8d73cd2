#pragma once

#include <wx/string.h>

// The system's reason for an errno value, as text for a reason line; 0 reads as an I/O error.
wxString SystemReason(int error);
