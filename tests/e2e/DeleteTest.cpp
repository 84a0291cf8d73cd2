// --delete removes the outputs whose source is gone, and nothing else: not a plain file on the
// encrypt list, not a file on neither list, not a link or what it leads to, not a source.
#include "coder/LoaderSettings.h"
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"
#include "support/TypelessMount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the tool with --delete on trees laid out in a temporary directory and checks which files
// are gone afterwards and which remain. The fixture's Run drops the leading directory lines,
// returns the rest for comparison and keeps the summary and standard error in members, which the
// next Run overwrites. DeletingSummary builds the expected closing line from its counts, with "not
// replaced" fixed at 0. Snapshot records what a tree holds, so that a test can show by comparison
// that a dry run or a deletion nearby left it alone.
std::string DeletingSummary(int encrypted, int copied, int unchanged, int ignored, int deleted, int failed) {
  return "Summary: " + std::to_string(encrypted) + " encrypted, " + std::to_string(copied) + " copied, " +
         std::to_string(unchanged) + " unchanged, 0 not replaced, " + std::to_string(ignored) + " ignored, " +
         std::to_string(deleted) + " deleted, " + std::to_string(failed) + " failed.";
}

class DeleteTest : public testing::Test {
 protected:
  // The contents have no default here, because they help decide whether a file counts as an
  // output: an encrypted file on the encrypt list does, a plain one does not.
  void Make(const std::string& relative, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(m_dir / relative).parent_path());
    WriteFile(m_dir / relative, contents);
  }

  // The lines between the directory lines and the summary, which is kept in m_summary; standard
  // error in m_err.
  std::vector<std::string> Run(const std::vector<std::string>& arguments, int expectedExit = 0,
                               bool unprivileged = false) {
    // No tree is aged here, so a test that needs old sources calls AgeTree itself before the run.
    RunSetup setup;
    setup.unprivileged = unprivileged;
    const ToolResult result = RunToClosingLine(m_dir.Path(), arguments, expectedExit, &m_summary, setup);
    m_err = result.err;
    const std::vector<std::string> lines = Lines(result.out);
    // A quiet run prints no directory lines. Skipping three lines regardless would lose real ones
    // or step past the end of a short list.
    const bool directoryLines = !lines.empty() && lines[0].rfind("Source directory: ", 0) == 0;
    return directoryLines ? std::vector<std::string>(lines.begin() + 3, lines.end()) : lines;
  }

  std::string Path(const std::string& relative) { return m_dir / relative; }

  // Every entry below `root` (links and FIFOs too, not followed) with what it holds.
  std::map<std::string, std::string> Snapshot(const std::string& root) {
    // An ordered map compares by value, so two snapshots are equal exactly when names and contents
    // agree.
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string name = std::filesystem::relative(entry.path(), root).string();
      // Links have to be tested first: is_regular_file follows them, and a link to a file would be
      // recorded as the file itself.
      if (entry.is_symlink()) {
        entries[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
      } else if (entry.is_regular_file()) {
        entries[name] = ReadFile(entry.path().string());
      } else {
        // A FIFO ends up as "other" without being opened, since reading one with no writer would
        // block the test.
        entries[name] = entry.is_directory() ? "directory" : "other";
      }
    }
    return entries;
  }

  ScopedTempDir m_dir;
  std::string m_summary;
  std::string m_err;
};

