#pragma once

#include <string>

// A directory mounted a second time at another place in the tree (a bind mount), unmounted when
// done. Mounting needs root; where it is refused, Mounted() is false and the test skips.
class ScopedBindMount {
 public:
  ScopedBindMount(const std::string& directory, const std::string& mountPoint);
  ~ScopedBindMount();
  ScopedBindMount(const ScopedBindMount&) = delete;
  ScopedBindMount& operator=(const ScopedBindMount&) = delete;

  bool Mounted() const { return m_mounted; }

 private:
  std::string m_mountPoint;
  bool m_mounted = false;
};
