/*
 * Serves draws from a pool of system random bytes, two bytes each, refilled whole once spent.
 */
#include "platform/DrawSource.h"

#include "platform/Random.h"
#include "platform/Secrets.h"

CSystemDrawSource::~CSystemDrawSource() { WipeMemory(m_pool, sizeof m_pool); }

bool CSystemDrawSource::Draw(std::uint16_t& value) {
  const std::lock_guard<std::mutex> hold(m_lock);
  if (m_next + 2 > sizeof m_pool) {
    if (!FillRandom(m_pool, sizeof m_pool)) return false;
    m_next = 0;
  }
  // Low byte first, top bit dropped: bytes 0x34, 0xF2 give 0x7234.
  value = static_cast<std::uint16_t>((m_pool[m_next] | (m_pool[m_next + 1] << 8)) & 0x7FFF);
  // A used draw is not left in memory.
  m_pool[m_next] = m_pool[m_next + 1] = 0;
  m_next += 2;
  return true;
}
