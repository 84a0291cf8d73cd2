// Which fields of the options each way of writing an option sets; what a run then does with them
// is for the end-to-end tests.
#include "app/CommandLine.h"
#include "platform/Arguments.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Fields {
  bool recursive = false;
  bool overwrite = false;
  bool update = false;
  bool dryRun = false;
  bool quiet = false;
  bool reproducible = false;
  bool verify = false;
  bool deleteStale = false;
  int workers = 0;
  int algorithm = 2;
  std::vector<std::string> encrypt = {"lsp"};
  std::vector<std::string> copy = {};
};

bool operator==(const Fields& a, const Fields& b) {
  return a.recursive == b.recursive && a.overwrite == b.overwrite && a.update == b.update && a.dryRun == b.dryRun &&
         a.quiet == b.quiet && a.reproducible == b.reproducible && a.verify == b.verify &&
         a.deleteStale == b.deleteStale && a.workers == b.workers && a.algorithm == b.algorithm && a.encrypt == b.encrypt &&
         a.copy == b.copy;
}

std::ostream& operator<<(std::ostream& out, const Fields& f) {
  out << "R" << f.recursive << " O" << f.overwrite << " U" << f.update << " N" << f.dryRun << " Q" << f.quiet << " D" << f.reproducible
      << " verify" << f.verify << " delete" << f.deleteStale << " J"
      << f.workers << " A" << f.algorithm << " X";
  for (const std::string& e : f.encrypt) out << e << ";";
  out << " C";
  for (const std::string& e : f.copy) out << e << ";";
  return out;
}

std::vector<std::string> Utf8(const std::vector<wxString>& list) {
  std::vector<std::string> items;
  for (const wxString& item : list) items.push_back(item.utf8_string());
  return items;
}

Fields Read(const BatchOptions& options) {
  return Fields{options.recursive,    options.overwrite, options.update,      options.dryRun,
                options.quiet,        options.reproducible, options.verify, options.deleteStale,
                options.workers,      options.algorithm, Utf8(options.encryptExtensions),
                Utf8(options.copyExtensions)};
}

Fields With(void (*change)(Fields&)) {
  Fields fields;
  change(fields);
  return fields;
}

TEST(ParseCommandLine, SetsWhatEachOptionFormNames) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir / "src");
  const Fields none;
  const Fields recursive = With([](Fields& f) { f.recursive = true; });
  const Fields dryRecursive = With([](Fields& f) { f.recursive = f.dryRun = true; });
  struct Case {
    std::vector<std::string> options;
    Fields expected;
  } const cases[] = {
      {{}, none},
      {{"-Q"}, With([](Fields& f) { f.quiet = true; })},
      {{"-q"}, With([](Fields& f) { f.quiet = true; })},
      {{"--quiet"}, With([](Fields& f) { f.quiet = true; })},
      {{"-RN"}, dryRecursive},
      {{"-nr"}, dryRecursive},
      {{"--recursive", "--dry-run"}, dryRecursive},
      {{"-Recurse"}, recursive},
      {{"-Rover"}, recursive},
      {{"-RNZ"}, recursive},
      {{"-ROUNQ"}, With([](Fields& f) { f.recursive = f.overwrite = f.update = f.dryRun = f.quiet = true; })},
      {{"--overwrite", "--update"}, With([](Fields& f) { f.overwrite = f.update = true; })},
      {{"-NJ4"}, With([](Fields& f) { f.dryRun = true, f.workers = 4; })},
      {{"--jobs=12"}, With([](Fields& f) { f.workers = 12; })},
      {{"-RADES"}, With([](Fields& f) { f.recursive = true, f.algorithm = 1; })},
      {{"--algorithm=des"}, With([](Fields& f) { f.algorithm = 1; })},
      {{"-RCdcl"}, With([](Fields& f) { f.recursive = true, f.copy = {"dcl"}; })},
      {{"--copy=.dcl;.txt"}, With([](Fields& f) { f.copy = {"dcl", "txt"}; })},
      {{"--encrypt=fas", "-Xmnl"}, With([](Fields& f) { f.encrypt = {"fas", "mnl"}; })},
      {{"-UXyz"}, With([](Fields& f) { f.update = true, f.encrypt = {"yz"}; })},
      {{"-uxyz"}, With([](Fields& f) { f.update = true, f.encrypt = {"yz"}; })},
      {{"-X", "--encrypt=", "-C;"}, none},
      {{"-D"}, With([](Fields& f) { f.reproducible = true; })},
      {{"-rdq"}, With([](Fields& f) { f.recursive = f.reproducible = f.quiet = true; })},
      {{"--reproducible", "--verify"}, With([](Fields& f) { f.reproducible = f.verify = true; })},
      {{"--delete", "-R"}, With([](Fields& f) { f.deleteStale = f.recursive = true; })},
  };
  for (const Case& c : cases) {
    std::vector<wxString> arguments;
    std::string trace;
    for (const std::string& option : c.options) {
      arguments.push_back(wxString::FromUTF8(option));
      trace += "[" + option + "] ";
    }
    SCOPED_TRACE(trace);
    arguments.push_back(wxString::FromUTF8(dir / "src"));
    BatchOptions options;
    const ParseResult result = ParseCommandLine(arguments, options);
    EXPECT_TRUE(result.startRun);
    EXPECT_EQ(Read(options), c.expected);
  }
}

TEST(ProgramBaseName, DropsTheFolderAndKeepsAPosixNameAsItIs) {
  struct Case {
    const char* path;
    const char* name;
  } const cases[] = {
      {"/usr/bin/lspencrypt", "lspencrypt"},
      {"./lspencrypt", "lspencrypt"},
      {"lspencrypt", "lspencrypt"},
      {"/opt/tools/lspencrypt.exe", "lspencrypt.exe"},
      {"/opt/my tools/lsp-encrypt", "lsp-encrypt"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ProgramBaseName(wxString::FromUTF8(c.path)).utf8_string(), c.name);
  }
}

}  // namespace
