#include "coder/ReproducibleKey.h"

#include "coder/FileFormat.h"
#include "platform/Secrets.h"

#include <algorithm>
#include <cerrno>

namespace {

// With its terminating zero: the 27 bytes that name the derivation and its version.
constexpr char kLabel[] = "lspencrypt reproducible v1";
static_assert(sizeof kLabel == 27, "the label and one zero byte");

bool HasEvenParity(std::uint8_t value) {
  int ones = 0;
  for (; value != 0; value = static_cast<std::uint8_t>(value & (value - 1))) ++ones;
  return ones % 2 == 0;
}

}  // namespace

bool MakeDerivationKey(const LoaderSettings& settings, DerivationKey& key) {
  std::uint8_t entries[8 * 16];
  for (std::size_t table = 0; table < 8; ++table) {
    for (std::size_t i = 0; i < 16; ++i) entries[table * 16 + i] = settings.tables[table][i];
  }
  CHmacSha256 hmac;
  std::uint8_t tag[kHmacSha256Size];
  const bool made = hmac.Start(settings.builtinKey.data(), settings.builtinKey.size()) &&
                    hmac.Add(kLabel, sizeof kLabel) && hmac.Add(entries, sizeof entries) && hmac.Finish(tag);
  if (made) std::copy(tag, tag + sizeof tag, key.begin());
  WipeMemory(tag, sizeof tag);
  return made;
}

void PerFileKeyFromTag(const std::uint8_t (&tag)[kHmacSha256Size], std::uint8_t* perFileKey) {
  for (std::size_t i = 0; i < FileFormat::kPerFileKeySize; ++i)
    perFileKey[i] = HasEvenParity(tag[i]) ? static_cast<std::uint8_t>(tag[i] ^ 1) : tag[i];
}

Status PerFileKeyOfSource(const DerivationKey& key, CInputFile& source, std::uint8_t* perFileKey) {
  CHmacSha256 hmac;
  if (!hmac.Start(key.data(), key.size())) return Fail(EIO);
  source.Rewind();
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    const Result<std::size_t> got = source.Read(chunk, sizeof chunk);
    if (!got) return got.Why();
    if (*got == 0) break;
    if (!hmac.Add(chunk, *got)) return Fail(EIO);
  }
  std::uint8_t tag[kHmacSha256Size];
  if (!hmac.Finish(tag)) return Fail(EIO);
  PerFileKeyFromTag(tag, perFileKey);
  WipeMemory(tag, sizeof tag);
  return Status();
}
