// NamesFoldCase on the file system the tests run on, which tells names apart by case (FAT, which
// does not, is in tests/e2e/FatDestinationTest.cpp). The answer must come without a trace.
#include "platform/NameCase.h"

#include "support/Files.h"
#include "support/Output.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(NamesFoldCase, ARunAsksThroughAProbeFileThatItRemoves) {
  ScopedTempDir dir;
  WriteFile(dir / "kept.lsp", "kept");
  for (const char* root : {"", "made/here"}) {
    SCOPED_TRACE(root);
    COutputDirectory directory(dir / root);
    EXPECT_FALSE(NamesFoldCase(directory, false));
    // The missing root is made, as the first output would make it; the probe is gone.
    EXPECT_TRUE(std::filesystem::is_directory(dir / root));
    EXPECT_EQ(FilesBelow(dir.Path()), std::vector<std::string>{"kept.lsp"});
  }
}

TEST(NamesFoldCase, ADryRunAsksWithoutWriting) {
  ScopedTempDir dir;
  std::filesystem::create_directories(dir / "one");
  WriteFile(dir / "one/name.lsp", "");
  std::filesystem::create_directories(dir / "pair");
  WriteFile(dir / "pair/a.lsp", "");
  WriteFile(dir / "pair/A.LSP", "");
  // Missing: the level above it is asked, where it would be made.
  for (const char* root : {"one", "pair", "missing/below"}) {
    SCOPED_TRACE(root);
    const auto before = FilesBelow(dir.Path());
    COutputDirectory directory(dir / root);
    EXPECT_FALSE(NamesFoldCase(directory, true));
    EXPECT_EQ(FilesBelow(dir.Path()), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  }
}

}  // namespace
