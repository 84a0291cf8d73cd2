// The loader's key and tables come from the environment.
#include "coder/LoaderSettings.h"
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

const std::string kKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f00123456789abcdefFEDCBA98765432100011223344556677";

ToolResult RunWith(const ScopedTempDir& dir, const std::string& key, const std::string& tables) {
  ToolRun run;
  run.arguments = {"a.lsp"};
  run.workingDirectory = dir.Path();
  run.environment = {{"LSPENCRYPT_KEY", key}, {"LSPENCRYPT_SBOX", tables}};
  return RunTool(run);
}

TEST(Settings, WithoutAKeyTheDevelopmentKeyIsUsedAndSaidSo) {
  ScopedTempDir dir;
  WriteFile(dir / "a.lsp", "(princ \"dev\")");
  for (const char* key : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    ToolRun run;
    run.arguments = {"-O", "a.lsp"};
    run.workingDirectory = dir.Path();
    if (key != nullptr) run.environment = {{"LSPENCRYPT_KEY", key}};
    const ToolResult result = RunTool(run);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, kDevelopmentKeyNote);
    std::string plain, reason;
    ASSERT_TRUE(DecryptFileBytes(ReadFile(dir / "a.des"), DevelopmentSettings(), plain, reason)) << reason;
    EXPECT_EQ(plain, "(princ \"dev\")");
  }
}

TEST(Settings, AGivenKeyAndTableSetAreWhatTheFileIsEncryptedWith) {
  ScopedTempDir dir;
  WriteFile(dir / "a.lsp", "(princ \"production\")");
  const ToolResult result = RunWith(dir, kKey, "cryptopro-a");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  LoaderSettings settings;
  std::string error;
  ASSERT_TRUE(ReadLoaderSettings(kKey.c_str(), "cryptopro-a", settings, error));
  std::string plain, reason;
  const std::string encrypted = ReadFile(dir / "a.des");
  ASSERT_TRUE(DecryptFileBytes(encrypted, settings, plain, reason)) << reason;
  EXPECT_EQ(plain, "(princ \"production\")");
  // The development key or other tables do not read it.
  ASSERT_TRUE(DecryptFileBytes(encrypted, DevelopmentSettings(), plain, reason));
  EXPECT_NE(plain, "(princ \"production\")");
}

TEST(Settings, AMalformedValueStopsTheRunWithOneLine) {
  ScopedTempDir dir;
  WriteFile(dir / "a.lsp", "(princ)");
  struct Case {
    std::string key;
    std::string tables;
    std::string err;
  } const cases[] = {
      {kKey.substr(0, 79), "", "LSPENCRYPT_KEY must be 80 hexadecimal digits (40 bytes), but it has 79 characters.\n"},
      {kKey.substr(0, 79) + "z", "", "LSPENCRYPT_KEY must hold hexadecimal digits only; character 80 is not one.\n"},
      {kKey, "magma", "LSPENCRYPT_SBOX: \"magma\" is neither a known table set (test, cryptopro-a, z) nor 128 "
                      "hexadecimal digits.\n"},
      {"", std::string(128, '0'), "LSPENCRYPT_SBOX: table 0 is not a permutation of 0..15.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const ToolResult result = RunWith(dir, c.key, c.tables);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_FALSE(Exists(dir / "a.des"));
  }
}

}  // namespace