// A first run makes real outputs. Then one source is renamed and one removed, which leaves
// out/a.lsp and out/c.dcl without a source, and files that merely resemble outputs are added.
TEST_F(DeleteTest, ARenamedSourcesOldOutputGoesAndWhatIsNoOutputStays) {
  Make("src/a.lsp", "(a)");
  Make("src/c.dcl", "dialog c");
  Make("src/sub/d.lsp", "(d)");
  AgeTree(m_dir / "src");
  // -U: the outputs take their sources' times, so the runs below leave them alone.
  ASSERT_EQ(Run({"-R", "-U", "-Cdcl", "src", "out"}).size(), 3u);
  std::filesystem::rename(Path("src/a.lsp"), Path("src/renamed.lsp"));
  std::filesystem::remove(Path("src/c.dcl"));
  // No source for any of these either, but none is an output.
  Make("out/plain.lsp", "(a plain file on the encrypt list)");
  // Encrypted contents do not make an output when the extension is on neither list.
  Make("out/notes.txt", EncryptedFileBytes("on neither list"));
  Make("out/.hidden.lsp", EncryptedFileBytes("hidden"));
  // Cut to 40 bytes, the file begins like an encrypted one but is not complete, so it must stay.
  Make("out/short.lsp", EncryptedFileBytes("").substr(0, 40));
  // No run in this test wrote this file. It is still deleted, because its name and contents mark
  // it as an output.
  Make("out/sub/e.lsp", EncryptedFileBytes("an output of a source deleted long ago"));

  const std::vector<std::string> arguments = {"-R", "-U", "--delete", "-Cdcl", "src", "out"};
  std::vector<std::string> dryRun = arguments;
  dryRun.insert(dryRun.begin(), "-N");
  // Taken after the extra files are in place, so it covers them as well when the dry run is
  // checked.
  const auto before = Snapshot(Path("out"));
  EXPECT_EQ(Run(dryRun), (std::vector<std::string>{"Would encrypt file: " + Path("src/renamed.lsp"),
                                                    "Would delete file: " + Path("out/a.lsp"),
                                                    "Would delete file: " + Path("out/c.dcl"),
                                                    "Would delete file: " + Path("out/sub/e.lsp"),
                                                    "Dry run: nothing was written."}));
  // One encrypted is renamed.lsp, one unchanged is sub/d.lsp, and three deleted are a.lsp, c.dcl
  // and sub/e.lsp. The real run below must arrive at the same counts.
  EXPECT_EQ(m_summary, DeletingSummary(1, 0, 1, 0, 3, 0));
  EXPECT_EQ(Snapshot(Path("out")), before);

  // Deletions come after the encrypted file in the output, and those at the top of the destination
  // before those in its subdirectory.
  EXPECT_EQ(Run(arguments), (std::vector<std::string>{"Encrypted file: " + Path("src/renamed.lsp"),
                                                      "Deleted file: " + Path("out/a.lsp"),
                                                      "Deleted file: " + Path("out/c.dcl"),
                                                      "Deleted file: " + Path("out/sub/e.lsp")}));
  EXPECT_EQ(m_summary, DeletingSummary(1, 0, 1, 0, 3, 0));
  EXPECT_EQ(FilesBelow(Path("out")), (std::vector<std::string>{".hidden.lsp", "notes.txt", "plain.lsp",
                                                               "renamed.lsp", "short.lsp", "sub/d.lsp"}));
  EXPECT_EQ(ReadFile(Path("out/plain.lsp")), "(a plain file on the encrypt list)");
  std::string plain, reason;
  // The new output has to hold the text of the renamed source, not just exist under the new name.
  ASSERT_TRUE(DecryptFileBytes(ReadFile(Path("out/renamed.lsp")), DevelopmentSettings(), plain, reason)) << reason;
  EXPECT_EQ(plain, "(a)");

  // Everything left has a source or is no output.
  EXPECT_EQ(Run(arguments), std::vector<std::string>{});
  // The two unchanged are renamed.lsp and sub/d.lsp; a repeated run finds nothing more to delete.
  EXPECT_EQ(m_summary, DeletingSummary(0, 0, 2, 0, 0, 0));
}

TEST_F(DeleteTest, LinksAndFifosInTheDestinationAreNeitherDeletedNorEntered) {
  Make("src/a.lsp", "(a)");
  AgeTree(m_dir / "src");
  // Both files outside are valid encrypted files on the encrypt list, so if links were followed
  // they would pass for stale outputs.
  Make("outside/target.lsp", EncryptedFileBytes("outside the trees"));
  Make("outside/dir/x.lsp", EncryptedFileBytes("in a directory outside the trees"));
  // The counterpart to the links: a real subdirectory is entered, which shows that the deletion
  // was at work in this run.
  Make("out/real/y.lsp", EncryptedFileBytes("an orphan in a real subdirectory"));
  ASSERT_EQ(::symlink(Path("outside/target.lsp").c_str(), Path("out/link.lsp").c_str()), 0);
  ASSERT_EQ(::symlink(Path("outside/dir").c_str(), Path("out/linked").c_str()), 0);
  ASSERT_EQ(::symlink(Path("nowhere.lsp").c_str(), Path("out/dangling.lsp").c_str()), 0);
  ASSERT_EQ(::mkfifo(Path("out/fifo.lsp").c_str(), 0644), 0);
  const auto outside = Snapshot(Path("outside"));

  EXPECT_EQ(Run({"-R", "--delete", "src", "out"}),
            (std::vector<std::string>{"Encrypted file: " + Path("src/a.lsp"), "Deleted file: " + Path("out/real/y.lsp")}));
  EXPECT_EQ(m_summary, DeletingSummary(1, 0, 0, 0, 1, 0));
  EXPECT_EQ(Snapshot(Path("outside")), outside);
  for (const char* name : {"out/link.lsp", "out/linked", "out/dangling.lsp"}) {
    // is_symlink looks at the link itself, so it also holds for the dangling one, where a test for
    // existence would follow the link and fail.
    EXPECT_TRUE(std::filesystem::is_symlink(Path(name))) << name;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(Path("out/fifo.lsp")));
}

