/*
 * Drives WalkDirectory over forty equal files while the tree changes beneath it. The logger
 * doubles as the saboteur: the first line it receives makes it delete or shrink the other sources,
 * so the walk has already listed names whose files no longer match. The test then checks the log,
 * the decrypted outputs and the failure count against one another. The expected numbers depend on
 * which file was reported first, so that name is kept in the logger.
 */
#include "batch/DirectoryWalk.h"

#include "coder/LoaderSettings.h"
#include "log/CountingLogger.h"
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/RecordingLogger.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Changes the tree under the walk: at the first file it reports, every file named v* vanishes
// and every file named s* shrinks to two bytes, after the listing has started.
struct MeddlingLogger final : Logger {
  // Must be set before the walk starts, because the first Info call iterates over it.
  std::string directory;
  std::vector<std::string> lines;
  std::string first;
  void Info(const wxString& message) override {
    lines.push_back(message.utf8_string());
    // A non-empty name means the tree has already been changed, so the meddling happens once.
    if (!first.empty()) return;
    // The message ends in the file's path, so taking the filename of the whole line yields just
    // the name, such as "v3.lsp" from "Encrypted file: .../src/v3.lsp".
    first = std::filesystem::path(lines.back()).filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      const std::string name = entry.path().filename().string();
      if (name == first) continue;
      if (name[0] == 'v') std::filesystem::remove(entry.path());
      if (name[0] == 's') {
        WriteFile(entry.path().string(), "sh");
        // Keeps its old time, so the walk's time filter still takes it.
        SetAge(entry.path().string(), 3600);
      }
    }
  }
  void Error(const wxString& message) override { lines.push_back("[!] " + message.utf8_string()); }
  void Reason(const wxString&, const wxString&) override {}
  void Report(const Message& message, const wxString& path, const wxString& reason) override {
    ReportAsLines(*this, message, path, reason);
  }
  void GatherLines() override {}
  void FlushLines() override {}
};

TEST(Walk, FilesThatVanishOrShrinkAfterListingAreHandled) {
  ScopedTempDir dir;
  std::filesystem::create_directories(dir / "src");
  const std::string original = BinaryContent(5000);
  for (char kind : {'v', 's'})
    for (int i = 0; i < 20; ++i) WriteFile(dir / ("src/" + std::string(1, kind) + std::to_string(i) + ".lsp"), original);
  // Ages the sources before the run's start time is taken below, so that the time filter accepts
  // them.
  AgeTree(dir / "src");

  BatchOptions options;
  options.encryptExtensions = {wxT("lsp")};
  MeddlingLogger logger;
  logger.directory = dir / "src";
  const LoaderSettings settings = DevelopmentSettings();
  CSystemDrawSource draws;
  RunContext run(options, settings, draws);
  run.started = CurrentFileTime();
  CCountingLogger counted(logger);
  COrderedWork work(counted, 1);
  Walk walk{run, work, false, FileIdentity(), {}, {}};
  WalkLevel level;
  auto source = std::make_shared<CDirectory>();
  ASSERT_TRUE(source->Open(dir / "src").Ok());
  level.source = source;
  level.sourcePath = wxString::FromUTF8((dir / "src/").c_str());
  level.destination = std::make_shared<COutputDirectory>(dir / "out");
  level.destinationPath = wxString::FromUTF8((dir / "out/").c_str());
  WalkDirectory(walk, level);

  ASSERT_FALSE(logger.first.empty());
  // A file that vanished is reported, never dropped without a word.
  std::size_t vanished = 0;
  for (const std::string& line : logger.lines) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    if (line.rfind("[!] Cannot open file for reading: " + (dir / "src/v"), 0) == 0) {
      ++vanished;
    } else {
      EXPECT_EQ(line.rfind("Encrypted file: ", 0), 0u) << line;
    }
  }
  // The first reported file is spared: if it is a v file, 19 of the 20 vanish, otherwise all 20
  // do.
  EXPECT_EQ(vanished, logger.first[0] == 'v' ? 19u : 20u);
  for (const auto& entry : std::filesystem::directory_iterator(dir / "out")) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::string plain, reason;
    ASSERT_TRUE(DecryptFileBytes(ReadFile(entry.path().string()), DevelopmentSettings(), plain, reason)) << reason;
    if (name == logger.first) {
      EXPECT_TRUE(plain == original);
    } else {
      // An output with a v name other than the first would mean a vanished source still produced a
      // file.
      EXPECT_EQ(name[0], 's');
      EXPECT_EQ(plain, "sh");
    }
  }
  // One line per source, whether encrypted or failed: with a v file first, 21 successes and 19
  // errors.
  EXPECT_EQ(logger.lines.size(), 40u);
  EXPECT_EQ(counted.Counts().failed, static_cast<long>(vanished));
}

}  // namespace
