// A run stays inside its two trees: it writes only below the destination, never through a link
// there, never over what is not its own output, and walks each source directory once.
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Runs the tool end to end on small trees in a temporary directory and checks what it refuses to
// write and how it reports that. A test lays out sources and obstacles with Make, starts the tool
// through Run, and compares the exit status and the lines Failures picks out with what it expects.
// It then looks at the trees themselves, because a correct message alone would not show that
// nothing was followed or replaced. Exit status 2 goes with failures met during the run, 1 with a
// destination root that cannot be made.
class ContainmentTest : public testing::Test {
 protected:
  // Parent directories are created on the way, and existing ones are no error, so a test can name
  // a nested file directly. The default contents serve tests where only the presence of a source
  // matters.
  void Make(const std::string& relative, const std::string& contents = "(princ)") {
    std::filesystem::create_directories(std::filesystem::path(m_dir / relative).parent_path());
    WriteFile(m_dir / relative, contents);
  }

  ToolResult Run(const std::vector<std::string>& arguments, bool unprivileged = false) {
    RunSetup setup;
    // Naming src here covers every run of the fixture, so the tests below do not age their sources
    // themselves.
    setup.agedTree = "src";
    setup.unprivileged = unprivileged;
    return RunInDirectory(m_dir.Path(), arguments, setup);
  }

  // The "[!] " lines of a run, in order.
  static std::vector<std::string> Failures(const ToolResult& result) {
    // A line counts when the marker stands at its very start; rfind with position 0 looks nowhere
    // else. The notice about overwriting an existing file carries the same marker, so it turns up
    // here too.
    std::vector<std::string> failures;
    for (const std::string& line : Lines(result.out))
      if (line.rfind("[!] ", 0) == 0) failures.push_back(line);
    return failures;
  }

  // GoogleTest builds a new fixture for each test, so no test sees another's files.
  ScopedTempDir m_dir;
};

TEST_F(ContainmentTest, ALinkWhereADestinationDirectoryBelongsIsNotFollowed) {
  Make("src/a.lsp");
  Make("src/sub/x.lsp");
  Make("src/sub/deeper/y.lsp");
  std::filesystem::create_directories(m_dir / "out");
  std::filesystem::create_directories(m_dir / "outside");
  ASSERT_EQ(::symlink((m_dir / "outside").c_str(), (m_dir / "out/sub").c_str()), 0);
  // The dry run goes first, while out holds nothing but the link, and must report the same failure
  // as the real run after it.
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "dry run" : "run");
    std::vector<std::string> arguments = {"-R", "src", "out"};
    if (dryRun) arguments.insert(arguments.begin(), "-N");
    const ToolResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 2);
    // One line covers the whole subtree: src/sub/deeper gets no failure of its own once out/sub is
    // refused.
    EXPECT_EQ(Failures(result), std::vector<std::string>{"[!] Destination directory is a link and will not be "
                                                         "followed: " + (m_dir / "out/sub")});
    EXPECT_NE(result.err.find("lspencrypt: " + (m_dir / "out/sub") + ": is a symbolic link\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir / "out/sub"));
    EXPECT_EQ(FilesBelow(m_dir / "outside"), std::vector<std::string>{});
  }
  // The refusal is limited to the linked directory. The source beside it, src/a.lsp, still gets
  // its output.
  EXPECT_EQ(FilesBelow(m_dir / "out"), std::vector<std::string>{"a.lsp"});
}

