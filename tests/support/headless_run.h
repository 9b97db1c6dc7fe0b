#pragma once
// The built game run headless by a test: `vellaby --headless <args> --dump-state <file>`, its
// exit status, what it wrote to stderr and the state it dumped. A run that fails says why (the
// command, the status and stderr) where the test reports it, rather than leaving the test to
// compare against an empty or stale dump.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/core/json.h"

namespace vellaby::test {

struct HeadlessRun {
  std::string command;
  /// The exit code; -1 when the game did not exit by itself (a signal, or it could not start).
  int exitCode = -1;
  std::string stderrText;
  /// The dumped state; null when the run left no dump or the dump did not parse.
  Json state;
  bool dumped = false;

  bool Succeeded() const { return exitCode == 0; }
  /// What a failure message needs: the command, how it ended and what it said.
  std::string Describe() const {
    std::string out = "`" + command + "` ";
    out += exitCode < 0 ? std::string("did not exit normally") : "exited with " + std::to_string(exitCode);
    if (!dumped) out += ", leaving no readable state dump";
    if (!stderrText.empty()) out += "; stderr:\n" + stderrText;
    return out;
  }
};

namespace headless_run_detail {
inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace headless_run_detail

/// Runs the game headless with `args` (a shell fragment: quote paths that need it) and dumps its
/// state into `dump`; `env` (`NAME=value ...`, or `env -u NAME ...`) goes before the command.
/// Whatever file was at `dump` is removed first, so a run that dumps nothing cannot be read as the
/// previous run's state. stderr is kept beside the dump.
inline HeadlessRun RunHeadless(const std::string& args, const std::filesystem::path& dump,
                               const std::string& env = "") {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dump.parent_path(), ec);
  fs::remove(dump, ec);
  const fs::path errFile = dump.string() + ".stderr";
  HeadlessRun run;
  run.command = (env.empty() ? std::string() : env + " ") + VELLABY_APP_BINARY + " --headless " + args + " --dump-state '" +
                dump.string() + "'";
  const int status = std::system((run.command + " >/dev/null 2>'" + errFile.string() + "'").c_str());
  if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.stderrText = headless_run_detail::Slurp(errFile);
  fs::remove(errFile, ec);
  if (fs::is_regular_file(dump)) {
    run.state = Json::parse(headless_run_detail::Slurp(dump), nullptr, /*allow_exceptions=*/false);
    run.dumped = !run.state.is_discarded();
    if (!run.dumped) run.state = nullptr;
  }
  return run;
}

/// The state of a run that must succeed. A failed run is a test failure naming the command, its
/// status and stderr; one that left no dump also ends the test (nothing after could be checked),
/// by an exception the test framework reports as the failure.
inline Json HeadlessState(const std::string& args, const std::filesystem::path& dump,
                          const std::string& env = "") {
  HeadlessRun run = RunHeadless(args, dump, env);
  if (!run.Succeeded()) ADD_FAILURE() << run.Describe();
  if (!run.dumped) throw std::runtime_error("no state dump: " + run.Describe());
  return std::move(run.state);
}

}  // namespace vellaby::test
