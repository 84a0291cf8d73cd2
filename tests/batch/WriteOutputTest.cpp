#include "batch/WriteOutput.h"

#include "coder/LoaderSettings.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RecordingLogger.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Opens the file at `path` as a run opens a source.
int OpenAt(const std::string& path, SourceFile& source) {
  CDirectory working;
  working.OpenWorking();
  source.path = wxString::FromUTF8(path.c_str());
  return OpenSource(working, path, nullptr, false, source).Error();
}

struct WriteOutputTest : testing::Test {
  void SetUp() override {
    WriteFile(dir / "a.lsp", "(a)");
    settings = DevelopmentSettings();
  }
  ScopedTempDir dir;
  LoaderSettings settings;
  CSystemDrawSource draws;
};

// Whatever the options, something that appears after the look is never replaced, and is no
// file of this run's: also not where the destination was taken by its name.
TEST_F(WriteOutputTest, ADestinationThatAppearsAfterTheLookIsLeftAlone) {
  for (int variant = 0; variant < 8; ++variant) {
    const bool encrypt = (variant & 1) != 0;
    const bool overwrite = (variant & 2) != 0;
    const bool namesFold = (variant & 4) != 0;
    SCOPED_TRACE(std::string(encrypt ? "encrypt" : "copy") + (overwrite ? " -O" : "") +
                 (namesFold ? ", names fold" : ""));
    const std::string destination = dir / "out.lsp";
    ::unlink(destination.c_str());
    BatchOptions options;
    options.overwrite = overwrite;
    CRunOutputs outputs(wxString::FromUTF8((dir.Path() + "/").c_str()), [namesFold] { return namesFold; });
    RunContext run(options, settings, draws);
    run.outputs = &outputs;
    SourceFile source;
    ASSERT_EQ(OpenAt(dir / "a.lsp", source), 0);
    const Destination looked = LookAtDestination(SystemDisk(), std::make_shared<COutputDirectory>(dir.Path(), false), "out.lsp",
                                                 wxString::FromUTF8(destination.c_str()));
    ASSERT_TRUE(looked.named && looked.look.Ok() && !looked.present);
    WriteFile(destination, "theirs");
    RecordingLogger log;
    WriteOutput(run, log, source, looked, encrypt);
    EXPECT_EQ(log.lines, std::vector<std::string>{"[!] File already exists and will not be processed: " + destination});
    EXPECT_EQ(ReadFile(destination), "theirs");
    EXPECT_EQ(FilesBelow(dir.Path()), (std::vector<std::string>{"a.lsp", "out.lsp"}));
  }
}

// Where names fold, "A.lsp" and "a.lsp" are one destination: the first source to take it keeps
// it, even where the file system would show no file under the second spelling. One that could
// not be written gives it back.
TEST_F(WriteOutputTest, ASecondSourceWhoseNameFoldsToATakenOneIsRefused) {
  WriteFile(dir / "A.lsp", "(upper)");
  struct Case {
    bool firstBlocked;  // a directory where the first output belongs
    std::vector<std::string> secondLines;
    std::vector<std::string> files;
  } const cases[] = {
      {false,
       {"[!] Destination was already written by this run and will not be replaced: " + (dir / "out/a.lsp")},
       {"A.lsp", "a.lsp", "out/A.lsp"}},
      {true, {"Encrypted file: " + (dir / "a.lsp")}, {"A.lsp", "a.lsp", "out/a.lsp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstBlocked ? "first blocked" : "first written");
    std::filesystem::remove_all(dir / "out");
    if (c.firstBlocked) std::filesystem::create_directories(dir / "out/A.lsp");
    BatchOptions options;
    auto root = std::make_shared<COutputDirectory>(dir / "out");
    CRunOutputs outputs(wxString::FromUTF8((dir / "out/").c_str()), [] { return true; });
    RunContext run(options, settings, draws);
    run.outputs = &outputs;
    RecordingLogger log;
    for (const std::string name : {"A.lsp", "a.lsp"}) {
      log.lines.clear();
      SourceFile source;
      ASSERT_EQ(OpenAt(dir / name, source), 0);
      WriteOutput(run, log, source, LookAtDestination(SystemDisk(), root, name, wxString::FromUTF8((dir / "out/" + name).c_str())),
                  true);
    }
    EXPECT_EQ(log.lines, c.secondLines);
    EXPECT_EQ(FilesBelow(dir.Path()), c.files);
  }
}

// A link put where a destination directory belongs after the walk looked at it.
TEST_F(WriteOutputTest, ALinkSwappedInForADestinationDirectoryIsNotFollowed) {
  std::filesystem::create_directories(dir / "out");
  std::filesystem::create_directories(dir / "outside");
  auto root = std::make_shared<COutputDirectory>(dir / "out");
  auto sub = std::make_shared<COutputDirectory>(root, "sub");
  const Result<bool> exists = sub->Look();
  ASSERT_TRUE(exists.Ok());
  ASSERT_FALSE(*exists);
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (dir / "out/sub").c_str()), 0);
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "dry run" : "run");
    BatchOptions options;
    options.dryRun = dryRun;
    CRunOutputs outputs;
    RunContext run(options, settings, draws);
    run.outputs = &outputs;
    SourceFile source;
    ASSERT_EQ(OpenAt(dir / "a.lsp", source), 0);
    RecordingLogger log;
    WriteOutput(run, log, source, LookAtDestination(SystemDisk(), sub, "a.lsp", wxString::FromUTF8((dir / "out/sub/a.lsp").c_str())),
                true);
    // A dry run cannot see what a real run meets only when it makes the directory.
    if (!dryRun) {
      EXPECT_EQ(log.lines, std::vector<std::string>{"[!] Could not encrypt file: " + (dir / "a.lsp")});
      // The destination side failed: the reason names the destination, not the readable source.
      EXPECT_EQ(log.reasons,
                std::vector<std::string>{"lspencrypt: " + (dir / "out/sub/a.lsp") + ": is a symbolic link"});
    }
  }
  EXPECT_EQ(FilesBelow(dir / "outside"), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "out/sub"));
}

}  // namespace
