// ParseCommandLine over arbitrary argument vectors: no crash, and an accepted command line
// always has a source and something to encrypt, and no extension that could match nothing.
#include "FuzzCheck.h"
#include "app/CommandLine.h"
#include "app/PrepareDestination.h"
#include "platform/Arguments.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Accepted directory runs create their destination: keep every one of them inside a scratch
  // directory (arguments cannot leave it, see below).
  const std::string work = MakeScratchDirectory() + "/work";
  if (::mkdir(work.c_str(), 0700) != 0 || ::chdir(work.c_str()) != 0) std::abort();
  // The tool's own messages are not wanted here; libFuzzer and the sanitizers keep their
  // own handle on standard error.
  std::freopen("/dev/null", "w", stdout);
  stderr = std::fopen("/dev/null", "w");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<wxString> arguments;
  std::string current;
  auto finish = [&]() {
    // No way out of the scratch directory: no separators, nothing starting with a dot.
    for (char& c : current) {
      if (c == '/') c = '_';
    }
    if (!current.empty() && current[0] == '.') current.insert(0, "x");
    wxString argument;
    ConvertArgument(current.c_str(), argument);
    arguments.push_back(argument);
    current.clear();
  };
  for (std::size_t i = 0; i < size && arguments.size() < 16; ++i) {
    if (data[i] == 0) {
      finish();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (arguments.size() < 16) finish();

  BatchOptions options;
  const ParseResult result = ParseCommandLine(arguments, options);
  if (result.startRun) {
    FUZZ_CHECK(options.source.IsOk());
    FUZZ_CHECK(!options.encryptExtensions.empty());
    for (const auto* list : {&options.encryptExtensions, &options.copyExtensions}) {
      for (const wxString& extension : *list)
        FUZZ_CHECK(!extension.empty() && extension.find_first_of(wxT(",/\\*?: \t")) == wxString::npos);
    }
    FUZZ_CHECK(PrepareDestinationDirectory(options) == 0 || PrepareDestinationDirectory(options) == 1);
  } else {
    FUZZ_CHECK(result.exitCode == 0 || result.exitCode == 1);
  }
  return 0;
}
