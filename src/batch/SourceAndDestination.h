#pragma once

#include "batch/DiskInterface.h"
#include "coder/FileFormat.h"
#include "platform/Directory.h"
#include "platform/FileStatus.h"
#include "platform/InputFile.h"
#include "platform/OutputDirectory.h"
#include "platform/Result.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// A source opened for reading, with what was opened. The file is closed with it.
struct SourceFile {
  wxString path;
  FileStatus status;
  CInputFile file;
  // The first bytes, once ReadSourceHead has read them: enough to tell what the file is, and
  // the whole of a small file, which is then read in one call.
  std::array<std::uint8_t, 4096> head;
  std::size_t headSize = 0;
  bool headRead = false;
};

// Reads the head of an opened source (see SourceFile).
Status ReadSourceHead(SourceFile& source);
// What an opened source is, by its head (read if it was not): a source to encrypt, an encrypted
// file, or one that only starts like one; or the error of reading it.
Result<FileFormat::Kind> ClassifySource(SourceFile& source);
// True when the source can be read and is an encrypted file; `looked` is the caller's look at it.
bool IsEncryptedSource(const DiskInterface& disk, const SourcePlace& source, const FileStatus* looked);

// Opens the entry `name` of `directory` the way every source is opened (see OpenSourceFile);
// `looked` is the caller's look at it a moment ago, if any.
Status OpenSource(const CDirectory& directory, const std::string& name, const FileStatus* looked, bool keepAccessTime,
               SourceFile& source);

// One look at a destination, links not followed, taken once and used by every check before
// writing.
struct Destination {
  wxString path;
  std::shared_ptr<COutputDirectory> directory;
  std::string name;     // within the directory
  bool named = false;   // the path has a native form
  Status look;          // failed for another reason than that nothing is there
  // Something is there, `status` tells what; without it nothing was, and a commit never replaces
  // what appears meanwhile.
  bool present = false;
  FileStatus status;
};

// Looks at the entry `name` of `directory`, shown as `path`. No directory: the path has no
// native form, and nothing is looked at.
Destination LookAtDestination(const DiskInterface& disk, std::shared_ptr<COutputDirectory> directory,
                              const std::string& name, const wxString& path);

// Where the disk finds the destination.
OutputPlace PlaceOf(const Destination& destination);

// True when the destination is the source itself (a hard link, or a link to it).
bool IsSourceItself(const DiskInterface& disk, const Destination& destination, const FileStatus& source);
