#pragma once

#include <atomic>

// What --verify saw of the encrypted outputs whose bodies it compared: a key or tables other than
// the ones the files were made with turn every body into noise from its first byte on, while
// damage leaves most files alone. Counted from every worker at once.
struct VerifyTally {
  std::atomic<long> compared{0};       // outputs of non-empty sources whose bodies were compared
  std::atomic<long> fromFirstByte{0};  // of those, the ones that differ from their first byte on

  // Three or more compared, and every one differs from its first byte on.
  bool SuggestsOtherSettings() const {
    const long all = compared.load();
    return all >= 3 && fromFirstByte.load() == all;
  }
};
