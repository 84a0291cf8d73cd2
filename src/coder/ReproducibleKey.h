#pragma once

#include "coder/LoaderSettings.h"
#include "platform/Hmac.h"
#include "platform/InputFile.h"
#include "platform/Result.h"

#include <array>
#include <cstdint>

// Reproducible outputs (-D) take their per-file key bytes from the source's content instead of
// the random source, as in SIV encryption: the same source, key and tables give the same file on
// every machine, different sources get different keys (so no gamma is used twice), and without
// the built-in key nobody can test a guess of a source against its file. Identical sources do
// give identical files.
//
//   Kd = HMAC-SHA-256(key: the 40 built-in key bytes; message: "lspencrypt reproducible v1", a
//        zero byte, then the 128 table entries, table 0 first, one byte 0..15 each)
//   T  = HMAC-SHA-256(key: Kd; message: every byte of the source)
//   per-file key byte i (0..19) = T[i], its lowest bit flipped when T[i] has an even number of
//        1 bits (key bytes have odd parity, as drawn ones do)
using DerivationKey = std::array<std::uint8_t, kHmacSha256Size>;

// Kd for the settings. False when the digest library failed.
bool MakeDerivationKey(const LoaderSettings& settings, DerivationKey& key);

// The 20 per-file key bytes for a source whose tag under Kd is `tag`.
void PerFileKeyFromTag(const std::uint8_t (&tag)[kHmacSha256Size], std::uint8_t* perFileKey);

// The per-file key bytes for the open source, read from its start to its end (its position is
// left at the end). The error of reading, or EIO when the digest library failed.
Status PerFileKeyOfSource(const DerivationKey& key, CInputFile& source, std::uint8_t* perFileKey);
