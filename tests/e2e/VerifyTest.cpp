// --verify checks an output tree (or one output file) against its sources and changes nothing:
// an encrypted output must decrypt to its source, a copy equal it; damage, a missing output and
// another key are each reported and make the status 2.
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Another loader key than the development key that the other runs use.
constexpr char kOtherKey[] = "f0e1d2c3b4a5968778695a4b3c2d1e0f00112233445566778899aabbccddeeff0123456789abcdef";

class VerifyTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_dir / "src/sub/deeper");
    WriteFile(Src("a.lsp"), "(defun c:a () (princ))\r\n");
    // Longer than the pieces both files are read in, and exactly one piece.
    WriteFile(Src("sub/big.lsp"), BinaryContent(100000));
    WriteFile(Src("sub/block.lsp"), BinaryContent(32 * 1024));
    WriteFile(Src("sub/deeper/empty.lsp"), "");
    WriteFile(Src("d.dcl"), "dialog d { }");
    // Already encrypted: a run copies it.
    WriteFile(Src("pre.lsp"), EncryptedFileBytes("encrypted body"));
    WriteFile(Src("readme.txt"), "on no list");
    AgeTree(m_dir / "src");
    RunToClosingLine(m_dir.Path(), {"-R", "-Cdcl", "src", "out"}, 0);
  }

  // A --verify run with the tree's options: its lines after the directory lines, sorted (their
  // order is the file system's); the summary goes to m_summary, standard error to m_err.
  std::vector<std::string> Verify(const std::vector<std::string>& arguments, int expectedExit,
                                  const RunSetup& setup = RunSetup()) {
    std::vector<std::string> all = {"--verify"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const ToolResult result = RunToClosingLine(m_dir.Path(), all, expectedExit, &m_summary, setup);
    m_err = result.err;
    std::vector<std::string> lines = Lines(result.out);
    const bool directoryRun = !lines.empty() && lines[0].rfind("Source directory: ", 0) == 0;
    if (directoryRun) lines.erase(lines.begin(), lines.begin() + 3);
    return Sorted(lines);
  }
  std::vector<std::string> VerifyTree(int expectedExit, const RunSetup& setup = RunSetup()) {
    return Verify({"-R", "-Cdcl", "src", "out"}, expectedExit, setup);
  }

  std::string Src(const std::string& relative) const { return m_dir / ("src/" + relative); }
  std::string Out(const std::string& relative) const { return m_dir / ("out/" + relative); }
  std::string Verified(const std::string& relative) const { return "Verified file: " + Out(relative); }
  std::string Differs(const std::string& relative) const { return "[!] File does not match its source: " + Out(relative); }
  bool HasReason(const std::string& path, const std::string& reason) const {
    return m_err.find("lspencrypt: " + path + ": " + reason + "\n") != std::string::npos;
  }

  // Every entry below `root` with its type, size and modification time.
  static std::map<std::string, std::string> Listing(const std::string& root) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
      struct stat info;
      ::lstat(entry.path().c_str(), &info);
      entries[entry.path().string()] = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                                       std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
    }
    return entries;
  }

  static void FlipByte(const std::string& path, long offset) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(offset);
    const char byte = static_cast<char>(file.get() ^ 0x01);
    file.seekp(offset);
    file.put(byte);
  }

  ScopedTempDir m_dir;
  std::string m_summary;
  std::string m_err;
};

TEST_F(VerifyTest, AGoodTreeIsVerifiedAndNothingChanges) {
  const auto sources = Listing(m_dir / "src");
  const auto outputs = Listing(m_dir / "out");
  EXPECT_EQ(VerifyTree(0), (std::vector<std::string>{Verified("a.lsp"), Verified("d.dcl"), Verified("pre.lsp"),
                                                      Verified("sub/big.lsp"), Verified("sub/block.lsp"),
                                                      Verified("sub/deeper/empty.lsp")}));
  EXPECT_EQ(m_summary, "Summary: 6 verified, 0 failed.");
  EXPECT_EQ(Listing(m_dir / "src"), sources);
  EXPECT_EQ(Listing(m_dir / "out"), outputs);

  // Without the copies' list only the encrypted files are a run's business.
  EXPECT_EQ(Verify({"-R", "src", "out"}, 0).size(), 5u);
  EXPECT_EQ(m_summary, "Summary: 5 verified, 0 failed.");

  // A destination that is not there is not made: every output is missing.
  EXPECT_EQ(Verify({"-R", "-Cdcl", "src", "nowhere"}, 2).size(), 6u);
  EXPECT_EQ(m_summary, "Summary: 0 verified, 6 failed.");
  EXPECT_FALSE(fs::exists(m_dir / "nowhere"));
  EXPECT_EQ(Listing(m_dir / "src"), sources);
}

