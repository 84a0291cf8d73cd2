/*
 * Binds a directory to a second place for the object's lifetime.
 */
#include "support/BindMount.h"

#include <sys/mount.h>
#include <sys/stat.h>

ScopedBindMount::ScopedBindMount(const std::string& directory, const std::string& mountPoint)
    : m_mountPoint(mountPoint) {
  ::mkdir(mountPoint.c_str(), 0777);
  m_mounted = ::mount(directory.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

ScopedBindMount::~ScopedBindMount() {
  // MNT_DETACH takes the mount away even while files below it are open.
  if (m_mounted) ::umount2(m_mountPoint.c_str(), MNT_DETACH);
}
