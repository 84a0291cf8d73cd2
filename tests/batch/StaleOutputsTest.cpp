/*
 * Checks how an output is found to have lost its source. FindStale goes by names, listing the
 * source directory on a fake disk and returning the candidates without a match; IsStaleOutput goes
 * by the output itself, its opened status and first bytes, and holds back files that do not look
 * like a run's output or that a source link leads to.
 */
#include "batch/StaleOutputs.h"

#include "platform/Directory.h"
#include "support/FakeDisk.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

std::vector<StaleCandidate> Candidates(const std::vector<std::string>& names) {
  std::vector<StaleCandidate> candidates;
  for (const std::string& name : names) candidates.push_back({name, wxString::FromUTF8(name.c_str()), Treatment::kEncrypt});
  return candidates;
}

TEST(FindStale, AnOutputIsStaleOnlyWhenNoSourceOfItsNameIsLeft) {
  struct Case {
    const char* what;
    std::vector<std::string> sources;  // in /src; none at all: the source directory is gone
    bool sourceDirectory;
    bool namesFold;
    std::vector<std::string> outputs;
    // Indexes into the outputs, not names: sources a and b with outputs a, b and c give {2}.
    std::vector<std::size_t> stale;
  } const cases[] = {
      {"sources left", {"a.lsp", "b.lsp"}, true, false, {"a.lsp", "b.lsp", "c.lsp"}, {2}},
      // A link in the source directory counts as a source, whatever it leads to.
      {"a dangling link is a source", {"a.lsp", "link.lsp"}, true, false, {"a.lsp", "link.lsp"}, {}},
      {"names differ in case", {"A.lsp"}, true, false, {"a.lsp"}, {0}},
      {"names fold", {"A.lsp"}, true, true, {"a.lsp", "b.lsp"}, {1}},
      {"no source directory", {}, false, false, {"a.lsp", "b.lsp"}, {0, 1}},
      {"nothing to check", {"a.lsp"}, true, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFakeDisk disk;
    if (c.sourceDirectory) disk.AddDirectory("/src");
    for (const std::string& name : c.sources) {
      // The name link.lsp stands for the dangling link; other names become ordinary files.
      if (name == "link.lsp") {
        disk.AddLink("/src/" + name, "/nowhere");
      } else {
        disk.AddFile("/src/" + name, "x");
      }
    }
    CDirectory source;
    // A null directory means the sources are gone, which makes every candidate stale.
    const Result<std::vector<std::size_t>> stale =
        FindStale(disk, c.sourceDirectory ? &source : nullptr, wxT("/src"), c.namesFold, Candidates(c.outputs));
    ASSERT_TRUE(stale.Ok());
    EXPECT_EQ(*stale, c.stale);
  }
}

// Nothing is deleted on a guess: a source directory that cannot be listed fails the whole, at
// its path.
TEST(FindStale, ASourceDirectoryThatCannotBeListedFailsAtItsPath) {
  CFakeDisk disk;
  // The directory exists but looking at it fails. Taking that for the null case above would make
  // a.lsp stale, though its source may still be there.
  disk.AddDirectory("/src").lookError = EACCES;
  CDirectory source;
  const Result<std::vector<std::size_t>> stale = FindStale(disk, &source, wxT("/src"), false, Candidates({"a.lsp"}));
  ASSERT_FALSE(stale.Ok());
  EXPECT_EQ(stale.Error(), EACCES);
  EXPECT_EQ(stale.Why().path, wxT("/src"));
}

TEST(IsStaleOutput, OnlyAnEncryptedFileOrACopyThatNoSourceLeadsTo) {
  const std::set<std::pair<std::uint64_t, std::uint64_t>> directories;
  // Sources are matched by identity, not by path: an opened output with identity {1, 7} is a file
  // the walk met as a source, {1, 8} is not.
  const std::set<std::pair<std::uint64_t, std::uint64_t>> files{{1, 7}};
  const WalkedSources sources{directories, files};
  const std::string encrypted = EncryptedFileBytes("body");
  // At 71 bytes this is longer than a whole 61-byte header, so it is refused for what follows the
  // signature and not for its length.
  const std::string signatureOnly = encrypted.substr(0, 31) + std::string(40, 'j');
  struct Case {
    const char* what;
    bool encrypted;  // on the encrypt list, else on the copy list
    std::string start;
    std::uint64_t inode;
    bool expected;
  } const cases[] = {
      {"an encrypted file", true, encrypted, 8, true},
      {"a plain file on the encrypt list", true, "(princ)", 8, false},
      {"the signature alone", true, signatureOnly, 8, false},
      {"a copy", false, "(princ)", 8, true},
      {"what a source link leads to", true, encrypted, 7, false},
      {"a copy a source link leads to", false, "(princ)", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileStatus opened;
    opened.isRegular = true;
    opened.identity = {1, c.inode};
    EXPECT_EQ(IsStaleOutput(sources, c.encrypted, opened, reinterpret_cast<const std::uint8_t*>(c.start.data()),
                            c.start.size()),
              c.expected);
  }
}

}  // namespace
