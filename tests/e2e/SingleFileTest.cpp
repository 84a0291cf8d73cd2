// Runs on one source file.
#include "coder/LoaderSettings.h"
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

class SingleFileTest : public testing::Test {
 protected:
  void SetUp() override { WriteFile(m_dir / "a.lsp", m_source); }

  // Runs in the temporary directory; returns the lines before the closing line.
  std::string Run(const std::vector<std::string>& arguments, int expectedExit = 0) {
    return RunToClosingLine(m_dir.Path(), arguments, expectedExit).out;
  }

  std::string Decrypted(const std::string& path) {
    std::string plain, reason;
    EXPECT_TRUE(DecryptFileBytes(ReadFile(path), DevelopmentSettings(), plain, reason)) << reason;
    return plain;
  }

  ScopedTempDir m_dir;
  const std::string m_source = "(defun c:x ()\r\n  (princ \"\x1a\"))\r\n" + std::string(1, '\0') + "end";
};

TEST_F(SingleFileTest, EncryptsIntoTheGivenOrDefaultDestination) {
  EXPECT_EQ(Run({"a.lsp"}), "Encrypted file: a.lsp\n");
  EXPECT_EQ(Decrypted(m_dir / "a.des"), m_source);
  EXPECT_EQ(Run({"a.lsp", "out.fas"}), "Encrypted file: a.lsp\n");
  EXPECT_EQ(Decrypted(m_dir / "out.fas"), m_source);
  // Any extension is encrypted when the file is named on its own.
  WriteFile(m_dir / "notes.txt", "text");
  EXPECT_EQ(Run({"notes.txt"}), "Encrypted file: notes.txt\n");
  EXPECT_EQ(Decrypted(m_dir / "notes.des"), "text");
  EXPECT_EQ(ReadFile(m_dir / "a.lsp"), m_source);
}

TEST_F(SingleFileTest, AlreadyEncryptedSourceIsCopiedUnchanged) {
  Run({"a.lsp"});
  const std::string encrypted = ReadFile(m_dir / "a.des");
  EXPECT_EQ(Run({"a.des", "again.des"}),
            "File already encrypted and will only be copied: a.des\nCopied file: a.des\n");
  EXPECT_TRUE(ReadFile(m_dir / "again.des") == encrypted);
}

