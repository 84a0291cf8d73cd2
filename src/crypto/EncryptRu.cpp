#include "crypto/EncryptRu.h"

#include "crypto/ByteOrder.h"
#include "crypto/GostGamma.h"
#include "platform/Secrets.h"

CEncryptRu::CEncryptRu(const SubstitutionTables& tables, CDrawSource& draws)
    : CEncryptRu(std::make_shared<const CGostCycle>(tables), draws) {}

CEncryptRu::CEncryptRu(std::shared_ptr<const CGostCycle> cycle, CDrawSource& draws)
    : m_cycle(std::move(cycle)), m_draws(draws) {}

CEncryptRu::~CEncryptRu() {
  WipeMemory(m_key.data(), sizeof m_key);
  WipeMemory(m_sync.data(), sizeof m_sync);
}

bool CEncryptRu::SetKey(const std::uint8_t* keyBlock) {
  for (int i = 0; i < 8; ++i) m_key[i] = Load32(keyBlock + 4 * i);
  m_sync[0] = Load32(keyBlock + 32);
  m_sync[1] = Load32(keyBlock + 36);
  return true;
}

bool CEncryptRu::GenerateKey(std::uint8_t* keyBlock) {
  std::uint32_t words[10];
  if (!GenerateKeyWords(8, words, true, m_draws) || !GenerateKeyWords(2, words + 8, false, m_draws)) return false;
  for (int i = 0; i < 10; ++i) Store32(keyBlock + 4 * i, words[i]);
  return true;
}

void CEncryptRu::StartAtBlock(std::uint64_t block) {
  m_cycle->Encrypt(m_key, m_sync[0], m_sync[1]);
  SkipBlocks(block);
}

void CEncryptRu::EncryptBuffer(std::uint8_t* data, std::size_t size, bool first) {
  // The initialization vector is encrypted once, before the counter's first step.
  if (first && size > 0) m_cycle->Encrypt(m_key, m_sync[0], m_sync[1]);
  ApplyGamma(*m_cycle, m_key, m_sync, data, size);
}