// The same destination is run twice, first without -R and then with it. The first run may clean
// the top level alone; the second also reaches keep and gone.
TEST_F(DeleteTest, SubdirectoriesOnlyWithRecursionAndDirectoriesStay) {
  Make("src/a.lsp", "(a)");
  Make("src/keep/b.lsp", "(b)");
  AgeTree(m_dir / "src");
  const std::string encrypted = EncryptedFileBytes("an earlier output");
  Make("out/old.lsp", encrypted);
  Make("out/keep/old.lsp", encrypted);
  // No source directory "gone" at all: every output below it has no source.
  Make("out/gone/x.lsp", encrypted);
  // Plain text is enough here, as dcl is on the copy list and a copied output has no header to
  // recognize it by.
  Make("out/gone/deeper/y.dcl", "copied long ago");
  Make("out/gone/z.txt", "on neither list");
  // lsp is on both lists, which makes it an encrypt-list name: a plain one is no output.
  Make("out/gone/plain.lsp", "(plain)");

  // a.lsp is encrypted although lsp is on the copy list too, so the encrypt list takes precedence.
  EXPECT_EQ(Run({"-U", "--delete", "-Cdcl;lsp", "src", "out"}),
            (std::vector<std::string>{"Encrypted file: " + Path("src/a.lsp"),
                                      "Subdirectory not processed without -R: " + Path("src/keep"),
                                      "Deleted file: " + Path("out/old.lsp")}));
  // out/old.lsp is gone, while everything below gone and keep is untouched, even though it has no
  // source.
  EXPECT_EQ(FilesBelow(Path("out")), (std::vector<std::string>{"a.lsp", "gone/deeper/y.dcl", "gone/plain.lsp",
                                                               "gone/x.lsp", "gone/z.txt", "keep/old.lsp"}));

  EXPECT_EQ(Run({"-R", "-U", "--delete", "-Cdcl;lsp", "src", "out"}),
            (std::vector<std::string>{"Encrypted file: " + Path("src/keep/b.lsp"),
                                      "Deleted file: " + Path("out/gone/x.lsp"),
                                      "Deleted file: " + Path("out/gone/deeper/y.dcl"),
                                      "Deleted file: " + Path("out/keep/old.lsp")}));
  // keep/b.lsp is the one encrypted, and a.lsp is unchanged since the first run.
  EXPECT_EQ(m_summary, DeletingSummary(1, 0, 1, 0, 3, 0));
  EXPECT_EQ(FilesBelow(Path("out")),
            (std::vector<std::string>{"a.lsp", "gone/plain.lsp", "gone/z.txt", "keep/b.lsp"}));
  // Its last file, y.dcl, was deleted, but the emptied directory itself remains.
  EXPECT_TRUE(std::filesystem::is_directory(Path("out/gone/deeper")));
}

