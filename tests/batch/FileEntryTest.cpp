#include "batch/FileEntry.h"

#include "coder/LoaderSettings.h"
#include "support/FakeDisk.h"
#include "support/Files.h"
#include "support/RecordingLogger.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(CheckOverwrite, ReportsAnExistingFileAndNeverReplacesWhatIsNoOutput) {
  ScopedTempDir dir;
  WriteFile(dir / "exists.lsp", "x");
  WriteFile(dir / "output.lsp", EncryptedFileBytes("earlier output"));
  WriteFile(dir / "junk.lsp", std::string("Veltrona ENCRYPTED LISP file\r\n\x1a", 31) + std::string(40, 'j'));
  WriteFile(dir / "written.lsp", "written by this run");
  std::filesystem::create_directory(dir / "folder.lsp");
  ASSERT_EQ(::mkfifo((dir / "fifo.lsp").c_str(), 0666), 0);
  ASSERT_EQ(::symlink("exists.lsp", (dir / "link.lsp").c_str()), 0);
  const Result<FileStatus> look = LookAtPath((dir / "written.lsp").c_str());
  ASSERT_TRUE(look.Ok());
  const FileStatus written = *look;
  const std::string willOverwrite = "[!] File already exists and wil be overwritten: ";
  struct Case {
    std::string name;
    bool overwrite;
    bool insideSource;
    bool expected;
    std::string line;  // the message before the path; empty for none
  } const cases[] = {
      {"new.lsp", false, false, true, ""},
      {"folder.lsp", false, false, true, ""},
      {"exists.lsp", true, false, true, willOverwrite},
      {"exists.lsp", false, false, false, "[!] File already exists and will not be processed: "},
      // A link is replaced itself, never written through.
      {"link.lsp", true, true, true, willOverwrite},
      {"fifo.lsp", false, false, false, "[!] File already exists and will not be processed: "},
      {"fifo.lsp", true, false, false, "[!] Destination is not a regular file and will not be replaced: "},
      {"written.lsp", false, false, false, "[!] Destination was already written by this run and will not be replaced: "},
      {"written.lsp", true, false, false, "[!] Destination was already written by this run and will not be replaced: "},
      // Inside the source tree a plain file may be a source; an earlier output is an encrypted
      // file, the signature and a valid header, not the signature alone.
      {"exists.lsp", true, true, false, "[!] File is not an encrypted file and will not be replaced: "},
      {"junk.lsp", true, true, false, "[!] File is not an encrypted file and will not be replaced: "},
      {"output.lsp", true, true, true, willOverwrite},
  };
  const LoaderSettings settings = DevelopmentSettings();
  CSystemDrawSource draws;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.overwrite ? " -O" : "") + (c.insideSource ? " inside" : ""));
    BatchOptions options;
    options.overwrite = c.overwrite;
    CRunOutputs outputs;
    outputs.Add(wxString::FromUTF8((dir / "written.lsp").c_str()), written.identity);
    RunContext run(options, settings, draws);
    run.outputs = &outputs;
    run.destinationInsideSource = c.insideSource;
    RecordingLogger log;
    const std::string path = dir / c.name;
    const Destination destination =
        LookAtDestination(SystemDisk(), std::make_shared<COutputDirectory>(dir.Path(), false), c.name,
                          wxString::FromUTF8(path.c_str()));
    EXPECT_EQ(CheckOverwrite(run, destination, true, log), c.expected);
    EXPECT_EQ(log.lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line + path});
  }
}

// What no real file system shows on demand: a destination that changes between the look and the
// read, or cannot be read, and the single file's destination that may be another source.
TEST(CheckOverwrite, NeverReplacesWhatCannotBeShownToBeAnEarlierOutput) {
  const std::string output = EncryptedFileBytes("earlier output");
  const std::string plain = "(princ)";
  const std::string notAnOutput = "[!] File is not an encrypted file and will not be replaced: ";
  const std::string willOverwrite = "[!] File already exists and wil be overwritten: ";
  struct Case {
    const char* what;
    bool singleFile;  // otherwise a directory run whose destination lies inside its source
    std::string bytes;
    std::function<void(CFakeDisk&)> change;
    std::string line;
  } const cases[] = {
      {"an earlier output", false, output, nullptr, willOverwrite},
      {"a plain file", false, plain, nullptr, notAnOutput},
      {"cannot be read", false, output, [](CFakeDisk& disk) { disk.At("/tree/out/a.lsp").readError = EIO; },
       notAnOutput},
      {"became plain after the look", false, output,
       [&plain](CFakeDisk& disk) { disk.At("/tree/out/a.lsp").readInstead = &plain; }, notAnOutput},
      {"became a FIFO after the look", false, output,
       [](CFakeDisk& disk) { disk.At("/tree/out/a.lsp").status.isRegular = false; }, notAnOutput},
      // `lspencrypt -O a.lsp b.lsp`: b.lsp may be a source in its own right; an empty one holds
      // nothing to lose.
      {"a single file's plain destination", true, plain, nullptr, notAnOutput},
      {"a single file's empty destination", true, "", nullptr, willOverwrite},
      {"a single file's earlier output", true, output, nullptr, willOverwrite},
  };
  const LoaderSettings settings = DevelopmentSettings();
  CSystemDrawSource draws;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFakeDisk disk;
    disk.AddFile("/tree/out/a.lsp", c.bytes);
    // The look is taken first; what changes after it only the read sees.
    const Destination destination = LookAtDestination(
        disk, std::make_shared<COutputDirectory>("/tree/out", false), "a.lsp", wxT("/tree/out/a.lsp"));
    if (c.change) {
      c.change(disk);
      if (!disk.At("/tree/out/a.lsp").status.isRegular) disk.At("/tree/out/a.lsp").readError = ENXIO;
    }
    BatchOptions options;
    options.overwrite = true;
    options.encryptExtensions = {wxT("lsp")};
    if (c.singleFile) options.source = wxFileName(wxT("/tree/src/a.lsp"));
    CRunOutputs outputs;
    RunContext run(options, settings, draws);
    run.disk = &disk;
    run.outputs = &outputs;
    run.destinationInsideSource = !c.singleFile;
    RecordingLogger log;
    EXPECT_EQ(CheckOverwrite(run, destination, true, log), c.line == willOverwrite);
    EXPECT_EQ(log.lines, std::vector<std::string>{c.line + "/tree/out/a.lsp"});
  }
}

}  // namespace
