/*
 * Makes a 16 MiB ext2 image, mounts it through a loop device and keeps the mount only if a listing
 * of its root names no entry's type. The steps form a chain: the first to fail leaves its reason
 * in m_whyNot and the rest are skipped.
 */
#include "support/TypelessMount.h"

#include "support/Process.h"

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// The file system makes lost+found at its root: the listing shows whether it names its type.
bool ListingTellsTypes(const std::string& directory) {
  DIR* listing = ::opendir(directory.c_str());
  // A directory that cannot be listed counts as telling types, so the constructor gives up the
  // mount and no test relies on an unproven one.
  if (listing == nullptr) return true;
  bool tells = false;
  while (const struct dirent* entry = ::readdir(listing)) {
    if (entry->d_type != DT_UNKNOWN) tells = true;
  }
  ::closedir(listing);
  return tells;
}

}  // namespace

ScopedTypelessMount::ScopedTypelessMount(const std::string& image, const std::string& mountPoint)
    : m_mountPoint(mountPoint) {
  ::mkdir(mountPoint.c_str(), 0777);
  if (RunProgram({"truncate", "-s", "16M", image}) != 0) {
    m_whyNot = "the image file could not be made";
  } else if (RunProgram({"mke2fs", "-q", "-F", "-t", "ext2", "-O", "^filetype", image}) != 0) {
    m_whyNot = "mke2fs failed or is missing (e2fsprogs)";
  } else if (RunProgram({"mount", "-o", "loop", image, mountPoint}) != 0) {
    m_whyNot = "the loop mount was refused (it needs root and a loop device)";
  } else {
    m_mounted = true;
    if (ListingTellsTypes(mountPoint)) {
      m_whyNot = "the file system's listing tells entry types after all";
      ::umount2(mountPoint.c_str(), MNT_DETACH);
      m_mounted = false;
    }
  }
}

ScopedTypelessMount::~ScopedTypelessMount() {
  if (m_mounted) ::umount2(m_mountPoint.c_str(), MNT_DETACH);
}
