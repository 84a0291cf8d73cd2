#pragma once

#include "crypto/EncryptInterface.h"
#include "crypto/GostCounter.h"
#include "crypto/GostCycle.h"
#include "crypto/KeyWords.h"
#include "crypto/SubstitutionTables.h"

#include <cstdint>
#include <memory>

// GOST 28147-89 in gamma (counter) mode.
class CEncryptRu final : public CEncryptInterface {
 public:
  static constexpr int kKeyBlockSize = 40;

  // The cycle's lookup tables may be shared by every cipher of a run; they are only read. The
  // cipher starts with an all-zero key: every file sets its own before use, so drawing one here
  // would only take draws from a source every worker shares. `draws` serves GenerateKey.
  CEncryptRu(std::shared_ptr<const CGostCycle> cycle, CDrawSource& draws);
  CEncryptRu(const SubstitutionTables& tables, CDrawSource& draws);
  // The key and the counter do not outlive the object.
  ~CEncryptRu() override;

  int GetAlgorithm() override { return 2; }
  int GetMode() override { return m_mode; }
  int GetKeySize() override { return kKeyBlockSize; }
  bool SetKey(const std::uint8_t* keyBlock) override;
  bool GenerateKey(std::uint8_t* keyBlock) override;
  void EncryptBuffer(std::uint8_t* data, std::size_t size, bool first) override;
  // Makes the next EncryptBuffer (with `first` false) go on from the 8-byte block `block` of the
  // gamma, as if every block before it had been encrypted: pieces of one file can be encrypted
  // apart, each by a cipher of its own with the same key.
  void StartAtBlock(std::uint64_t block);
  // After StartAtBlock or EncryptBuffer: passes over the next `blocks` blocks of the gamma.
  void SkipBlocks(std::uint64_t blocks) { m_sync = AdvanceCounter(m_sync, blocks); }

 private:
  std::int32_t m_mode = 0;
  GostKey m_key{};
  GostCounter m_sync{};
  std::shared_ptr<const CGostCycle> m_cycle;
  CDrawSource& m_draws;
};
