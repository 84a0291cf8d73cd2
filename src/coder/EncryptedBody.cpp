/*
 * Turns an encrypted file's header into a cipher and runs the body through it piece by piece.
 * Start must have returned true before Apply gets any bytes, since only Start makes the cipher.
 * The pieces then have to come in file order, because the cipher carries its position from one to
 * the next.
 */
#include "coder/EncryptedBody.h"

#include "crypto/ByteOrder.h"
#include "crypto/EncryptRu.h"
#include "crypto/NoDraws.h"
#include "platform/Secrets.h"

#include <algorithm>
#include <array>

CEncryptedBody::CEncryptedBody(const LoaderSettings& settings, std::shared_ptr<const CGostCycle> cycle)
    : m_cycle(cycle != nullptr ? std::move(cycle) : std::make_shared<const CGostCycle>(settings.tables)) {
  std::copy(settings.builtinKey.begin(), settings.builtinKey.begin() + m_keyStart.size(), m_keyStart.begin());
}

CEncryptedBody::~CEncryptedBody() { WipeMemory(m_keyStart.data(), m_keyStart.size()); }

bool CEncryptedBody::Start(const std::uint8_t* start, std::size_t size) {
  if (!FileFormat::IsEncryptedFile(start, size)) return false;
  std::array<std::uint8_t, FileFormat::kKeyBlockSize> keyBlock;
  std::copy(m_keyStart.begin(), m_keyStart.end(), keyBlock.begin());
  // 61 - 20 = 41, where the per-file key bytes begin; the check above has made sure that all 20
  // are there.
  const std::uint8_t* perFile = start + FileFormat::kBodyOffset - FileFormat::kPerFileKeySize;
  std::copy(perFile, perFile + FileFormat::kPerFileKeySize, keyBlock.begin() + m_keyStart.size());
  m_cipher = std::make_unique<CEncryptRu>(m_cycle, NoDraws());
  m_cipher->SetKey(keyBlock.data());
  WipeMemory(keyBlock.data(), keyBlock.size());
  m_first = true;
  return true;
}

void CEncryptedBody::Apply(std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  m_cipher->EncryptBuffer(data, size, m_first);
  m_first = false;
}