// `lspencrypt -O *.lsp` over a.lsp and b.lsp names b.lsp as a's destination: a plain source is
// never replaced, whatever the options; an earlier output, an empty file or a file whose name is
// on no encrypt list is replaced as -O says.
TEST_F(SingleFileTest, ADestinationThatMayBeASourceIsNeverReplaced) {
  const std::string refused = "[!] File is not an encrypted file and will not be replaced: b.lsp\n";
  const std::string overwrite = "[!] File already exists and wil be overwritten: ";
  const std::string encrypted = EncryptedFileBytes("(princ \"old output\")");
  const std::string signatureOnly = std::string("Veltrona ENCRYPTED LISP file\r\n\x1a", 31) + std::string(40, 'j');
  struct Case {
    std::string option;
    std::string destination;
    std::string content;
    std::string out;  // the lines before the summary
    int exitCode;
  } const cases[] = {
      {"-O", "b.lsp", "(princ \"b\")", refused, 2},
      {"-U", "b.lsp", "(princ \"b\")", refused, 2},
      {"-O", "b.lsp", signatureOnly, refused, 2},
      {"-O", "b.lsp", encrypted, overwrite + "b.lsp\nEncrypted file: a.lsp\n", 0},
      {"-U", "b.lsp", encrypted, "Encrypted file: a.lsp\n", 0},
      {"-O", "b.lsp", "", overwrite + "b.lsp\nEncrypted file: a.lsp\n", 0},
      {"-O", "b.des", "plain text", overwrite + "b.des\nEncrypted file: a.lsp\n", 0},
      {"-U", "b.des", "plain text", "Encrypted file: a.lsp\n", 0},
      // A name is on the list by its extension alone: -X makes .des one.
      {"-OXdes", "b.des", "plain text", "[!] File is not an encrypted file and will not be replaced: b.des\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.destination + " " + std::to_string(c.content.size()));
    WriteFile(m_dir / c.destination, c.content);
    std::string summary;
    const ToolResult result = RunToClosingLine(m_dir.Path(), {c.option, "a.lsp", c.destination}, c.exitCode, &summary);
    EXPECT_EQ(result.out, c.out);
    if (c.exitCode == 0) {
      EXPECT_EQ(Decrypted(m_dir / c.destination), m_source);
    } else {
      EXPECT_TRUE(ReadFile(m_dir / c.destination) == c.content) << "the destination was changed";
      EXPECT_NE(result.err.find("so it may be a source"), std::string::npos) << result.err;
    }
    std::filesystem::remove(m_dir / c.destination);
  }
  EXPECT_EQ(ReadFile(m_dir / "a.lsp"), m_source);
}

// A directory run outside its source replaces any regular file with -O, as before.
TEST_F(SingleFileTest, ADirectoryRunStillReplacesPlainFilesInItsOwnTree) {
  std::filesystem::create_directories(m_dir / "src");
  std::filesystem::create_directories(m_dir / "out");
  WriteFile(m_dir / "src/c.lsp", "(princ)");
  AgeTree(m_dir / "src");
  WriteFile(m_dir / "out/c.lsp", "plain, not an output");
  RunToClosingLine(m_dir.Path(), {"-R", "-O", "src", "out"}, 0);
  EXPECT_EQ(Decrypted(m_dir / "out/c.lsp"), "(princ)");
}

TEST_F(SingleFileTest, OverwriteReplacesAnExistingDestination) {
  WriteFile(m_dir / "a.des", std::string(5000, 'o'));
  EXPECT_EQ(Run({"-O", "a.lsp"}), "[!] File already exists and wil be overwritten: a.des\nEncrypted file: a.lsp\n");
  EXPECT_EQ(Decrypted(m_dir / "a.des"), m_source);
}

TEST_F(SingleFileTest, UnwritableDestinationsAreReportedAndTheRunEnds) {
  std::filesystem::create_directory(m_dir / "folder.des");
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;  // names the destination, which the system refused, not the readable source
  } const cases[] = {
      {{"a.lsp", "missing/a.des"}, "missing/a.des: No such file or directory"},
      {{"a.lsp", "folder.des"}, "folder.des: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ToolResult result = RunTool(c.arguments, m_dir.Path());
    // A file that was asked for and not written is never a success.
    EXPECT_EQ(result.exitCode, 2);
    std::string summary;
    ASSERT_TRUE(StripClosingLine(result.out, &summary));
    EXPECT_EQ(result.out, "[!] Could not encrypt file: a.lsp\n");
    EXPECT_EQ(summary, SummaryText(0, 0, 0, 0, 0, 1));
    EXPECT_EQ(result.err, std::string(kDevelopmentKeyNote) + "lspencrypt: " + c.reason + "\n");
  }
  EXPECT_FALSE(Exists(m_dir / "missing"));
  EXPECT_EQ(FilesBelow(m_dir.Path()), std::vector<std::string>{"a.lsp"});
}

TEST_F(SingleFileTest, SourceAndDestinationThatAreTheSameFileAreLeftAlone) {
  std::filesystem::create_directory(m_dir / "sub");
  ::symlink("../a.lsp", (m_dir / "sub/link.lsp").c_str());
  ::link((m_dir / "a.lsp").c_str(), (m_dir / "hard.lsp").c_str());
  const std::vector<std::string> destinations = {"a.lsp", "./a.lsp", m_dir / "a.lsp", "sub/link.lsp", "sub/../hard.lsp"};
  for (const std::string& destination : destinations) {
    SCOPED_TRACE(destination);
    // Nothing is overwritten, so nothing says it will be.
    EXPECT_EQ(Run({"-O", "a.lsp", destination}, 2), "[!] Source and destination are the same file: a.lsp\n");
    EXPECT_TRUE(ReadFile(m_dir / "a.lsp") == m_source);
  }
  // An encrypted source is refused the same way instead of being copied onto itself.
  Run({"a.lsp", "e.des"});
  const std::string encrypted = ReadFile(m_dir / "e.des");
  EXPECT_EQ(Run({"-O", "e.des", "./e.des"}, 2), "[!] Source and destination are the same file: e.des\n");
  EXPECT_TRUE(ReadFile(m_dir / "e.des") == encrypted);
}

TEST_F(SingleFileTest, UnreadableSourceIsReported) {
  std::filesystem::permissions(m_dir / "a.lsp", std::filesystem::perms::none);
  RunSetup setup;
  setup.unprivileged = true;
  ToolResult result = RunInDirectory(m_dir.Path(), {"a.lsp", "out.des"}, setup);
  EXPECT_EQ(result.exitCode, 2);
  ASSERT_TRUE(StripClosingLine(result.out));
  EXPECT_EQ(result.out, "[!] Cannot open file for reading: a.lsp\n");
  EXPECT_EQ(result.err, std::string(kDevelopmentKeyNote) + "lspencrypt: a.lsp: Permission denied\n");
  EXPECT_FALSE(Exists(m_dir / "out.des"));
}

}  // namespace
