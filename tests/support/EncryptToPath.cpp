#include "support/EncryptToPath.h"

#include "platform/NativePath.h"
#include "platform/OutputDirectory.h"

bool EncryptToPath(CCoder& coder, std::FILE* input, const std::string& path, const OutputPolicy& policy) {
  std::string directory;
  std::string name;
  SplitNativePath(path, directory, name);
  COutputDirectory output(directory, false);
  return coder.EncryptFile(input, output, name, policy);
}
