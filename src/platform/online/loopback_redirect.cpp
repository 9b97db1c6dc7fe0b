/*
 * Waits on a loopback TCP socket for a browser to arrive with the result of a sign-in. Open must
 * succeed first, as RedirectUri and Wait rely on the port and socket it leaves in the object. Wait
 * then takes one connection at a time: ReadHead collects the request, ParseQuery and Decode break
 * up its query, and Reply sends a page. Requests that do not belong to this sign-in are answered
 * or closed, and the loop goes on.
 */
#include "platform/online/loopback_redirect.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace vellaby {
namespace {

constexpr size_t kMaxRequestBytes = 16 * 1024;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "a%20b+c" becomes "a b c". A percent sign without two hex digits after it is kept as it stands,
// so "%4" stays "%4".
std::string Decode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// send may take only part of the text, hence the loop. MSG_NOSIGNAL keeps a tab closed early from
// killing the process with SIGPIPE; a failed send just ends the reply.
void Reply(int fd, const char* status, const std::string& page) {
  std::string text = std::string("HTTP/1.1 ") + status +
                     "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
                     "Content-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page;
  size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

std::string Page(const char* headline, const char* line) {
  return std::string("<!doctype html><html><head><meta charset=\"utf-8\"><title>Vellaby</title></head>"
                     "<body style=\"font-family:sans-serif;text-align:center;margin-top:4em\"><h1>") +
         headline + "</h1><p>" + line + "</p></body></html>";
}

/// Reads one request's head, giving up after `seconds` (a browser that opened a connection and
/// said nothing must not hold up the sign-in).
bool ReadHead(int fd, std::string* head, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char chunk[2048];
  while (head->find("\r\n\r\n") == std::string::npos) {
    // Tested before each read, so the head can pass the limit by at most one chunk of 2048 bytes.
    if (head->size() > kMaxRequestBytes) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    head->append(chunk, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

LoopbackRedirect::~LoopbackRedirect() {
  if (fd_ >= 0) ::close(fd_);
}

bool LoopbackRedirect::Open(std::string* why) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    if (why) *why = std::string("no socket: ") + std::strerror(errno);
    return false;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Only this machine can connect. Port 0 lets the kernel pick a free one, which getsockname reads
  // back.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // errno is read before close, which could overwrite it.
    if (why) *why = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  port_ = ntohs(addr.sin_port);
  return true;
}

// Uses the numeric address because the socket is IPv4 only and "localhost" may resolve to ::1.
std::string LoopbackRedirect::RedirectUri() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Splits before decoding, so an escaped separator stays in its value: "code=a%3D1&state=x" gives
// code "a=1". A key without "=" gets an empty value, empty pairs are skipped, and the first of
// repeated keys wins.
std::map<std::string, std::string> LoopbackRedirect::ParseQuery(const std::string& query) {
  std::map<std::string, std::string> out;
  size_t at = 0;
  while (at < query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    std::string_view pair(query.data() + at, end - at);
    size_t eq = pair.find('=');
    if (!pair.empty()) {
      std::string key = Decode(pair.substr(0, eq));
      std::string value = eq == std::string_view::npos ? "" : Decode(pair.substr(eq + 1));
      out.emplace(std::move(key), std::move(value));
    }
    at = end + 1;
  }
  return out;
}

LoopbackRedirect::Result LoopbackRedirect::Wait(double seconds, const std::string& state,
                                                const std::atomic<bool>& cancel) {
  Result result;
  if (fd_ < 0) {
    result.error = "not listening";
    return result;
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!cancel.load()) {
    if (std::chrono::steady_clock::now() >= until) {
      result.error = "the browser did not come back in time";
      return result;
    }
    pollfd p{fd_, POLLIN, 0};
    // Short waits let cancel and the deadline be noticed within about a tenth of a second while no
    // one connects.
    if (::poll(&p, 1, 100) <= 0) continue;
    int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::string head;
    if (!ReadHead(client, &head, 5)) {
      ::close(client);
      continue;
    }
    // "GET /?code=...&state=... HTTP/1.1"
    size_t sp1 = head.find(' ');
    // A head without spaces leaves target empty and so ends in the 404 below.
    size_t sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
    std::string method = head.substr(0, sp1);
    std::string target = sp2 == std::string::npos ? "" : head.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t q = target.find('?');
    std::string path = target.substr(0, q);
    auto params = q == std::string::npos ? std::map<std::string, std::string>{} : ParseQuery(target.substr(q + 1));
    if (method != "GET" || path != "/" || (!params.count("code") && !params.count("error"))) {
      Reply(client, "404 Not Found", Page("Not here", "This address only takes the end of a Vellaby sign-in."));
      ::close(client);
      continue;
    }
    // A missing state reads as empty here. Waiting goes on after a mismatch, so a stray request
    // cannot end this sign-in with its own code and the real redirect can still arrive.
    if (params["state"] != state) {
      Reply(client, "400 Bad Request", Page("Not this sign-in", "This is not the sign-in Vellaby is waiting for."));
      ::close(client);
      continue;
    }
    bool signedIn = params.count("code") > 0;
    Reply(client, "200 OK",
          signedIn ? Page("Signed in", "You can close this tab and go back to Vellaby.")
                   : Page("Not signed in", "The sign-in was not completed. You can close this tab."));
    ::close(client);
    // ok means that a redirect came, not that the sign-in worked: it is also true when the query
    // holds error and no code, so the caller must look in params.
    result.ok = true;
    result.params = std::move(params);
    return result;
  }
  result.error = "canceled";
  return result;
}

}  // namespace vellaby