TEST_F(VerifyTest, DamageAndMissingOutputsAreReported) {
  FlipByte(Out("a.lsp"), 45);  // a per-file key byte: the body no longer decrypts to the source
  FlipByte(Out("sub/big.lsp"), 61 + 70000);  // beyond the first piece
  fs::resize_file(Out("sub/block.lsp"), 1000);
  fs::remove(Out("sub/deeper/empty.lsp"));
  FlipByte(Out("d.dcl"), 3);
  fs::remove(Out("pre.lsp"));
  fs::create_symlink(Src("pre.lsp"), Out("pre.lsp"));
  EXPECT_EQ(VerifyTree(2), (std::vector<std::string>{Differs("a.lsp"), Differs("d.dcl"), Differs("pre.lsp"),
                                                      Differs("sub/big.lsp"), Differs("sub/block.lsp"),
                                                      "[!] File is missing: " + Out("sub/deeper/empty.lsp")}));
  EXPECT_EQ(m_summary, "Summary: 0 verified, 6 failed.");
  EXPECT_TRUE(HasReason(Out("a.lsp"), "it differs from what the source gives at byte 62")) << m_err;
  EXPECT_TRUE(HasReason(Out("sub/big.lsp"), "it differs from what the source gives at byte 70062")) << m_err;
  EXPECT_TRUE(HasReason(Out("sub/block.lsp"), "it is 1000 bytes long, 32829 expected")) << m_err;
  EXPECT_TRUE(HasReason(Out("d.dcl"), "it differs from what the source gives at byte 4")) << m_err;
  EXPECT_TRUE(HasReason(Out("pre.lsp"), "it is a link, which is not followed")) << m_err;

  // A header the loader does not read, on a file of the right size.
  FlipByte(Out("sub/big.lsp"), 61 + 70000);
  FlipByte(Out("sub/big.lsp"), 31);
  Verify({"-R", "src", "out"}, 2);
  EXPECT_TRUE(HasReason(Out("sub/big.lsp"), "the header is not one the loader reads")) << m_err;
}

TEST_F(VerifyTest, AnotherKeyDoesNotMatch) {
  RunSetup other;
  other.environment["LSPENCRYPT_KEY"] = kOtherKey;
  // An empty source's output is its header alone, which decrypts to nothing under every key; the
  // copies do not depend on the key.
  EXPECT_EQ(VerifyTree(2, other), Sorted({Differs("a.lsp"), Verified("d.dcl"), Verified("pre.lsp"), Differs("sub/big.lsp"),
                                          Differs("sub/block.lsp"), Verified("sub/deeper/empty.lsp")}));
  EXPECT_EQ(m_summary, "Summary: 3 verified, 3 failed.");
}

// A wrong key turns every body into noise from its first byte on; damage leaves the rest alone.
// The -D tree makes the outcome the same on every run: its bytes do not depend on chance.
TEST_F(VerifyTest, EveryFileDifferingFromItsFirstByteOnPointsAtTheSettings) {
  const std::string note = "Note: every file differs from its first encrypted byte on; the key or the tables are not "
                           "the ones these files were made with.\n";
  RunToClosingLine(m_dir.Path(), {"-RD", "-Cdcl", "src", "repro"}, 0);
  RunSetup other;
  other.environment["LSPENCRYPT_KEY"] = kOtherKey;
  Verify({"-R", "-Cdcl", "src", "repro"}, 2, other);
  EXPECT_EQ(m_summary, "Summary: 3 verified, 3 failed.");
  ASSERT_GE(m_err.size(), note.size());
  EXPECT_EQ(m_err.substr(m_err.size() - note.size()), note) << m_err;
  // Two files are too few to tell.
  Verify({"src/a.lsp", "repro/a.lsp"}, 2, other);
  EXPECT_EQ(m_err.find("Note: every file"), std::string::npos) << m_err;
  // Damage to one file with the right key.
  FlipByte(m_dir / "repro/a.lsp", 61);
  Verify({"-R", "-Cdcl", "src", "repro"}, 2);
  EXPECT_EQ(m_summary, "Summary: 5 verified, 1 failed.");
  EXPECT_EQ(m_err.find("Note: every file"), std::string::npos) << m_err;
}

TEST_F(VerifyTest, ASingleFile) {
  RunToClosingLine(m_dir.Path(), {"src/a.lsp", "a.des"}, 0);
  EXPECT_EQ(Verify({"src/a.lsp", "a.des"}, 0), std::vector<std::string>{"Verified file: a.des"});
  EXPECT_EQ(m_summary, "Summary: 1 verified, 0 failed.");
  // The default destination beside the source.
  RunToClosingLine(m_dir.Path(), {"src/a.lsp"}, 0);
  EXPECT_EQ(Verify({"src/a.lsp"}, 0), std::vector<std::string>{"Verified file: src/a.des"});
  // An already encrypted source is compared as a copy.
  EXPECT_EQ(Verify({"src/pre.lsp", "out/pre.lsp"}, 0), std::vector<std::string>{"Verified file: out/pre.lsp"});

  FlipByte(m_dir / "a.des", 70);
  EXPECT_EQ(Verify({"src/a.lsp", "a.des"}, 2), std::vector<std::string>{"[!] File does not match its source: a.des"});
  EXPECT_TRUE(HasReason("a.des", "it differs from what the source gives at byte 71")) << m_err;
  EXPECT_EQ(m_summary, "Summary: 0 verified, 1 failed.");
  EXPECT_EQ(Verify({"src/a.lsp", "none.des"}, 2), std::vector<std::string>{"[!] File is missing: none.des"});
  EXPECT_FALSE(fs::exists(m_dir / "none.des"));
}

}  // namespace