// With src/lib as destination, src/a.lsp maps to src/lib/a.lsp, which is itself a plain source,
// and src/b.lsp maps to an earlier output. Even with -O the first must be refused, while the
// second is replaced with a notice.
TEST_F(ContainmentTest, ADestinationInsideTheSourceNeverReplacesASource) {
  Make("src/a.lsp", "(outer)");
  Make("src/b.lsp", "(b)");
  Make("src/lib/a.lsp", "(a source that shares the name)");
  Make("src/lib/b.lsp", EncryptedFileBytes("an earlier output"));
  const ToolResult result = Run({"-R", "-O", "src", "src/lib"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(Failures(result),
            (std::vector<std::string>{
                "[!] File is not an encrypted file and will not be replaced: " + (m_dir / "src/lib/a.lsp"),
                "[!] File already exists and wil be overwritten: " + (m_dir / "src/lib/b.lsp")}));
  EXPECT_EQ(ReadFile(m_dir / "src/lib/a.lsp"), "(a source that shares the name)");
  // The earlier output was made from another text than "(b)", so changed bytes show that the
  // replacement took place.
  EXPECT_NE(ReadFile(m_dir / "src/lib/b.lsp"), EncryptedFileBytes("an earlier output"));
}

TEST_F(ContainmentTest, WhatIsNoRegularFileIsNeverReplaced) {
  Make("src/a.lsp");
  Make("src/b.lsp");
  std::filesystem::create_directories(m_dir / "out");
  ASSERT_EQ(::mkfifo((m_dir / "fifo.des").c_str(), 0666), 0);
  ASSERT_EQ(::mkfifo((m_dir / "out/a.lsp").c_str(), 0666), 0);
  // These paths get a second look at the end, to see that they are still what they were.
  std::vector<std::string> specials = {"fifo.des", "out/a.lsp"};
  // A device node can only be made by root; the tool must not turn it into a file.
  if (RunningAsRoot() && ::mknod((m_dir / "null.des").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    specials.push_back("null.des");
  const std::string refused = "[!] Destination is not a regular file and will not be replaced: ";
  for (const char* update : {"-O", "-U"}) {
    SCOPED_TRACE(update);
    for (const std::string& special : specials) {
      // out/a.lsp is covered by the directory run below; the others are passed as a single-file
      // destination.
      if (special.rfind("out/", 0) == 0) continue;
      const ToolResult result = Run({update, "src/a.lsp", special});
      EXPECT_EQ(result.exitCode, 2);
      // A destination named on the command line is reported as it was given, whereas the directory
      // run below reports the full path.
      EXPECT_EQ(Failures(result), std::vector<std::string>{refused + special});
    }
    const ToolResult result = Run({update, "src", "out"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(Failures(result), std::vector<std::string>{refused + (m_dir / "out/a.lsp")});
  }
  for (const std::string& special : specials) {
    // lstat looks at the entry itself, so a link put in its place would not be mistaken for what
    // it leads to.
    struct stat info;
    ASSERT_EQ(::lstat((m_dir / special).c_str(), &info), 0);
    EXPECT_FALSE(S_ISREG(info.st_mode)) << special;
  }
}

// A dry run gives the failures and the exit status of the run that follows it.
TEST_F(ContainmentTest, ADryRunReportsWhatTheRunWill) {
  struct Case {
    const char* name;
    // Runs after the trees have been reset. An ASSERT inside it returns from the lambda alone, so
    // the case itself goes on.
    std::function<void()> prepare;
    std::vector<std::string> arguments;  // without -N
    bool unprivileged;
    int exitCode = 2;  // 1: the destination root cannot be made; its reason is on standard error
  } const cases[] = {
      {"a destination that is a directory", [&] { std::filesystem::create_directories(m_dir / "out/a.lsp"); },
       {"src", "out"}, false},
      {"a destination directory that is a file", [&] { Make("out/sub", "file"); }, {"-R", "src", "out"}, false},
      {"a destination that is a FIFO", [&] { ASSERT_EQ(::mkfifo((m_dir / "out/a.lsp").c_str(), 0666), 0); },
       {"-O", "src", "out"}, false},
      {"a source inside", [&] { Make("src/lib/a.lsp", "(source)"); }, {"-R", "-O", "src", "src/lib"}, false},
      {"a destination link", [&] { ASSERT_EQ(::symlink("/tmp", (m_dir / "out/sub").c_str()), 0); },
       {"-R", "src", "out"}, false},
      {"an invalid header", [&] { Make("src/bad.lsp", std::string("Veltrona ENCRYPTED LISP file\r\n\x1a", 31)); },
       {"src", "out"}, false},
      {"a destination directory that cannot be written",
       [&] { std::filesystem::create_directories(m_dir / "out/sub"); }, {"-R", "src", "out"}, true},
      {"a destination root whose parent cannot be written",
       [&] { std::filesystem::create_directories(m_dir / "out/sub"); }, {"-R", "src", "out/sub/dist"}, true, 1},
      {"a file in the way of the destination root", [&] { Make("frame.lsp", "(frame)"); },
       {"-R", "src", "frame.lsp/x"}, false, 1},
      {"a stale output in a directory that cannot be written",
       [&] {
         std::filesystem::create_directories(m_dir / "out/sub");
         Make("out/sub/gone.lsp", EncryptedFileBytes("(gone)"));
       },
       {"-R", "-U", "--delete", "src", "out"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Giving the trees to another user takes root, so these cases are passed over otherwise.
    if (c.unprivileged && !RunningAsRoot()) continue;
    // Both trees are rebuilt for each case, since the real run of the case before left outputs in
    // them. The obstacle comes last, on top of the common sources a.lsp and sub/b.lsp.
    std::filesystem::remove_all(m_dir / "src");
    std::filesystem::remove_all(m_dir / "out");
    Make("src/a.lsp");
    Make("src/sub/b.lsp");
    std::filesystem::create_directories(m_dir / "out");
    c.prepare();
    if (c.unprivileged) {
      // The tree is the other user's, but for one directory it may not write.
      ASSERT_EQ(std::system(("chown -R 65534:65534 '" + m_dir.Path() + "/src' '" + m_dir.Path() + "/out'").c_str()), 0);
      ::chown((m_dir / "out/sub").c_str(), 0, 0);
      ::chmod((m_dir / "out/sub").c_str(), 0755);
    }
    std::vector<std::string> dry = c.arguments;
    dry.insert(dry.begin(), "-N");
    // The order matters: the real run changes the destination, so a dry run after it would start
    // from another state.
    const ToolResult planned = Run(dry, c.unprivileged);
    const ToolResult done = Run(c.arguments, c.unprivileged);
    EXPECT_EQ(planned.exitCode, c.exitCode);
    EXPECT_EQ(planned.exitCode, done.exitCode);
    // Comparing the vectors checks the order of the failures as well as their text.
    EXPECT_EQ(Failures(planned), Failures(done));
    if (c.exitCode == 1) {
      // When the root cannot be made, the run ends before anything reaches standard output, so the
      // two runs are compared on standard error instead.
      EXPECT_EQ(planned.out, "");
      EXPECT_EQ(planned.err, done.err);
      EXPECT_NE(done.err.find("Cannot make directory: "), std::string::npos) << done.err;
    } else {
      // Without this, two runs that both reported nothing would pass the comparison above.
      EXPECT_FALSE(Failures(done).empty());
    }
    // This file lies outside src and out, so the reset at the top of the loop would miss it.
    // Removing it when it is absent is no error.
    std::filesystem::remove(m_dir / "frame.lsp");
  }
}

TEST_F(ContainmentTest, DirectoriesReachedAgainThroughLinksAreWalkedOnce) {
  // Each directory links to the next one twice: without a check the tree doubles at each level.
  constexpr int kLevels = 23;
  // The directories are siblings below src, so the walk can reach d1 to d22 directly as well as
  // through links.
  for (int i = 0; i < kLevels; ++i) Make("src/d" + std::to_string(i) + "/f.lsp");
  for (int i = 0; i + 1 < kLevels; ++i) {
    // A relative link target is resolved from the directory that holds the link, so "../d1" inside
    // src/d0 leads to src/d1. From d0 alone there would be 2^22, or 4194304, paths to d22.
    const std::string next = "../d" + std::to_string(i + 1);
    for (const char* link : {"/l1", "/l2"})
      ASSERT_EQ(::symlink(next.c_str(), (m_dir / ("src/d" + std::to_string(i) + link)).c_str()), 0);
  }
  const ToolResult result = Run({"-R", "src", "out"});
  EXPECT_EQ(result.exitCode, 2);
  // d0 is walked directly, d1..d22 each once through the first link that reaches them.
  EXPECT_EQ(FilesBelow(m_dir / "out").size(), static_cast<std::size_t>(kLevels));
  // How many repeats are reported is left open; there must be some, and no other kind of failure
  // may appear.
  const std::vector<std::string> failures = Failures(result);
  EXPECT_FALSE(failures.empty());
  for (const std::string& line : failures)
    EXPECT_EQ(line.rfind("[!] Directory was already processed and will not be processed again: ", 0), 0u) << line;
}

TEST_F(ContainmentTest, OnlySourcesWithAValidHeaderAreCopiedAsEncrypted) {
  const std::string signature("Veltrona ENCRYPTED LISP file\r\n\x1a", 31);
  Make("src/good.lsp", EncryptedFileBytes("body"));
  // The signature is complete, but plain text follows where the rest of the header belongs.
  Make("src/short.lsp", signature + "(princ)");
  std::string wrongAlgorithm = EncryptedFileBytes("body");
  // The signature fills bytes 0 to 30, so this changes the first byte after it and leaves the rest
  // of a valid file intact.
  wrongAlgorithm[31] = 1;
  Make("src/algorithm.lsp", wrongAlgorithm);
  std::string wrongLength = EncryptedFileBytes("body");
  wrongLength[39] = 16;
  Make("src/length.lsp", wrongLength);
  const ToolResult result = Run({"src", "out"});
  EXPECT_EQ(result.exitCode, 2);
  const std::string invalid = "[!] File starts like an encrypted file but its header is not valid: ";
  EXPECT_EQ(Failures(result), (std::vector<std::string>{invalid + (m_dir / "src/algorithm.lsp"),
                                                        invalid + (m_dir / "src/length.lsp"),
                                                        invalid + (m_dir / "src/short.lsp")}));
  // A source with a bad header is neither copied nor encrypted as if it were plain text.
  EXPECT_EQ(FilesBelow(m_dir / "out"), std::vector<std::string>{"good.lsp"});
  // EncryptedFileBytes gives the same bytes for the same text, so equality shows that the file was
  // copied as it was and not encrypted a second time.
  EXPECT_EQ(ReadFile(m_dir / "out/good.lsp"), EncryptedFileBytes("body"));
}

TEST_F(ContainmentTest, OverwritingAReadOnlyFileIsRefusedForAnOrdinaryUser) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to run the tool as another user";
  Make("src/a.lsp");
  Make("out/a.lsp", "read-only");
  ::chmod((m_dir / "out/a.lsp").c_str(), 0444);
  ::chown((m_dir / "out").c_str(), 65534, 65534);
  ::chown((m_dir / "out/a.lsp").c_str(), 65534, 65534);
  // The first pass is the dry run; the second merely repeats -O and is the real one.
  for (const char* mode : {"-N", "-O"}) {
    SCOPED_TRACE(mode);
    const ToolResult result = Run({"-O", mode, "src", "out"}, true);
    EXPECT_EQ(result.exitCode, 2);
    // The user owns both the file and its directory, so the refusal rests on the file's mode 0444.
    // The overwrite notice still comes first, followed by the failure for the source.
    EXPECT_EQ(Failures(result), (std::vector<std::string>{
                                    "[!] File already exists and wil be overwritten: " + (m_dir / "out/a.lsp"),
                                    "[!] Could not encrypt file: " + (m_dir / "src/a.lsp")}));
    EXPECT_NE(result.err.find("Permission denied"), std::string::npos);
    EXPECT_EQ(ReadFile(m_dir / "out/a.lsp"), "read-only");
  }
}

}  // namespace
