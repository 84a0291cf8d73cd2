#pragma once

#include "coder/Coder.h"

#include "platform/InputFile.h"

#include <string>

// Encrypts `input` into the file at `path`, whose directory must exist, the way a run writes an
// output: into the entry of the directory, which is held open.
Status EncryptToPath(CCoder& coder, CInputFile& input, const std::string& path,
                     const OutputPolicy& policy = OutputPolicy());

// Opens `path` as a run opens a source; a file that is not open when it cannot.
CInputFile OpenInput(const std::string& path);
