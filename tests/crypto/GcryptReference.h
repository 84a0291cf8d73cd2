#pragma once

#include <cstdint>
#include <string>

// libgcrypt's GOST28147 in ECB mode: an independent implementation of the same block cipher.
// It feeds the word at bytes 0..3 to the round function first, where this tool feeds the word
// at bytes 4..7, so the two agree only after exchanging the block's halves on both sides.
bool GcryptEncryptBlock(const char* tablesOid, const std::uint8_t key[32], const std::uint8_t in[8],
                        std::uint8_t out[8]);

// The known-answer file: the same fixed inputs, run through libgcrypt with the word order mapped.
std::string MakeVectorFile();
