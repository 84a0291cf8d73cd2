#pragma once

#include <string>

// An ext2 file system without its file type feature, in an image file mounted through a loop
// device on a fresh directory: its listings say of no entry whether it is a file, a directory or
// something else (DT_UNKNOWN), as some network and older file systems do, so the tool has to look
// at each entry. Mounting needs root and a loop device; where mke2fs is missing, the mount is
// refused or the listing tells types after all, Mounted() is false and WhyNot() says why, for the
// test to skip.
class ScopedTypelessMount {
 public:
  ScopedTypelessMount(const std::string& image, const std::string& mountPoint);
  ~ScopedTypelessMount();
  ScopedTypelessMount(const ScopedTypelessMount&) = delete;
  ScopedTypelessMount& operator=(const ScopedTypelessMount&) = delete;

  bool Mounted() const { return m_mounted; }
  const std::string& WhyNot() const { return m_whyNot; }

 private:
  std::string m_mountPoint;
  bool m_mounted = false;
  std::string m_whyNot;
};
