#pragma once

#include <string>

// A small tmpfs mounted on a fresh directory, to fill up on purpose. Mounting needs root; where
// it is refused, Mounted() is false and the test skips.
class ScopedSmallFileSystem {
 public:
  explicit ScopedSmallFileSystem(const std::string& mountPoint, const char* size = "64k", bool readOnly = false);
  ~ScopedSmallFileSystem();
  ScopedSmallFileSystem(const ScopedSmallFileSystem&) = delete;
  ScopedSmallFileSystem& operator=(const ScopedSmallFileSystem&) = delete;

  bool Mounted() const { return m_mounted; }

 private:
  std::string m_mountPoint;
  bool m_mounted = false;
};
