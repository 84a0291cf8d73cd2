/*
 * Asks, on a fake disk with one source and at most one output, whether the output can be left as
 * it is. Sizes, modification times and the first bytes of both files decide, and a comparison of
 * the contents settles it when the times differ. A row makes its files, applies its change, looks
 * at both and then asks, in that order.
 */
#include "batch/UpToDate.h"

#include "coder/EncryptedBody.h"
#include "coder/LoaderSettings.h"
#include "platform/DrawSource.h"
#include "support/FakeDisk.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// What a run with `settings` writes for `plain`: a header, then the body under the gamma its
// per-file key gives (applying the gamma again takes it off).
std::string EncryptionOf(const LoaderSettings& settings, const std::string& plain) {
  // The body's gamma depends on this header, so the same bytes must go to Start and in front of
  // the result.
  const std::string header = EncryptedFileBytes("");
  CEncryptedBody body(settings);
  EXPECT_TRUE(body.Start(reinterpret_cast<const std::uint8_t*>(header.data()), header.size()));
  std::string encrypted = plain;
  body.Apply(reinterpret_cast<std::uint8_t*>(encrypted.data()), encrypted.size());
  return header + encrypted;
}

TEST(UpToDate, DecidesFromTheStatusAndTheStartsOfBothFiles) {
  const LoaderSettings settings = DevelopmentSettings();
  LoaderSettings otherKey = settings;
  // One flipped bit gives another key and leaves the output's size alone, so the difference shows
  // in the bytes and not in the status.
  otherKey.builtinKey[0] ^= 1;
  const std::string plain = "(princ \"up to date\")\n";
  const std::string encrypted = EncryptionOf(settings, plain);
  // Six bytes are read where the status still says 21. The disk is handed a pointer to this
  // string, so it has to outlive the disk.
  const std::string shorter = "(princ";
  // 31 + 30 = 61 bytes, exactly a header's size: the size agrees with an empty source, and the row
  // rests on the header being invalid.
  const std::string invalidHeader = std::string("Veltrona ENCRYPTED LISP file\r\n\x1a", 31) + std::string(30, 'j');
  struct Case {
    const char* what;
    bool encrypt;
    // Equal sizes can mislead: 70 bytes of p meet an output of 61 + 9 = 70 bytes, which would fit
    // a copy, but the source is plain and its encryption would take 131.
    std::string source;
    std::string output;
    bool outputThere;
    std::function<void(CFakeDisk&)> change;  // after the files are made
    // Set against the expected answer where it must not be what decides: the same time with false
    // still expects true, another key with true expects false.
    bool contentMatches;                     // what comparing both whole would say
    bool expected;
  } const cases[] = {
      {"the encryption, same time", true, plain, encrypted, true, nullptr, false, true},
      {"made with another key", true, plain, EncryptionOf(otherKey, plain), true, nullptr, true, false},
      {"another size", true, plain, encrypted + "x", true, nullptr, true, false},
      {"no output", true, plain, "", false, nullptr, true, false},
      {"output is a device", true, plain, encrypted, true,
       [](CFakeDisk& disk) { disk.AddDevice("/out/a.lsp"); }, true, false},
      {"output cannot be read", true, plain, encrypted, true,
       [](CFakeDisk& disk) { disk.At("/out/a.lsp").readError = EIO; }, true, false},
      {"source cannot be read", true, plain, encrypted, true,
       [](CFakeDisk& disk) { disk.At("/src/a.lsp").readError = EIO; }, true, false},
      {"source shrank since the look", true, plain, encrypted, true,
       [&shorter](CFakeDisk& disk) { disk.At("/src/a.lsp").readInstead = &shorter; }, true, false},
      {"another time, contents match", true, plain, encrypted, true,
       [](CFakeDisk& disk) { disk.At("/out/a.lsp").status.modified.seconds = 2000; }, true, true},
      {"another time, contents differ", true, plain, encrypted, true,
       [](CFakeDisk& disk) { disk.At("/out/a.lsp").status.modified.seconds = 2000; }, false, false},
      // Times are compared in the 100 ns units every system keeps.
      {"within one 100 ns unit", true, plain, encrypted, true,
       [](CFakeDisk& disk) {
         // 150 and 199 both lie in unit 1 (100 to 199), so the times count as equal.
         disk.At("/src/a.lsp").status.modified.nanoseconds = 150;
         disk.At("/out/a.lsp").status.modified.nanoseconds = 199;
       },
       false, true},
      {"in the next 100 ns unit", true, plain, encrypted, true,
       [](CFakeDisk& disk) {
         // 150 lies in unit 1 and 200 in unit 2, so the times differ and the comparison, false
         // here, decides.
         disk.At("/src/a.lsp").status.modified.nanoseconds = 150;
         disk.At("/out/a.lsp").status.modified.nanoseconds = 200;
       },
       false, false},
      {"a copy", false, plain, plain, true, nullptr, false, true},
      {"a copy of another size", false, plain, plain + "x", true, nullptr, true, false},
      // An encrypted source is copied as it is; a plain one of the output's size is not its output.
      {"an encrypted source's copy", true, EncryptedFileBytes("body"), EncryptedFileBytes("body"), true, nullptr, false,
       true},
      {"a plain source of the output's size", true, std::string(70, 'p'), EncryptedFileBytes("123456789"), true,
       nullptr, true, false},
      // An empty source's output is a header alone, which must be one the loader reads.
      {"empty source, header", true, "", EncryptionOf(settings, ""), true, nullptr, false, true},
      {"empty source, invalid header", true, "", invalidHeader, true, nullptr, true, false},
  };
  BatchOptions options;
  options.update = true;
  CSystemDrawSource draws;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFakeDisk disk;
    disk.AddFile("/src/a.lsp", c.source);
    if (c.outputThere) disk.AddFile("/out/a.lsp", c.output);
    // Comes before both looks below, so that a changed time or a device is already in the statuses
    // they return.
    if (c.change) c.change(disk);
    RunContext run(options, settings, draws);
    run.disk = &disk;
    const Destination destination =
        LookAtDestination(disk, std::make_shared<COutputDirectory>("/out", false), "a.lsp", wxT("/out/a.lsp"));
    const SourcePlace source{nullptr, "a.lsp", wxT("/src/a.lsp")};
    const FileStatus looked = *disk.LookAtSource(source);
    EXPECT_EQ(DestinationIsUpToDate(run, source, looked, destination, c.encrypt, [&c] { return c.contentMatches; }),
              c.expected);
  }
}

}  // namespace