// Overlapping trees: the destination's side of the source holds sources, not outputs.
TEST_F(DeleteTest, OverlappingTreesKeepEverySource) {
  struct Case {
    const char* name;
    std::string source;
    std::string destination;
  } const cases[] = {
      {"source inside the destination", "dest/src", "dest"},
      {"destination inside the source", "dest", "dest/out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases build their trees below dest, so what the first one left has to go.
    std::filesystem::remove_all(Path("dest"));
    Make(c.source + "/a.lsp", "(a)");
    Make(c.source + "/c.dcl", "dialog c");
    // An encrypted source looks just like a stale output when the destination's side is searched,
    // so its contents cannot protect it; its place in the source tree has to.
    Make(c.source + "/pre.lsp", EncryptedFileBytes("an encrypted source"));
    Make(c.source + "/sub/d.dcl", "dialog d");
    // The one file here that really is stale: the source has no old.dcl at its top.
    Make(c.destination + "/old.dcl", "copied long ago");
    AgeTree(Path(c.source));
    // The sources, without the destination inside them, which is the run's own.
    const auto sourcesNow = [&] {
      std::map<std::string, std::string> sources = Snapshot(Path(c.source));
      // Drops "out" itself and whatever lies below it, but would keep a name such as "outer". With
      // the source inside the destination there is no such entry and nothing is dropped.
      for (auto it = sources.begin(); it != sources.end();)
        it = it->first == "out" || it->first.rfind("out/", 0) == 0 ? sources.erase(it) : std::next(it);
      return sources;
    };
    const auto sources = sourcesNow();

    std::vector<std::string> deleted;
    for (const std::string& line : Run({"-R", "--delete", "-Cdcl", c.source, c.destination}))
      if (line.rfind("Deleted file: ", 0) == 0) deleted.push_back(line);
    // With dest/src as source, dest/src/c.dcl has no counterpart dest/src/src/c.dcl and would look
    // stale if the overlap were not noticed.
    EXPECT_EQ(deleted, std::vector<std::string>{"Deleted file: " + Path(c.destination + "/old.dcl")});
    EXPECT_EQ(sourcesNow(), sources);
    // The run also did its normal work: the source's sub/d.dcl was copied to the destination.
    EXPECT_TRUE(Exists(Path(c.destination + "/sub/d.dcl")));
  }
}

// Links in the source tree that lead into the destination make what they lead to a source.
TEST_F(DeleteTest, WhatASourceLinkLeadsToInTheDestinationStays) {
  Make("src/a.lsp", "(a)");
  // There is no src/kept, so by name alone this file is stale. It is a source because src/linked
  // leads to its directory.
  Make("dest/kept/inside.dcl", "a source reached through a link");
  Make("dest/target.dcl", "a source reached through a link");
  Make("dest/old.dcl", "copied long ago");
  std::filesystem::create_directory_symlink(Path("dest/kept"), Path("src/linked"));
  std::filesystem::create_symlink(Path("dest/target.dcl"), Path("src/alias.dcl"));
  // A hard link is listed as a plain file, which the worker that takes it looks at.
  Make("dest/linked-hard.dcl", "a source reached through a hard link");
  // Both names belong to one inode and neither is marked as a link, so the match has to come from
  // the file's identity and not from its path.
  std::filesystem::create_hard_link(Path("dest/linked-hard.dcl"), Path("src/hard.dcl"));
  AgeTree(Path("src"));
  AgeTree(Path("dest"));
  std::vector<std::string> deleted;
  for (const std::string& line : Run({"-R", "--delete", "-Cdcl", "src", "dest"}))
    if (line.rfind("Deleted file: ", 0) == 0) deleted.push_back(line);
  // old.dcl is the control: it is reached by no link from the source, so it has to go.
  EXPECT_EQ(deleted, std::vector<std::string>{"Deleted file: " + Path("dest/old.dcl")});
  EXPECT_EQ(ReadFile(Path("dest/kept/inside.dcl")), "a source reached through a link");
  EXPECT_EQ(ReadFile(Path("dest/target.dcl")), "a source reached through a link");
  EXPECT_EQ(ReadFile(Path("dest/linked-hard.dcl")), "a source reached through a hard link");
}

// Where the listing does not say what an entry is, each is looked at: a stale output is still
// found and deleted, a subdirectory still entered, and a FIFO is still no output.
TEST_F(DeleteTest, AListingThatDoesNotTellEntryTypesStillFindsTheStaleOutputs) {
  // The mount lies below m_dir. As a local it is destroyed at the end of the test body, before the
  // fixture and its directory.
  const ScopedTypelessMount disk(Path("disk.img"), Path("disk"));
  if (!disk.Mounted()) GTEST_SKIP() << disk.WhyNot();
  Make("disk/src/a.lsp", "(a)");
  Make("disk/src/c.dcl", "dialog c");
  Make("disk/src/sub/b.lsp", "(b)");
  AgeTree(Path("disk/src"));
  const std::string encrypted = EncryptedFileBytes("an earlier output");
  Make("disk/out/gone.lsp", encrypted);
  Make("disk/out/old.dcl", "copied long ago");
  Make("disk/out/plain.lsp", "(a plain file on the encrypt list)");
  // The directory "gone" has no counterpart in the source, so finding this file depends on
  // recognizing a directory the listing does not identify.
  Make("disk/out/gone/x.lsp", encrypted);
  Make("disk/out/sub/gone.lsp", encrypted);
  ASSERT_EQ(::mkfifo(Path("disk/out/fifo.lsp").c_str(), 0644), 0);
  std::vector<std::string> deleted;
  for (const std::string& line : Run({"-R", "--delete", "-Cdcl", "disk/src", "disk/out"}))
    if (line.rfind("Deleted file: ", 0) == 0) deleted.push_back(line);
  EXPECT_EQ(deleted, (std::vector<std::string>{"Deleted file: " + Path("disk/out/gone.lsp"),
                                               "Deleted file: " + Path("disk/out/old.dcl"),
                                               "Deleted file: " + Path("disk/out/gone/x.lsp"),
                                               "Deleted file: " + Path("disk/out/sub/gone.lsp")}));
  // a.lsp and sub/b.lsp are encrypted and c.dcl is copied; the four deleted are the files listed
  // above.
  EXPECT_EQ(m_summary, DeletingSummary(2, 1, 0, 0, 4, 0));
  EXPECT_EQ(FilesBelow(Path("disk/out")), (std::vector<std::string>{"a.lsp", "c.dcl", "plain.lsp", "sub/b.lsp"}));
  EXPECT_TRUE(std::filesystem::is_fifo(Path("disk/out/fifo.lsp")));
}

// Run as an unprivileged user, since root may do both.
TEST_F(DeleteTest, WhatCannotBeDeletedOrComparedIsAFailure) {
  const std::string encrypted = EncryptedFileBytes("an earlier output");
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::vector<std::string> lines;
    // The path that standard error must name beside "Permission denied".
    std::string reasonPath;
  } const cases[] = {
      {"a read-only destination directory",
       [&] {
         // The source directory exists but holds no old.lsp, so the file made below is stale.
         std::filesystem::create_directories(Path("src/sub"));
         AgeTree(m_dir / "src");
         // Mode 0555 on its directory, set next, is what keeps this file in place: removing a name
         // takes write permission on the directory, not on the file.
         Make("out/sub/old.lsp", encrypted);
         ::chmod(Path("out/sub").c_str(), 0555);
       },
       {"[!] Cannot delete file: " + Path("out/sub/old.lsp")}, Path("out/sub/old.lsp")},
      // The walk reports it for the sources it cannot take, the deletion for the outputs it
      // cannot tell from stale ones.
      {"a source directory whose entries cannot be looked at",
       [&] {
         std::filesystem::create_directories(Path("src/sub"));
         // Ageing comes before the chmod. Mode 0444 allows the names to be listed but withholds
         // the search permission needed to look at what they refer to.
         AgeTree(m_dir / "src");
         ::chmod(Path("src/sub").c_str(), 0444);
         Make("out/sub/old.lsp", encrypted);
       },
       {"[!] Cannot read directory: " + Path("src/sub"), "[!] Cannot read directory: " + Path("src/sub")},
       Path("src/sub")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before gave both subdirectories mode 0755 again at its end; with 0555 still on
    // out/sub an ordinary user could not empty it here.
    std::filesystem::remove_all(Path("src"));
    std::filesystem::remove_all(Path("out"));
    c.setUp();
    // Beside it an orphan that can be deleted; -Q shows only the failure.
    Make("out/gone.lsp", encrypted);
    ::chmod(Path("out").c_str(), 0777);
    EXPECT_EQ(Run({"-R", "-Q", "--delete", "src", "out"}, 2, true), c.lines);
    // The one deleted is out/gone.lsp. The failed count equals the number of lines: 1 in the first
    // case, 2 in the second, where the same directory is reported twice.
    EXPECT_EQ(m_summary, DeletingSummary(0, 0, 0, 0, 1, static_cast<int>(c.lines.size())));
    EXPECT_NE(m_err.find("lspencrypt: " + c.reasonPath + ": Permission denied\n"), std::string::npos) << m_err;
    // In the second case the file is in fact stale, but with the source directory unreadable that
    // cannot be established, so it is kept.
    EXPECT_EQ(ReadFile(Path("out/sub/old.lsp")), encrypted);
    // A failure in one directory does not hold up deletions elsewhere in the destination.
    EXPECT_FALSE(Exists(Path("out/gone.lsp")));
    ::chmod(Path("src/sub").c_str(), 0755);
    ::chmod(Path("out/sub").c_str(), 0755);
  }
}

}  // namespace
