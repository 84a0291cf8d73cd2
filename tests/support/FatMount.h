#pragma once

#include <string>

// A FAT file system in a sparse image file, mounted through FUSE (fusefat) on a fresh directory:
// names that differ only in case are one file there, yet each spelling gets its own inode
// number; there are no hard links, no unnamed files, no renameat2 flags, and times keep 2-second
// steps. Where /dev/fuse, mkfs.fat or fusefat is missing or the mount is refused, Mounted() is
// false and WhyNot() says why, for the test to skip.
class ScopedFatMount {
 public:
  // `size` as truncate(1) takes it; from about 512M the file system is FAT32, which takes files
  // up to 4 GiB.
  ScopedFatMount(const std::string& image, const std::string& mountPoint, const char* size = "2G");
  ~ScopedFatMount();
  ScopedFatMount(const ScopedFatMount&) = delete;
  ScopedFatMount& operator=(const ScopedFatMount&) = delete;

  bool Mounted() const { return m_mounted; }
  const std::string& WhyNot() const { return m_whyNot; }

 private:
  std::string m_mountPoint;
  bool m_mounted = false;
  std::string m_whyNot;
};
