#pragma once
// What a run does with a file of a directory, by the extension of its name; an output in the
// destination tree is told by the same answer.

#include "batch/BatchOptions.h"

#include <wx/string.h>

enum class Treatment { kNone, kEncrypt, kCopy };

// The extension of `name` (a name or a path) compared with each entry of the lists, ignoring the
// case of A-Z; a name on both lists is encrypted.
Treatment TreatmentOf(const BatchOptions& options, const wxString& name);
