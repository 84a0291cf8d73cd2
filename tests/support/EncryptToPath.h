#pragma once

#include "coder/Coder.h"

#include <cstdio>
#include <string>

// Encrypts `input` into the file at `path`, whose directory must exist, the way a run writes an
// output: into the entry of the directory, which is held open.
bool EncryptToPath(CCoder& coder, std::FILE* input, const std::string& path,
                   const OutputPolicy& policy = OutputPolicy());
