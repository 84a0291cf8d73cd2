// Trees that change under a run: sources cut short while read, files swapped for FIFOs, and two
// runs writing into one destination at once.
#include "coder/LoaderSettings.h"
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/Process.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Writes 8 bytes at 1 MiB into the file and puts its modification time back, as a tool that
// patches files in place and keeps their times may: size and time then tell nothing.
void ChangeInPlaceKeepingTheTime(const std::string& path) {
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fseek(file, 1024 * 1024, SEEK_SET), 0);
  ASSERT_EQ(std::fwrite("CHANGED!", 1, 8, file), 8u);
  ASSERT_EQ(std::fclose(file), 0);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A file cut short, or changed in place with its time put back, while it is read must never be
// reported as written, and an existing destination stays as it was.
TEST(ChangingTree, ASourceChangedWhileReadIsNotWritten) {
  ScopedTempDir dir;
  struct Case {
    std::vector<std::string> arguments;
    std::string source;
    std::string destination;
    std::string line;
    bool inPlace;  // false: cut short
  } const cases[] = {
      {{"-O", "big.lsp", "out/big.des"}, "big.lsp", "out/big.des", "[!] Could not encrypt file: big.lsp", false},
      {{"-O", "-Cdat", "src", "out"}, "src/big.dat", "out/big.dat", "[!] Cannot copy file: " + (dir / "src/big.dat"),
       false},
      {{"-O", "big.lsp", "out/big.des"}, "big.lsp", "out/big.des", "[!] Could not encrypt file: big.lsp", true},
      {{"-O", "-Cdat", "src", "out"}, "src/big.dat", "out/big.dat", "[!] Cannot copy file: " + (dir / "src/big.dat"),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + (c.inPlace ? " (in place)" : " (cut short)"));
    std::filesystem::remove_all(dir / "src");
    std::filesystem::remove_all(dir / "out");
    std::filesystem::remove(dir / "big.lsp");
    std::filesystem::create_directories(dir / "src");
    std::filesystem::create_directories(dir / "out");
    WriteFile(dir / c.destination, "old destination");
    // Sparse: costs no disk, and takes a while to read.
    WriteFile(dir / c.source, "");
    // In place, the run reads the whole file after the change: smaller, so that a sanitizer
    // build gets through it too.
    std::filesystem::resize_file(dir / c.source, (c.inPlace ? 512LL : 2048LL) * 1024 * 1024);
    AgeTree(dir / "src");
    SetAge(dir / c.source, 3600);
    const pid_t child = StartTool(c.arguments, dir.Path(), dir / "stdout", dir / "stderr");
    int status = 0;
    ASSERT_TRUE(WaitUntilWritingInto(child, dir / "out", status)) << "the run ended first";
    if (c.inPlace) {
      ChangeInPlaceKeepingTheTime(dir / c.source);
    } else {
      std::filesystem::resize_file(dir / c.source, 50LL * 1024 * 1024);
    }
    ASSERT_TRUE(WaitForChild(child, status, 300));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::string out = ReadFile(dir / "stdout");
    ASSERT_TRUE(StripClosingLine(out)) << out;
    EXPECT_EQ(Lines(out).back(), c.line);
    EXPECT_NE(ReadFile(dir / "stderr").find(": file changed while it was read\n"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / c.destination), "old destination");
    EXPECT_EQ(DirectoryEntries(dir / "out").size(), 1u);
  }
}

// A racer swaps a listed file for a FIFO and back while runs go on: no run may block on it.
TEST(ChangingTree, AFileSwappedForAFifoNeverBlocksTheRun) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir / "src");
  WriteFile(dir / "src/x.lsp", "(x)");
  AgeTree(dir / "src");
  std::atomic<bool> racing{true};
  std::thread racer([&] {
    // Hidden names, which the walk passes over, are the racer's workshop.
    const std::string fifo = dir / "src/.fifo";
    const std::string plain = dir / "src/.plain";
    const std::string target = dir / "src/x.lsp";
    for (unsigned round = 0; racing; ++round) {
      if (round % 2 == 0) {
        ::mkfifo(fifo.c_str(), 0666);
        SetAge(fifo, 3600);
        std::rename(fifo.c_str(), target.c_str());
      } else {
        WriteFile(plain, "(x)");
        SetAge(plain, 3600);
        std::rename(plain.c_str(), target.c_str());
      }
    }
  });
  for (int attempt = 0; attempt < 40 && !HasFailure(); ++attempt) {
    RunSetup setup;
    setup.timeoutSeconds = 10;
    const ToolResult result = RunInDirectory(dir.Path(), {"-O", "src", "out"}, setup);
    EXPECT_NE(result.exitCode, -1) << "the run blocked on attempt " << attempt;
  }
  racing = false;
  racer.join();
}

// Two runs into one destination, without -O: every file is written by exactly one of them, and
// the other one says that it found the file there.
TEST(ChangingTree, TwoRunsAtOnceNeverReplaceEachOthersFiles) {
  ScopedTempDir dir;
  std::vector<std::string> names;
  for (int d = 0; d < 20; ++d) {
    for (int f = 0; f < 15; ++f) {
      const std::string name = "d" + std::to_string(d) + "/deeper/f" + std::to_string(f) + ".lsp";
      std::filesystem::create_directories(std::filesystem::path(dir / ("src/" + name)).parent_path());
      WriteFile(dir / ("src/" + name), name);
      names.push_back(name);
    }
  }
  AgeTree(dir / "src");
  ToolResult results[2];
  std::thread first([&] { results[0] = RunTool({"-R", "src", "out"}, dir.Path()); });
  std::thread second([&] { results[1] = RunTool({"-R", "src", "out"}, dir.Path()); });
  first.join();
  second.join();
  std::map<std::string, int> encrypted;
  std::map<std::string, int> found;
  for (ToolResult& result : results) {
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    ASSERT_TRUE(StripClosingLine(result.out));
    const std::vector<std::string> lines = Lines(result.out);
    for (std::size_t i = 3; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.rfind("Encrypted file: " + (dir / "src/"), 0) == 0) {
        ++encrypted[line.substr(std::string("Encrypted file: ").size() + (dir / "src/").size())];
      } else if (line.rfind("[!] File already exists and will not be processed: " + (dir / "out/"), 0) == 0) {
        ++found[line.substr(std::string("[!] File already exists and will not be processed: ").size() +
                            (dir / "out/").size())];
      } else {
        ADD_FAILURE() << line;
      }
    }
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(encrypted[name], 1);
    EXPECT_EQ(found[name], 1);
    std::string plain, reason;
    EXPECT_TRUE(DecryptFileBytes(ReadFile(dir / ("out/" + name)), DevelopmentSettings(), plain, reason)) << reason;
    EXPECT_EQ(plain, name);
  }
}

}  // namespace
