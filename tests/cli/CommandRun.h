#pragma once

#include "cli/commands.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// One run of the command line in this process, with what it printed.
struct Outcome {
  int status;
  std::string out, err;
};

inline Outcome run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = runCommandLine(args, out, err);
  return {status, out.str(), err.str()};
}

// The program itself in a child process, for what only a whole process shows: a kill, a
// signal, a limit on what it may write. Its stdout goes to `stdoutFile` (or nowhere), its
// stderr nowhere; `limitBytes` caps the size of every file it writes, as a full disk would.
inline pid_t startProgram(const std::vector<std::string>& args, long limitBytes = -1,
                          const std::string& stdoutFile = "/dev/null") {
  // Everything the child needs is made before fork: a child of a threaded process may only
  // make async-signal-safe calls.
  std::vector<char*> argv{const_cast<char*>(SIGILCRAFT_EXECUTABLE)};
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(out, 1);
    ::dup2(null, 2);
    if (limitBytes >= 0) {
      const rlimit limit{rlim_t(limitBytes), rlim_t(limitBytes)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_IGN); // writes past the limit fail with EFBIG instead
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

// The exit status, or minus the signal that ended it.
inline int waitProgram(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Runs the program to its end, or kills it with SIGKILL after `killAfter`.
inline int runProgram(const std::vector<std::string>& args, long limitBytes = -1,
                      std::chrono::microseconds killAfter = std::chrono::microseconds(-1)) {
  const pid_t child = startProgram(args, limitBytes);
  if (killAfter.count() >= 0) {
    std::this_thread::sleep_for(killAfter);
    ::kill(child, SIGKILL);
  }
  return waitProgram(child);
}

// The program run to its end in a child process with `environment` changes ("NAME=value" sets,
// "NAME" alone unsets), with what it printed on stdout and stderr; the status as waitProgram
// gives it.
inline Outcome runCapturing(const std::vector<std::string>& args,
                            const std::vector<std::string>& environment = {}) {
  char pattern[] = "/tmp/sigil-run-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  const std::string outFile = folder + "/out", errFile = folder + "/err";
  std::vector<char*> argv{const_cast<char*>(SIGILCRAFT_EXECUTABLE)};
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The child's environment is made before fork (a child of a threaded process may only make
  // async-signal-safe calls).
  std::vector<std::string> variables;
  for (char** each = environ; *each; ++each) {
    const std::string variable = *each;
    const std::string name = variable.substr(0, variable.find('='));
    bool changed = false;
    for (const std::string& change : environment)
      changed = changed || change.substr(0, change.find('=')) == name;
    if (!changed)
      variables.push_back(variable);
  }
  for (const std::string& change : environment)
    if (change.find('=') != std::string::npos)
      variables.push_back(change);
  std::vector<char*> envp;
  for (std::string& variable : variables)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  const int status = waitProgram(child);
  const auto read = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  Outcome outcome{status, read(outFile), read(errFile)};
  ::unlink(outFile.c_str());
  ::unlink(errFile.c_str());
  ::rmdir(folder.c_str());
  return outcome;
}
