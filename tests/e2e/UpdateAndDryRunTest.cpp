// -U writes only what changed since the last -U run; -N says what a run would do and does none
// of it.
#include "coder/LoaderSettings.h"
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

class UpdateAndDryRunTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir / "src/sub");
    WriteFile(Src("a.lsp"), "(a)");
    WriteFile(Src("b.lsp"), "(b)");
    WriteFile(Src("c.dcl"), "dialog c");
    WriteFile(Src("sub/d.lsp"), "(d)");
    AgeTree(m_dir / "src");
  }

  // Runs in the temporary directory; returns the lines between the directory lines and the
  // summary, which is kept in m_summary.
  std::vector<std::string> Run(const std::vector<std::string>& arguments, int expectedExit = 0,
                               const RunSetup& setup = RunSetup()) {
    const ToolResult result = RunToClosingLine(m_dir.Path(), arguments, expectedExit, &m_summary, setup);
    const std::vector<std::string> lines = Lines(result.out);
    const bool directoryRun = !lines.empty() && lines[0].rfind("Source directory: ", 0) == 0;
    return directoryRun ? std::vector<std::string>(lines.begin() + 3, lines.end()) : lines;
  }

  std::string Src(const std::string& relative) { return m_dir / ("src/" + relative); }
  std::string Out(const std::string& relative) { return m_dir / ("out/" + relative); }

  // Every file below the directory with its contents and modification time.
  std::map<std::string, std::pair<std::string, std::int64_t>> Snapshot(const std::string& root) {
    std::map<std::string, std::pair<std::string, std::int64_t>> files;
    for (const std::string& name : FilesBelow(root)) {
      struct stat info;
      ::stat((root + "/" + name).c_str(), &info);
      files[name] = {ReadFile(root + "/" + name), info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
    }
    return files;
  }

  ScopedTempDir m_dir;
  std::string m_summary;
};

