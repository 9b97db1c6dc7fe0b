/*
 * Starts child processes with their standard input and output on pipes, talks to them line by
 * line, and ends them. A descriptor or pid of -1 means there is nothing to close or wait for, so
 * Stop can be called again, as the destructor does after a test's own call.
 */
#include "online_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace vellaby::test {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string all = path;
  size_t at = 0;
  // Using <= lets an empty last entry count. "/a:/b" is cut at 0 and at 3, then at becomes 6, past
  // the length of 5.
  while (at <= all.size()) {
    size_t end = all.find(':', at);
    if (end == std::string::npos) end = all.size();
    std::filesystem::path candidate = std::filesystem::path(all.substr(at, end - at)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int in[2], out[2];
  // O_CLOEXEC keeps the parent's ends out of the child; only the copies on 0 and 1 survive. A
  // child holding the write end of its own input would never see that input close.
  if (::pipe2(in, O_CLOEXEC) != 0) return false;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);

  // The caller's entries come first, so getenv, which takes the first match, prefers them to
  // inherited ones.
  std::vector<std::string> envText(env);
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = -1;
  // Returns an error number directly and does not set errno.
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    return false;
  }
  pid_ = pid;
  in_ = in[1];
  out_ = out[0];
  return true;
}

std::optional<std::string> ChildProcess::ReadLine(double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    size_t nl = buffered_.find('\n');
    if (nl != std::string::npos) {
      std::string line = buffered_.substr(0, nl);
      buffered_.erase(0, nl + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (out_ < 0 || left.count() <= 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, where the deadline decides.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[512];
    ssize_t n = ::read(out_, chunk, sizeof chunk);
    // At the end of output an unfinished last line stays in the buffer and is not returned.
    if (n <= 0) return std::nullopt;
    buffered_.append(chunk, static_cast<size_t>(n));
  }
}

bool ChildProcess::Write(const std::string& text, bool close) {
  size_t sent = 0;
  while (in_ >= 0 && sent < text.size()) {
    ssize_t n = ::write(in_, text.data() + sent, text.size() - sent);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  if (close && in_ >= 0) {
    ::close(in_);
    in_ = -1;
  }
  return sent == text.size();
}

void ChildProcess::Stop() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
  if (pid_ > 0) {
    // It ends by itself once its input closes; a stubborn one is told, then made to.
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      // After about 1 s (50 waits of 20 ms) comes SIGTERM; SIGKILL follows about 1 s later.
      if (i == 50) ::kill(pid_, SIGTERM);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  if (out_ >= 0) ::close(out_);
  out_ = -1;
}

}  // namespace vellaby::test
