#include "crypto/EncryptRu.h"

#include "crypto/ByteOrder.h"
#include "platform/Secrets.h"

#include <algorithm>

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

void CEncryptRu::NextGamma(bool first, std::uint32_t& g0, std::uint32_t& g1) {
  if (first) m_cycle->Encrypt(m_key, m_sync[0], m_sync[1]);
  m_sync[0] = StepCounterX0(m_sync[0]);
  m_sync[1] = StepCounterX1(m_sync[1]);
  g0 = m_sync[0];
  g1 = m_sync[1];
  m_cycle->Encrypt(m_key, g0, g1);
}

void CEncryptRu::EncryptBlock(std::uint8_t* block, bool first) {
  std::uint32_t g0, g1;
  NextGamma(first, g0, g1);
  Store32(block, Load32(block) ^ g0);
  Store32(block + 4, Load32(block + 4) ^ g1);
}

void CEncryptRu::EncryptBuffer(std::uint8_t* data, std::size_t size, bool first) {
  if (first && size > 0) m_cycle->Encrypt(m_key, m_sync[0], m_sync[1]);
  constexpr std::size_t kBatch = 64;
  std::uint32_t g0[kBatch];
  std::uint32_t g1[kBatch];
  for (std::size_t offset = 0; offset < size;) {
    const std::size_t blocks = std::min(kBatch, (size - offset + 7) / 8);
    for (std::size_t i = 0; i < blocks; ++i) {
      m_sync[0] = StepCounterX0(m_sync[0]);
      m_sync[1] = StepCounterX1(m_sync[1]);
      g0[i] = m_sync[0];
      g1[i] = m_sync[1];
    }
    m_cycle->EncryptMany(m_key, g0, g1, blocks, m_allowVector);
    for (std::size_t i = 0; i < blocks; ++i, offset += 8) {
      if (size - offset >= 8) {
        Store32(data + offset, Load32(data + offset) ^ g0[i]);
        Store32(data + offset + 4, Load32(data + offset + 4) ^ g1[i]);
        continue;
      }
      // A last block shorter than 8 bytes uses the start of its gamma.
      std::uint8_t gamma[8];
      Store32(gamma, g0[i]);
      Store32(gamma + 4, g1[i]);
      for (std::size_t j = 0; offset + j < size; ++j) data[offset + j] ^= gamma[j];
    }
  }
}

void CEncryptRu::AllowVectorPath(bool allow) { m_allowVector = allow; }
