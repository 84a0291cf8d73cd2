// A file name can hold line feeds, carriage returns, terminal escapes and bidirectional
// controls; on the console every event stays one line and no control reaches the terminal.
#include "coder/LoaderSettings.h"
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// True when the text holds a control byte other than the line feed, or a bidirectional control.
bool HasRawControl(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
    // C1 controls U+0080..U+009F are C2 80..C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    // U+202A..U+202E are E2 80 AA..AE; U+2066..U+2069 are E2 81 A6..A9.
    if (c == 0xE2 && i + 2 < text.size()) {
      const unsigned char b = static_cast<unsigned char>(text[i + 1]);
      const unsigned char d = static_cast<unsigned char>(text[i + 2]);
      if ((b == 0x80 && d >= 0xAA && d <= 0xAE) || (b == 0x81 && d >= 0xA6 && d <= 0xA9)) return true;
    }
  }
  return false;
}

TEST(ConsoleNames, EveryEventIsOneLineWithItsControlsEscaped) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir / "src");
  struct Case {
    std::string name;
    std::string shown;
  } const cases[] = {
      {"a\nEncrypted file: forged.lsp", "a\\x0aEncrypted file: forged.lsp"},
      {"b\rc.lsp", "b\\x0dc.lsp"},
      {"\x1b[2J\x1b[31mred.lsp", "\\x1b[2J\\x1b[31mred.lsp"},
      {"tab\there\x7f.lsp", "tab\\x09here\\x7f.lsp"},
      {"c1\xc2\x9b.lsp", "c1\\x9b.lsp"},
      {"evil\xe2\x80\xae" "psl.lsp", "evil\\u202epsl.lsp"},
      {"iso\xe2\x81\xa6" "late\xe2\x81\xa9.lsp", "iso\\u2066late\\u2069.lsp"},
      {"caf\xc3\xa9 \xd0\xa7.lsp", "caf\xc3\xa9 \xd0\xa7.lsp"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    WriteFile(dir / ("src/" + c.name), c.name);
    expected.push_back("Encrypted file: " + (dir / ("src/" + c.shown)));
  }
  // A failure shows the name on both streams.
  ASSERT_EQ(::mkfifo((dir / "src/pipe\n[!] forged.lsp").c_str(), 0666), 0);
  expected.push_back("[!] Cannot open file for reading: " + (dir / "src/pipe\\x0a[!] forged.lsp"));
  AgeTree(dir / "src");

  ToolResult result = RunTool({"src", "out"}, dir.Path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_FALSE(HasRawControl(result.out));
  EXPECT_FALSE(HasRawControl(result.err));
  std::string summary;
  ASSERT_TRUE(StripClosingLine(result.out, &summary));
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 3 + expected.size());
  EXPECT_EQ(Sorted(std::vector<std::string>(lines.begin() + 3, lines.end())), Sorted(expected));
  EXPECT_EQ(summary, SummaryText(static_cast<int>(std::size(cases)), 0, 0, 0, 0, 1));
  EXPECT_EQ(result.err, std::string(kDevelopmentKeyNote) + "lspencrypt: " + (dir / "src/pipe\\x0a[!] forged.lsp") +
                            ": not a regular file\n");
  // The files themselves keep their names.
  for (const Case& c : cases) {
    std::string plain, reason;
    EXPECT_TRUE(DecryptFileBytes(ReadFile(dir / ("out/" + c.name)), DevelopmentSettings(), plain, reason)) << c.shown;
    EXPECT_EQ(plain, c.name);
  }
}

TEST(ConsoleNames, ArgumentErrorsAreEscapedToo) {
  ScopedTempDir dir;
  ToolResult result = RunTool({"no\nsuch\x1b[0m.lsp"}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Cannot find file: no\\x0asuch\\x1b[0m.lsp\n");
  std::filesystem::create_directory(dir / "src");
  WriteFile(dir / "in\nthe\x1bway", "x");
  result = RunTool({"src", "in\nthe\x1bway/below"}, dir.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Cannot make directory: in\\x0athe\\x1bway/below/\nlspencrypt: in\\x0athe\\x1bway/below: Not a directory\n");
}

}  // namespace
