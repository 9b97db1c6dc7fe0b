/*
 * Takes the browser's return at the end of a sign-in by running a tiny HTTP server on the loopback
 * interface. Open must come first: it obtains the port that RedirectUri reports, and Wait gives up
 * at once without it. Wait then polls the listeners and their clients in one loop until a GET for
 * "/" carries a code or an error and the expected state, or until time runs out or the caller
 * cancels. Replies are sent from that same loop, and the listeners stay open until the object is
 * destroyed.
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
#include <vector>

namespace vellaby {
namespace {

constexpr size_t kMaxRequestBytes = 16 * 1024;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' without two hex digits after it is kept as it stands: "a%2Bb+c" gives "a+b c", while
// "100%" stays "100%".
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

// Sends as much as the socket takes and gives up quietly on any failure, since the sign-in's
// outcome does not depend on the page arriving. MSG_NOSIGNAL matters: without it, a browser that
// has already closed the connection could raise SIGPIPE, which by default ends the process.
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

}  // namespace

LoopbackRedirect::~LoopbackRedirect() {
  if (fd_ >= 0) ::close(fd_);
  if (fd6_ >= 0) ::close(fd6_);
}

bool LoopbackRedirect::Open(std::string* why) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    if (why) *why = std::string("no socket: ") + std::strerror(errno);
    return false;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname below reads back which one it was.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // The reason is read before close, which may overwrite errno.
    if (why) *why = std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno);
    ::close(fd_);
    // Marks the listener as absent, so the destructor does not close the number again and Wait
    // reports "not listening".
    fd_ = -1;
    return false;
  }
  port_ = ntohs(addr.sin_port);
  // The same port on ::1 as well, for a browser that reaches the loopback over IPv6; a machine
  // without IPv6 simply has the one listener.
  fd6_ = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd6_ >= 0) {
    int only = 1;
    ::setsockopt(fd6_, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    sockaddr_in6 addr6{};
    addr6.sin6_family = AF_INET6;
    addr6.sin6_addr = in6addr_loopback;
    addr6.sin6_port = htons(static_cast<uint16_t>(port_));
    if (::bind(fd6_, reinterpret_cast<sockaddr*>(&addr6), sizeof addr6) != 0 || ::listen(fd6_, 8) != 0) {
      ::close(fd6_);
      fd6_ = -1;
    }
  }
  return true;
}

std::string LoopbackRedirect::RedirectUri() const { return "http://127.0.0.1:" + std::to_string(port_); }

// Splits on '&' and '=' before decoding, so an encoded separator stays in its value:
// "code=x%26y&state" gives code "x&y" and an empty state. When a key repeats, emplace keeps the
// first value.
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
  using Clock = std::chrono::steady_clock;
  Result result;
  if (fd_ < 0) {
    result.error = "not listening";
    return result;
  }
  // Every connection is served side by side: one that opens and says nothing (a browser's
  // speculative connection, another program) neither delays the real redirect nor holds a slot
  // beyond its own few seconds.
  struct Client {
    int fd;
    std::string head;
    Clock::time_point deadline;
  };
  std::vector<Client> clients;
  auto drop = [&clients](size_t i) {
    ::close(clients[i].fd);
    clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
  };
  auto dropAll = [&clients] {
    for (auto& c : clients) ::close(c.fd);
    clients.clear();
  };
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  const std::vector<int> listeners = fd6_ >= 0 ? std::vector<int>{fd_, fd6_} : std::vector<int>{fd_};
  while (!cancel.load()) {
    const auto now = Clock::now();
    if (now >= until) {
      dropAll();
      result.error = "the browser did not come back in time";
      return result;
    }
    // Goes backwards because drop erases from the vector and shifts the later entries.
    for (size_t i = clients.size(); i-- > 0;)
      if (now >= clients[i].deadline) drop(i);
    std::vector<pollfd> fds;
    for (int l : listeners) fds.push_back({l, POLLIN, 0});
    for (auto& c : clients) fds.push_back({c.fd, POLLIN, 0});
    // The 100 ms limit is what lets a quiet wait notice `cancel`, the overall deadline and stale
    // clients.
    if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
    for (size_t i = 0; i < listeners.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      int client = ::accept4(listeners[i], nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client < 0) continue;
      if (clients.size() >= kMaxClients) {
        ::close(client);
        continue;
      }
      clients.push_back({client, {}, Clock::now() + std::chrono::seconds(5)});
    }
    // Clients accepted just now have no poll entry yet; they are read on the next turn.
    const size_t polled = fds.size() - listeners.size();
    // Listeners come first in fds, so entry listeners.size() + i belongs to clients[i]. New
    // clients were appended behind the polled ones and leave that pairing intact; going backwards,
    // a drop shifts only entries already passed.
    for (size_t i = std::min(polled, clients.size()); i-- > 0;) {
      if (!(fds[listeners.size() + i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Client& c = clients[i];
      char chunk[2048];
      ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
      if (n <= 0) {
        drop(i);
        continue;
      }
      c.head.append(chunk, static_cast<size_t>(n));
      if (c.head.size() > kMaxRequestBytes) {
        drop(i);
        continue;
      }
      // A request may come in several pieces; nothing is judged until the blank line that ends its
      // headers.
      if (c.head.find("\r\n\r\n") == std::string::npos) continue;
      // "GET /?code=...&state=... HTTP/1.1"
      const std::string& head = c.head;
      // For "GET /?code=a&state=b HTTP/1.1" the method is "GET", the target "/?code=a&state=b" and
      // the path "/". A request with fewer than two spaces leaves the target empty and so ends in
      // the 404.
      size_t sp1 = head.find(' ');
      size_t sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
      std::string method = head.substr(0, sp1);
      std::string target = sp2 == std::string::npos ? "" : head.substr(sp1 + 1, sp2 - sp1 - 1);
      size_t q = target.find('?');
      std::string path = target.substr(0, q);
      auto params = q == std::string::npos ? std::map<std::string, std::string>{} : ParseQuery(target.substr(q + 1));
      if (method != "GET" || path != "/" || (!params.count("code") && !params.count("error"))) {
        Reply(c.fd, "404 Not Found", Page("Not here", "This address only takes the end of a Vellaby sign-in."));
        drop(i);
        continue;
      }
      if (params["state"] != state) {
        Reply(c.fd, "400 Bad Request", Page("Not this sign-in", "This is not the sign-in Vellaby is waiting for."));
        drop(i);
        continue;
      }
      bool signedIn = params.count("code") > 0;
      Reply(c.fd, "200 OK",
            signedIn ? Page("Signed in", "You can close this tab and go back to Vellaby.")
                     : Page("Not signed in", "The sign-in was not completed. You can close this tab."));
      // Closes every client, the answered one included, so `c` and `head` dangle from here on;
      // `params` is a separate map and stays valid.
      dropAll();
      result.ok = true;
      result.params = std::move(params);
      return result;
    }
  }
  dropAll();
  result.error = "canceled";
  return result;
}

}  // namespace vellaby
