// Bad input from scripts and trees: every case ends with a clear line, nothing is lost.
#include "coder/LoaderSettings.h"
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Drives the tool with arguments and trees that are hard to handle and compares its exit code, its
// two output streams and the files left behind. Each test gets a fresh scratch directory from the
// fixture, builds its input there and runs the tool with that directory as the working one, so
// relative arguments resolve inside it. In these cases exit code 1 goes with a run refused as a
// whole and 2 with a run in which a file failed. Directory runs print three opening lines before
// the line for each file, which the tests skip or count.
class RobustnessTest : public testing::Test {
 protected:
  // The locale is passed as LC_ALL because that variable overrides LANG and the other LC_
  // variables. With null the setup keeps its default environment.
  ToolResult RunIn(const std::vector<std::string>& arguments, const char* locale = nullptr) {
    RunSetup setup;
    if (locale != nullptr) setup.environment = {{"LC_ALL", locale}};
    return RunInDirectory(m_dir.Path(), arguments, setup);
  }
  ScopedTempDir m_dir;
};

TEST_F(RobustnessTest, BadArgumentsEndWithOneLine) {
  const std::string longName(10000, 'n');
  ::symlink("nowhere.lsp", (m_dir / "dangling.lsp").c_str());
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  } const cases[] = {
      {{longName + ".lsp"}, "Cannot find file: " + longName + ".lsp\n"},
      {{"-X" + longName, longName}, "Cannot find file: " + longName + "\n"},
      {{"-A" + longName}, "Unknown algorithm: " + longName + "\nTry 'lspencrypt --help' for more information.\n"},
      // Not UTF-8: refused, each byte that does not decode shown as \xhh.
      {{"bad\xff\xfe.lsp"}, "Argument is not valid UTF-8: bad\\xff\\xfe.lsp\nTry 'lspencrypt --help' for more information.\n"},
      {{"dangling.lsp"}, "Cannot find file: dangling.lsp\n"},
  };
  // The messages must be the same bytes in both locales: neither the check for UTF-8 nor the \xhh
  // form may depend on what the locale can decode.
  for (const char* locale : {"C", "C.UTF-8"}) {
    for (const Case& c : cases) {
      // Cut to 40 characters, as some of these messages hold a name of 10000.
      SCOPED_TRACE(std::string(locale) + " " + c.err.substr(0, 40));
      const ToolResult result = RunIn(c.arguments, locale);
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, c.err);
    }
  }
  // The dangling link made above is not in this listing, so it is empty unless a run created a
  // file.
  EXPECT_EQ(FilesBelow(m_dir.Path()), std::vector<std::string>{});
}

// Taken as it converts, such an argument would read or write a file under another name (the
// byte 0xFE as the character \u00fe, say).
TEST_F(RobustnessTest, AnArgumentThatIsNotUtf8IsRefusedBeforeAnythingIsCreated) {
  std::filesystem::create_directory(m_dir / "src");
  WriteFile(m_dir / "src/a.lsp", "(princ)");
  // This is the name that src/b\xfe.lsp would turn into if the byte 0xFE were taken as a
  // character. With the file in place, such a conversion would find a source and go on, so the
  // case cannot pass merely because nothing was found.
  WriteFile(m_dir / "src/b\xc3\xbe.lsp", "(princ)");
  AgeTree(m_dir / "src");
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  } const cases[] = {
      {{"-R", "src", "out\xfe"}, "Argument is not valid UTF-8: out\\xfe\nTry 'lspencrypt --help' for more information.\n"},
      {{"src/a.lsp", "x\xfe.des"}, "Argument is not valid UTF-8: x\\xfe.des\nTry 'lspencrypt --help' for more information.\n"},
      {{"-N", "src/b\xfe.lsp"}, "Argument is not valid UTF-8: src/b\\xfe.lsp\nTry 'lspencrypt --help' for more information.\n"},
      {{"--", "src/a.lsp", "caf\xc3\xa9\xe9.des"}, "Argument is not valid UTF-8: caf\xc3\xa9\\xe9.des\nTry 'lspencrypt --help' for more information.\n"},
      {{"-X\xfe", "src"}, "Argument is not valid UTF-8: -X\\xfe\nTry 'lspencrypt --help' for more information.\n"},
  };
  for (const char* locale : {"C", "C.UTF-8"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(locale) + " " + c.err);
      const ToolResult result = RunIn(c.arguments, locale);
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, c.err);
      // Checked after each case, not once at the end, so that a leftover file is reported under
      // the arguments that made it.
      EXPECT_EQ(FilesBelow(m_dir.Path()), (std::vector<std::string>{"src/a.lsp", "src/b\xc3\xbe.lsp"}));
    }
  }
}

