#pragma once

#include "platform/FileStatus.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

// The files this run has written. Two sources can map to one destination (names that differ
// only in case, on a file system that ignores case): the second must never replace the first.
class CRunOutputs {
 public:
  void Add(const FileIdentity& file) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_files.emplace(file.device, file.inode);
  }
  bool Contains(const FileIdentity& file) const {
    const std::lock_guard<std::mutex> hold(m_mutex);
    return m_files.count({file.device, file.inode}) != 0;
  }

 private:
  mutable std::mutex m_mutex;
  std::set<std::pair<std::uint64_t, std::uint64_t>> m_files;
};
