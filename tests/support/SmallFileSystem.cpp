/*
 * Mounts a tmpfs of limited size for the object's lifetime. The destructor detaches it even if
 * files there are still open, and leaves the mount point directory in place.
 */
#include "support/SmallFileSystem.h"

#include <string>
#include <sys/mount.h>
#include <sys/stat.h>

ScopedSmallFileSystem::ScopedSmallFileSystem(const std::string& mountPoint, const char* size, bool readOnly)
    : m_mountPoint(mountPoint) {
  ::mkdir(mountPoint.c_str(), 0777);
  const std::string options = std::string("size=") + size + ",mode=0777";
  m_mounted = ::mount("tmpfs", mountPoint.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0;
}

ScopedSmallFileSystem::~ScopedSmallFileSystem() {
  if (m_mounted) ::umount2(m_mountPoint.c_str(), MNT_DETACH);
}