TEST_F(RobustnessTest, OverlongDirectoryDestinationIsReported) {
  std::filesystem::create_directory(m_dir / "src");
  const std::string longName(10000, 'd');
  // A single name of 10000 bytes is far above the 255 that Linux file systems commonly take, so
  // making the directory fails whatever the length of the path before it. The message line shows
  // the destination with a slash added, the reason line without it.
  const ToolResult result = RunIn({"src", longName});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(WithoutLibraryDiagnostics(result.err),
            "Cannot make directory: " + longName + "/\nlspencrypt: " + longName + ": File name too long\n");
}

TEST_F(RobustnessTest, DanglingLinkAsDirectorySourceIsRefused) {
  ::symlink("nowhere", (m_dir / "gone").c_str());
  // The trailing slash makes the system follow the link, and its target does not exist. The source
  // has to be refused before out is made, which the last check confirms.
  ToolResult result = RunIn({"-R", "gone/", "out"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Cannot find directory: gone/\n");
  EXPECT_FALSE(Exists(m_dir / "out"));
}

TEST_F(RobustnessTest, SpecialFilesInTheTreeAreNeverRead) {
  std::filesystem::create_directories(m_dir / "src/sub");
  WriteFile(m_dir / "src/a.lsp", "(a)");
  ASSERT_EQ(::mkfifo((m_dir / "src/fifo.lsp").c_str(), 0666), 0);
  ASSERT_EQ(::mkfifo((m_dir / "src/sub/fifo.dcl").c_str(), 0666), 0);
  // On Linux, character device 1,3 is the null device. It gets a .lsp name so that the walk
  // selects it like a source, and it joins the expected lines further down only if it could be
  // made.
  const bool device = ::mknod((m_dir / "src/null.lsp").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (!device) std::printf("note: no device node (mknod needs root); FIFOs only\n");
  RunSetup setup;
  setup.agedTree = "src";
  // Opening a FIFO for reading waits for a writer, and none ever comes here. The limit turns such
  // a wait into a failed test instead of a hung one.
  setup.timeoutSeconds = 20;
  ToolResult result = RunInDirectory(m_dir.Path(), {"-R", "-Cdcl", "src", "out"}, setup);
  // Named on a list, they are reported; never opened, so nothing blocks or reads without end.
  EXPECT_EQ(result.exitCode, 2);
  ASSERT_TRUE(StripClosingLine(result.out));
  std::vector<std::string> expected = {"Encrypted file: " + (m_dir / "src/a.lsp"),
                                       "[!] Cannot open file for reading: " + (m_dir / "src/fifo.lsp"),
                                       "[!] Cannot open file for reading: " + (m_dir / "src/sub/fifo.dcl")};
  if (device) expected.push_back("[!] Cannot open file for reading: " + (m_dir / "src/null.lsp"));
  std::vector<std::string> lines = Lines(result.out);
  // The three opening lines are left out and the rest is compared sorted, so this test does not
  // depend on the order in which the files are reported.
  EXPECT_EQ(Sorted(std::vector<std::string>(lines.begin() + 3, lines.end())), Sorted(expected));
  EXPECT_NE(result.err.find("lspencrypt: " + (m_dir / "src/fifo.lsp") + ": not a regular file\n"), std::string::npos);
  EXPECT_EQ(FilesBelow(m_dir / "out"), std::vector<std::string>{"a.lsp"});
}

TEST_F(RobustnessTest, ReadOnlyDestinationFileSystem) {
  ScopedSmallFileSystem readOnly(m_dir / "ro", "64k", true);
  if (!readOnly.Mounted()) GTEST_SKIP() << "mounting a tmpfs was refused (needs root)";
  std::filesystem::create_directory(m_dir / "src");
  WriteFile(m_dir / "src/a.lsp", "(a)");
  AgeTree(m_dir / "src");

  // The same refusal shows at three stages. An existing destination directory is turned down up
  // front and a new one fails when it is made, both with exit code 1; a single file fails only
  // when its output is written, which counts as a failed file and gives 2.
  ToolResult result = RunIn({"src", "ro"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "No directory or not writable: ro/\n");

  result = RunIn({"src", "ro/sub"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(WithoutLibraryDiagnostics(result.err), "Cannot make directory: ro/sub/\nlspencrypt: ro/sub: Read-only file system\n");

  result = RunIn({"src/a.lsp", "ro/a.des"});
  EXPECT_EQ(result.exitCode, 2);
  ASSERT_TRUE(StripClosingLine(result.out));
  EXPECT_EQ(result.out, "[!] Could not encrypt file: src/a.lsp\n");
  EXPECT_EQ(result.err, std::string(kDevelopmentKeyNote) + "lspencrypt: ro/a.des: Read-only file system\n");
}

// The longest name a directory entry can have still gets its destination file.
TEST_F(RobustnessTest, LongestFileNamesAreWritten) {
  // 251 + 4 = 255 bytes, the usual limit for one name on Linux. Writing by way of a temporary name
  // made by adding to this one would fail here.
  const std::string name = std::string(251, 'n') + ".lsp";
  std::filesystem::create_directory(m_dir / "src");
  WriteFile(m_dir / ("src/" + name), "(long)");
  AgeTree(m_dir / "src");
  ToolResult result = RunIn({"-Cdcl", "src", "out"});
  ASSERT_TRUE(StripClosingLine(result.out));
  EXPECT_EQ(Lines(result.out).back(), "Encrypted file: " + (m_dir / ("src/" + name)));
  // The first 251 characters are the n's without the extension, so the .fas name is again 255
  // bytes long. It differs from the .lsp output, hence two files in out.
  result = RunIn({"src/" + name, "out/" + name.substr(0, 251) + ".fas"});
  ASSERT_TRUE(StripClosingLine(result.out));
  EXPECT_EQ(result.out, "Encrypted file: src/" + name + "\n");
  EXPECT_EQ(FilesBelow(m_dir / "out").size(), 2u);
}

// Below a directory whose path is near the system's limit, names cannot be reached by path at
// all; the walk and the writes go one directory at a time, so they still reach them.
TEST_F(RobustnessTest, PathsLongerThanTheSystemTakesAreWalkedThroughDirectories) {
  // Each level adds 251 bytes with its slash, so 20 levels make 5020, above the 4096 of PATH_MAX
  // on Linux.
  const std::string name(250, 'd');
  std::filesystem::create_directory(m_dir / "src");
  WriteFile(m_dir / "src/a.lsp", "(a)");
  AgeTree(m_dir / "src");
  // Built one level at a time through directory descriptors, as no full path reaches the bottom.
  int fd = ::open((m_dir / "src").c_str(), O_RDONLY | O_DIRECTORY);
  std::string path = m_dir / "src";
  std::string unreachable;
  // Only the current level's descriptor is carried along: the next one is opened relative to it
  // before it is closed. A failed openat gives -1, which ends the loop and is caught by the check
  // after it.
  for (int level = 0; fd >= 0 && level < 20; ++level) {
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    path += "/" + name;
    // Keeps the first path that is too long. If none were, the tree would not exercise the case at
    // all, so the test insists on having found one.
    if (unreachable.empty() && path.size() >= PATH_MAX) unreachable = path;
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  ASSERT_GE(fd, 0);
  const int file = ::openat(fd, "deep.lsp", O_WRONLY | O_CREAT, 0644);
  ::close(file);
  ::close(fd);
  ASSERT_FALSE(unreachable.empty());

  ToolResult result = RunIn({"-R", "src", "out"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  ASSERT_TRUE(StripClosingLine(result.out));
  const std::vector<std::string> lines = Lines(result.out);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
            (std::vector<std::string>{"Encrypted file: " + (m_dir / "src/a.lsp"),
                                      "Encrypted file: " + path + "/deep.lsp"}));
  // find works through directory descriptors too.
  EXPECT_EQ(std::system(("test \"$(cd '" + m_dir.Path() + "' && find out -name deep.lsp | wc -l)\" = 1").c_str()), 0);
  EXPECT_EQ(std::system(("rm -rf '" + (m_dir / "out") + "'").c_str()), 0);
  // rm works through directory descriptors and reaches the bottom, which the fixture cannot.
  EXPECT_EQ(std::system(("rm -rf '" + (m_dir / "src") + "'").c_str()), 0);
}

TEST_F(RobustnessTest, TenThousandFilesInOneDirectory) {
  std::filesystem::create_directory(m_dir / "src");
  // Each file holds its own number, so an output mixed up with another file's content would
  // decrypt to the wrong text.
  for (int i = 0; i < 10000; ++i) WriteFile(m_dir / ("src/f" + std::to_string(i) + ".lsp"), std::to_string(i));
  AgeTree(m_dir / "src");
  ToolResult result = RunIn({"src", "out"});
  EXPECT_EQ(result.exitCode, 0);
  ASSERT_TRUE(StripClosingLine(result.out));
  // Three opening lines and one line for each file: 10003 in all.
  EXPECT_EQ(Lines(result.out).size(), 3u + 10000u);
  EXPECT_EQ(FilesBelow(m_dir / "out").size(), 10000u);
  for (int i : {0, 4999, 9999}) {
    std::string plain, reason;
    ASSERT_TRUE(DecryptFileBytes(ReadFile(m_dir / ("out/f" + std::to_string(i) + ".lsp")), DevelopmentSettings(), plain,
                                 reason));
    EXPECT_EQ(plain, std::to_string(i));
  }
}

}  // namespace
