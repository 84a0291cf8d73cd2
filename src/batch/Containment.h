#pragma once
// What keeps a directory run inside its two trees: the walk never enters the destination, nor a
// directory it is already in or has walked, and a destination inside the source tree makes every
// existing file there a possible source.

#include "batch/DiskInterface.h"
#include "platform/FileStatus.h"

#include <wx/string.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

struct TreeBounds {
  // The destination root, which the walk never enters, whatever its spelling.
  bool hasDestinationRoot = false;
  FileIdentity destinationRoot;
  // The directories from the source root down to the one being listed, so that a link back to
  // one of them is not walked again.
  std::vector<FileIdentity> path;
  // Every directory walked in this run: one reached again through another link is not walked a
  // second time, which would repeat its tree (and, with links to each other, without bound).
  std::set<std::pair<std::uint64_t, std::uint64_t>> walked;
};

// The bounds a walk from the source root into the destination root (shown paths) starts with:
// the source root walked and on the path, the destination root known. A root that cannot be
// looked at bounds nothing; the walk then reports what it meets.
TreeBounds BoundsOf(const DiskInterface& disk, const wxString& source, const wxString& destination);

// What the walk does with a subdirectory it reached, by what it leads to.
enum class Visit {
  kWalk,
  kDestinationRoot,  // the run's own output: passed without a word
  kOnPath,           // a link back to a directory being walked: passed without a word
  kWalkedBefore,     // reached again through another link: said so
};
Visit VisitOf(const TreeBounds& bounds, const FileIdentity& directory);

// The walk enters `directory`, or leaves it.
void EnterBounds(TreeBounds& bounds, const FileIdentity& directory);
void LeaveBounds(TreeBounds& bounds);

// True when the destination root is the source root or lies below it, links resolved.
bool DestinationInsideSource(const DiskInterface& disk, const wxString& source, const wxString& destination);
