/*
 * Makes a FAT image with command-line programs and mounts it for the lifetime of one object. The
 * constructor takes its steps in order and stops at the first that fails, keeping a reason instead
 * of throwing; the destructor unmounts only what was mounted.
 */
#include "support/FatMount.h"

#include "support/Process.h"

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr long kFuseMagic = 0x65735546;

// Catches a helper that exits with 0 although no FUSE mount is at the path; a failed statfs counts
// as no mount.
bool IsFuseMount(const std::string& path) {
  struct statfs info;
  return ::statfs(path.c_str(), &info) == 0 && static_cast<long>(info.f_type) == kFuseMagic;
}

}  // namespace

ScopedFatMount::ScopedFatMount(const std::string& image, const std::string& mountPoint, const char* size)
    : m_mountPoint(mountPoint) {
  ::mkdir(mountPoint.c_str(), 0777);
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    m_whyNot = "/dev/fuse cannot be opened here";
  } else if (RunProgram({"truncate", "-s", size, image}) != 0) {
    m_whyNot = "the image file could not be made";
  } else if (RunProgram({"mkfs.fat", image}) != 0) {
    m_whyNot = "mkfs.fat failed or is missing (dosfstools)";
  } else if (RunProgram({"fusefat", "-o", "rw+", image, mountPoint}) != 0 || !IsFuseMount(mountPoint)) {
    m_whyNot = "fusefat failed or is missing (fusefat), or the mount was refused";
  } else {
    m_mounted = true;
  }
}

ScopedFatMount::~ScopedFatMount() {
  if (!m_mounted) return;
  // The lazy unmount detaches the directory at once, even while files in it are still open.
  if (RunProgram({"fusermount", "-u", m_mountPoint}) != 0) RunProgram({"umount", "-l", m_mountPoint});
}
