#include "support/EncryptToPath.h"

#include "platform/NativePath.h"
#include "platform/OutputDirectory.h"
#include "platform/SourceFile.h"

bool EncryptToPath(CCoder& coder, CInputFile& input, const std::string& path, const OutputPolicy& policy) {
  std::string directory;
  std::string name;
  SplitNativePath(path, directory, name);
  COutputDirectory output(directory, false);
  return coder.EncryptFile(input, output, name, policy);
}

CInputFile OpenInput(const std::string& path) {
  FileStatus opened;
  int error = 0;
  return OpenSourceFile(path.c_str(), opened, nullptr, error);
}
