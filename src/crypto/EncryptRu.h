#pragma once

#include "crypto/EncryptInterface.h"
#include "crypto/GostCycle.h"
#include "crypto/KeyWords.h"
#include "crypto/SubstitutionTables.h"

#include <array>
#include <memory>
#include <cstdint>

// GOST 28147-89 counter steps. X0 advances by 0x01010101 modulo 2^32. X1 advances by
// 0x01010104 modulo 2^32 - 1, an end-around carry, with one quirk the loader shares: from
// exactly 0xFEFEFEFC the sum wraps to 0 and gets no carry.
constexpr std::uint32_t StepCounterX0(std::uint32_t x0) { return x0 + 0x01010101u; }
constexpr std::uint32_t StepCounterX1(std::uint32_t x1) {
  return x1 + 0x01010104u + (x1 > 0xFEFEFEFCu ? 1u : 0u);
}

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
  void EncryptBlock(std::uint8_t* block, bool first) override;
  void EncryptBuffer(std::uint8_t* data, std::size_t size, bool first) override;

  // The vector path of the cycle is used where the processor has it; tests turn it off to
  // check the portable path on the same machine.
  void AllowVectorPath(bool allow);

 private:
  // Encrypts the initialization vector on the first block, then advances the counter and
  // returns the keystream block for it.
  void NextGamma(bool first, std::uint32_t& g0, std::uint32_t& g1);

  std::int32_t m_mode = 0;
  GostKey m_key{};
  std::array<std::uint32_t, 2> m_sync{};
  std::shared_ptr<const CGostCycle> m_cycle;
  CDrawSource& m_draws;
  bool m_allowVector = true;
};