TEST_F(UpdateAndDryRunTest, UpdateWritesOnlyWhatChanged) {
  const std::vector<std::string> update = {"-R", "-U", "-Cdcl", "src", "out"};
  EXPECT_EQ(Run(update).size(), 4u);
  EXPECT_EQ(m_summary, SummaryText(3, 1, 0, 0, 0, 0));
  // Nothing changed: nothing written, nothing printed, everything counted as unchanged.
  const auto before = Snapshot(m_dir / "out");
  EXPECT_EQ(Run(update), std::vector<std::string>{});
  EXPECT_EQ(m_summary, SummaryText(0, 0, 4, 0, 0, 0));
  EXPECT_EQ(Snapshot(m_dir / "out"), before);

  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::string> lines;
  } const cases[] = {
      {"a source changed", [&] { WriteFile(Src("a.lsp"), "(A)"); SetAge(Src("a.lsp"), 60); },
       {"Encrypted file: " + Src("a.lsp")}},
      {"a source rewritten with another size at the same time",
       [&] {
         struct stat info;
         ::stat(Src("b.lsp").c_str(), &info);
         WriteFile(Src("b.lsp"), "(b 2)");
         const struct timespec times[2] = {info.st_mtim, info.st_mtim};
         ::utimensat(AT_FDCWD, Src("b.lsp").c_str(), times, 0);
       },
       {"Encrypted file: " + Src("b.lsp")}},
      {"a copy's source changed", [&] { WriteFile(Src("c.dcl"), "dialog C"); SetAge(Src("c.dcl"), 60); },
       {"Copied file: " + Src("c.dcl")}},
      {"a destination deleted", [&] { std::filesystem::remove(Out("sub/d.lsp")); }, {"Encrypted file: " + Src("sub/d.lsp")}},
      {"a destination damaged", [&] { WriteFile(Out("a.lsp"), "garbage"); }, {"Encrypted file: " + Src("a.lsp")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_EQ(Run(update), c.lines);
    EXPECT_EQ(m_summary, SummaryText(c.lines[0][0] == 'E' ? 1 : 0, c.lines[0][0] == 'C' ? 1 : 0, 3, 0, 0, 0));
    // And the next run finds everything up to date again.
    EXPECT_EQ(Run(update), std::vector<std::string>{});
  }
  std::string plain, reason;
  ASSERT_TRUE(DecryptFileBytes(ReadFile(Out("b.lsp")), DevelopmentSettings(), plain, reason));
  EXPECT_EQ(plain, "(b 2)");
  // With -O, a changed file gets -O's line; unchanged ones are still left alone.
  WriteFile(Src("a.lsp"), "(a 3)");
  SetAge(Src("a.lsp"), 30);
  EXPECT_EQ(Run({"-R", "-U", "-O", "-Cdcl", "src", "out"}),
            (std::vector<std::string>{"[!] File already exists and wil be overwritten: " + Out("a.lsp"),
                                      "Encrypted file: " + Src("a.lsp")}));
}

// Outputs made with another key or other tables are no use to the loader: -U writes them again.
TEST_F(UpdateAndDryRunTest, UpdateRewritesOutputsMadeWithOtherSettings) {
  WriteFile(Src("empty.lsp"), "");
  AgeTree(m_dir / "src");
  const std::vector<std::string> update = {"-R", "-U", "-Cdcl", "src", "out"};
  EXPECT_EQ(Run(update).size(), 5u);
  RunSetup otherKey;
  otherKey.environment = {{"LSPENCRYPT_KEY", std::string(80, '7')}};
  RunSetup otherTables;
  otherTables.environment = {{"LSPENCRYPT_SBOX", "z"}};
  // The empty source's output has no body to tell its key by.
  const std::vector<std::string> rewritten = {"Encrypted file: " + Src("a.lsp"), "Encrypted file: " + Src("b.lsp"),
                                              "Encrypted file: " + Src("sub/d.lsp")};
  for (const RunSetup* setup : {&otherKey, &otherTables}) {
    EXPECT_EQ(Run(update, 0, *setup), rewritten);
    EXPECT_EQ(m_summary, SummaryText(3, 0, 2, 0, 0, 0));
    EXPECT_EQ(Run(update, 0, *setup), std::vector<std::string>{});
  }
  LoaderSettings zTables;
  std::string error;
  ASSERT_TRUE(ReadLoaderSettings(nullptr, "z", zTables, error)) << error;
  std::string plain, reason;
  ASSERT_TRUE(DecryptFileBytes(ReadFile(Out("sub/d.lsp")), zTables, plain, reason)) << reason;
  EXPECT_EQ(plain, "(d)");
  // A single file too.
  EXPECT_EQ(Run({"-U", "src/a.lsp", "single.des"}), std::vector<std::string>{"Encrypted file: src/a.lsp"});
  EXPECT_EQ(Run({"-U", "src/a.lsp", "single.des"}, 0, otherKey), std::vector<std::string>{"Encrypted file: src/a.lsp"});
  EXPECT_EQ(Run({"-U", "src/a.lsp", "single.des"}, 0, otherKey), std::vector<std::string>{});
}

TEST_F(UpdateAndDryRunTest, UpdateRecognisesCopiedEncryptedSourcesAndWorksOnSingleFiles) {
  // An encrypted source is copied, so its destination has the source's own size.
  ASSERT_EQ(Run({"src/a.lsp", "src/pre.lsp"}).size(), 1u);
  SetAge(Src("pre.lsp"), 3600);
  const std::vector<std::string> update = {"-U", "src", "out"};
  const std::string notEntered = "Subdirectory not processed without -R: " + Src("sub");
  EXPECT_EQ(Run(update).size(), 5u);
  EXPECT_EQ(Run(update), std::vector<std::string>{notEntered});
  // c.dcl is on neither list.
  EXPECT_EQ(m_summary, SummaryText(0, 0, 3, 0, 1, 0));

  // A plain copy of a plain source, same time and size, is not what encryption gives.
  std::filesystem::copy_file(Src("b.lsp"), Out("b.lsp"), std::filesystem::copy_options::overwrite_existing);
  struct stat info;
  ::stat(Src("b.lsp").c_str(), &info);
  const struct timespec times[2] = {info.st_mtim, info.st_mtim};
  ::utimensat(AT_FDCWD, Out("b.lsp").c_str(), times, 0);
  EXPECT_EQ(Run(update), (std::vector<std::string>{"Encrypted file: " + Src("b.lsp"), notEntered}));

  // A single file: an up-to-date destination is no error and no work.
  EXPECT_EQ(Run({"-U", "src/a.lsp", "single.des"}), std::vector<std::string>{"Encrypted file: src/a.lsp"});
  EXPECT_EQ(Run({"-U", "src/a.lsp", "single.des"}), std::vector<std::string>{});
  EXPECT_EQ(m_summary, SummaryText(0, 0, 1, 0, 0, 0));
  WriteFile(Src("a.lsp"), "(a 2)");
  SetAge(Src("a.lsp"), 10);
  EXPECT_EQ(Run({"-U", "src/a.lsp", "single.des"}), std::vector<std::string>{"Encrypted file: src/a.lsp"});
}

// A fresh checkout gives every source a new time and the same bytes: -U compares contents, writes
// nothing, and gives the outputs the sources' times, so the next run goes by time alone. What
// differs is written; -N decides the same and changes no time.
TEST_F(UpdateAndDryRunTest, UpdateDecidesByContentWhenTheTimesDiffer) {
  WriteFile(Src("empty.lsp"), "");
  AgeTree(m_dir / "src");
  for (const char* keys : {"-U", "-UD"}) {
    SCOPED_TRACE(keys);
    std::filesystem::remove_all(m_dir / "out");
    const std::vector<std::string> update = {"-R", keys, "-Cdcl", "src", "out"};
    EXPECT_EQ(Run(update).size(), 5u);
    const auto written = Snapshot(m_dir / "out");
    // Touched: a new time, the same bytes.
    for (const char* name : {"a.lsp", "b.lsp", "c.dcl", "empty.lsp", "sub/d.lsp"}) SetAge(Src(name), 30);
    const auto touched = Snapshot(m_dir / "src");
    EXPECT_EQ(Run({"-N", "-R", keys, "-Cdcl", "src", "out"}), std::vector<std::string>{"Dry run: nothing was written."});
    EXPECT_EQ(Snapshot(m_dir / "out"), written);
    EXPECT_EQ(Run(update), std::vector<std::string>{});
    EXPECT_EQ(m_summary, SummaryText(0, 0, 5, 0, 0, 0));
    const auto after = Snapshot(m_dir / "out");
    for (const auto& [name, file] : after) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(file.first == written.at(name).first) << "rewritten";
      EXPECT_EQ(file.second, touched.at(name).second) << "the output did not take the source's time";
    }
    // By time now: a damaged body that a run going by time cannot see stays until the next touch.
    EXPECT_EQ(Run(update), std::vector<std::string>{});
    // A changed source, an output of another key, a damaged output: written again.
    WriteFile(Src("b.lsp"), std::string("(b ") + keys + ")");
    SetAge(Src("b.lsp"), 20);
    SetAge(Src("a.lsp"), 20);
    SetAge(Src("c.dcl"), 20);
    WriteFile(Out("c.dcl"), std::string("dialog ") + keys);
    RunSetup otherKey;
    otherKey.environment = {{"LSPENCRYPT_KEY", std::string(80, '7')}};
    RunToClosingLine(m_dir.Path(), {"-U", "src/sub/d.lsp", "out/sub/d.lsp"}, 0, nullptr, otherKey);
    SetAge(Src("sub/d.lsp"), 20);
    EXPECT_EQ(Sorted(Run(update)), Sorted({"Encrypted file: " + Src("b.lsp"), "Copied file: " + Src("c.dcl"),
                                           "Encrypted file: " + Src("sub/d.lsp")}));
    EXPECT_EQ(m_summary, SummaryText(2, 1, 2, 0, 0, 0));
  }
}

