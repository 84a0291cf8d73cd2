/*
 * Recognizes directories by identity rather than by path, so that links and other spellings lead
 * to the same answer. VisitOf has to be asked before EnterBounds, which records the directory as
 * walked. Each EnterBounds needs one LeaveBounds, which shortens the path but keeps the walked
 * set.
 */
#include "batch/Containment.h"

#include <wx/filename.h>

#include <algorithm>

TreeBounds BoundsOf(const DiskInterface& disk, const wxString& source, const wxString& destination) {
  TreeBounds bounds;
  if (const Result<FileStatus> root = disk.LookAtPath(destination)) {
    bounds.hasDestinationRoot = true;
    bounds.destinationRoot = root->identity;
  }
  if (const Result<FileStatus> root = disk.LookAtPath(source)) EnterBounds(bounds, root->identity);
  return bounds;
}

Visit VisitOf(const TreeBounds& bounds, const FileIdentity& directory) {
  if (bounds.hasDestinationRoot && directory == bounds.destinationRoot) return Visit::kDestinationRoot;
  // A directory on the path is in `walked` too, so this test must come first, or a link back would
  // be reported as kWalkedBefore.
  if (std::find(bounds.path.begin(), bounds.path.end(), directory) != bounds.path.end()) return Visit::kOnPath;
  if (bounds.walked.count({directory.device, directory.inode}) != 0) return Visit::kWalkedBefore;
  return Visit::kWalk;
}

void EnterBounds(TreeBounds& bounds, const FileIdentity& directory) {
  bounds.walked.insert({directory.device, directory.inode});
  bounds.path.push_back(directory);
}

void LeaveBounds(TreeBounds& bounds) { bounds.path.pop_back(); }

bool DestinationInsideSource(const DiskInterface& disk, const wxString& source, const wxString& destination) {
  const Result<wxString> inner = disk.ResolvedPath(destination);
  const Result<wxString> outer = disk.ResolvedPath(source);
  if (!inner || !outer) return false;
  if (*inner == *outer) return true;
  wxString prefix = *outer;
  // The separator keeps /a/src2 from counting as inside /a/src; a root such as "/" already ends
  // with one.
  if (!prefix.EndsWith(wxFileName::GetPathSeparator())) prefix += wxFileName::GetPathSeparator();
  return inner->StartsWith(prefix);
}
