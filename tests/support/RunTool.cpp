/*
 * Runs the tool as a child process and hands back its exit code and both output streams. The
 * argument and environment arrays are built before the fork; the child points its standard streams
 * at files in a temporary directory and executes the tool. The parent polls until the child ends
 * or its time is up, then reads those files.
 */
#include "support/RunTool.h"

#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

const char kDevelopmentKeyNote[] =
    "Note: LSPENCRYPT_KEY is not set, so the development key is used (key check value 41A742); set it to your "
    "loader's key.\n";

bool RunningAsRoot() { return ::geteuid() == 0; }

ToolResult RunTool(const ToolRun& run) {
  ScopedTempDir capture;
  const std::string outPath = capture / "out";
  const std::string errPath = capture / "err";

  std::vector<std::string> argv;
  // setpriv replaces itself with the tool, so the process id that the parent waits for and may
  // kill stays the right one.
  if (run.unprivileged && RunningAsRoot()) argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  argv.push_back(LSPENCRYPT_BINARY);
  argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());

  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals != nullptr) environment[std::string(*entry, static_cast<std::size_t>(equals - *entry))] = equals + 1;
  }
  // The tool's own settings come from the test alone.
  for (auto it = environment.begin(); it != environment.end();) {
    it = it->first.rfind("LSPENCRYPT_", 0) == 0 ? environment.erase(it) : std::next(it);
  }
  for (const auto& [name, value] : run.environment) {
    // With an empty value, HOME is dropped from the environment, while LSPENCRYPT_KEY is passed on
    // as "LSPENCRYPT_KEY=".
    if (value.empty() && name.rfind("LSPENCRYPT_", 0) != 0) {
      environment.erase(name);
    } else {
      environment[name] = value;
    }
  }
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : environment) envStrings.push_back(name + "=" + value);

  // The pointers lead into the strings of argv and envStrings, so neither vector may change from
  // here to execve.
  std::vector<char*> argp;
  for (auto& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    // Files and not pipes: a child with much to say would block on a full pipe, since the parent
    // reads nothing until it has ended.
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // _exit leaves out the exit handlers and unwritten stdio buffers copied from the parent. 126
    // means that chdir failed, 127 that execve did.
    if (!run.workingDirectory.empty() && ::chdir(run.workingDirectory.c_str()) != 0) ::_exit(126);
    ::execve(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
  ToolResult result;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeoutSeconds);
  while (child > 0) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      // A child ended by a signal has no exit status, so exitCode keeps its initial -1000, which
      // no real status can equal.
      if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
      break;
    }
    if (done < 0) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      result.exitCode = -1;
      std::string command;
      for (const std::string& argument : run.arguments) command += " " + argument;
      ADD_FAILURE() << "lspencrypt" << command << " did not end within " << run.timeoutSeconds
                    << " s and was killed.";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

ToolResult RunTool(const std::vector<std::string>& arguments, const std::string& workingDirectory) {
  ToolRun run;
  run.arguments = arguments;
  run.workingDirectory = workingDirectory;
  return RunTool(run);
}