// Times are compared at 100 ns, the unit Windows keeps: a destination within the same 100 ns is
// up to date by time (even when its body is damaged past the first block, which only a content
// check would see), one just outside it has its contents compared.
TEST_F(UpdateAndDryRunTest, UpdateComparesTimesAtOneHundredNanoseconds) {
  WriteFile(Src("long.lsp"), std::string(1000, ';') + "(princ)");
  AgeTree(m_dir / "src");
  const std::vector<std::string> update = {"-U", "src", "out"};
  Run(update);
  struct stat info;
  ASSERT_EQ(::stat(Src("long.lsp").c_str(), &info), 0);
  struct Case {
    long nanoseconds;  // of the source's time
    long destinationNanoseconds;
    std::vector<std::string> lines;
  } const cases[] = {
      {123456789, 123456700, {}},
      {123456700, 123456799, {}},
      {123456789, 123456699, {"Encrypted file: " + Src("long.lsp")}},
  };
  std::string damaged = ReadFile(Out("long.lsp"));
  damaged[900] = static_cast<char>(damaged[900] ^ 0x55);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destinationNanoseconds);
    const std::string& output = damaged;
    WriteFile(Out("long.lsp"), output);
    struct timespec source[2] = {info.st_mtim, info.st_mtim};
    source[1].tv_nsec = c.nanoseconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, Src("long.lsp").c_str(), source, 0), 0);
    struct timespec destination[2] = {info.st_mtim, info.st_mtim};
    destination[1].tv_nsec = c.destinationNanoseconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, Out("long.lsp").c_str(), destination, 0), 0);
    std::vector<std::string> lines = Run(update);
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.rfind("Subdirectory", 0) == 0; }),
                lines.end());
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(UpdateAndDryRunTest, DryRunPrintsWhatARunWouldDoAndChangesNothing) {
  WriteFile(Src("pre.lsp"), EncryptedFileBytes("body"));
  std::filesystem::create_directories(m_dir / "out");
  WriteFile(Out("b.lsp"), "old");
  AgeTree(m_dir / "src");
  const auto source = Snapshot(m_dir / "src");
  const auto destination = Snapshot(m_dir / "out");
  const std::string notEntered = "Subdirectory not processed without -R: " + Src("sub");
  const std::string dryRunLine = "Dry run: nothing was written.";
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
    std::string summary;
  } const cases[] = {
      {{"-N", "-R", "-Cdcl", "src", "out"},
       {"Would encrypt file: " + Src("a.lsp"), "[!] File already exists and will not be processed: " + Out("b.lsp"),
        "Would copy file: " + Src("c.dcl"), "File already encrypted and will only be copied: " + Src("pre.lsp"),
        "Would copy file: " + Src("pre.lsp"), "Would encrypt file: " + Src("sub/d.lsp"), dryRunLine},
       SummaryText(2, 2, 0, 1, 0, 0)},
      {{"-N", "-O", "src", "out"},
       {"Would encrypt file: " + Src("a.lsp"), "[!] File already exists and wil be overwritten: " + Out("b.lsp"),
        "Would encrypt file: " + Src("b.lsp"), "File already encrypted and will only be copied: " + Src("pre.lsp"),
        "Would copy file: " + Src("pre.lsp"), notEntered, dryRunLine},
       SummaryText(2, 1, 0, 0, 1, 0)},
      {{"-N", "-U", "src", "out"},
       {"Would encrypt file: " + Src("a.lsp"), "Would encrypt file: " + Src("b.lsp"),
        "File already encrypted and will only be copied: " + Src("pre.lsp"), "Would copy file: " + Src("pre.lsp"),
        notEntered, dryRunLine},
       SummaryText(2, 1, 0, 0, 1, 0)},
      {{"-N", "src", "new"}, {"Would encrypt file: " + Src("a.lsp"), "Would encrypt file: " + Src("b.lsp"),
        "File already encrypted and will only be copied: " + Src("pre.lsp"), "Would copy file: " + Src("pre.lsp"),
        notEntered, dryRunLine},
       SummaryText(2, 1, 0, 0, 1, 0)},
      {{"-N", "src/a.lsp"}, {"Would encrypt file: src/a.lsp", dryRunLine}, SummaryText(1, 0, 0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    EXPECT_EQ(Sorted(Run(c.arguments)), Sorted(c.lines));
    EXPECT_EQ(m_summary, c.summary);
    EXPECT_EQ(Snapshot(m_dir / "src"), source);
    EXPECT_EQ(Snapshot(m_dir / "out"), destination);
    EXPECT_FALSE(Exists(m_dir / "new"));
    EXPECT_FALSE(Exists(m_dir / "src/a.des"));
  }
  // What only writing could reveal cannot show, but what the checks find does, with its status.
  ::chmod(Src("a.lsp").c_str(), 0);
  RunSetup setup;
  setup.unprivileged = true;
  const ToolResult result = RunInDirectory(m_dir.Path(), {"-N", "src", "new"}, setup);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.out.find("[!] Cannot open file for reading: " + Src("a.lsp") + "\n"), std::string::npos);
}

}  // namespace
