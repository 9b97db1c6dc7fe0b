// The parts of HttpClient and HttpResponse that do not depend on the transport: both the
// desktop's libcurl client and the page's fetch client are built with this.
#include <fmt/format.h>

#include <cctype>

#include "platform/online/http_client.h"
#include "platform/online/http_url.h"

namespace vellaby {
namespace http_detail {

bool IsLoopbackHost(std::string host) {
  for (char& c : host) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  // 127.0.0.0/8 written as a dotted quad; a name that merely starts with "127." is not one.
  if (host.rfind("127.", 0) != 0) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots == 3;
}

}  // namespace http_detail

std::string HttpResponse::Header(std::string_view name) const {
  for (auto& [key, value] : headers) {
    if (key.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < key.size() && same; ++i)
      same = key[i] == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return value;
  }
  return {};
}

std::string HttpResponse::Problem() const {
  if (!error.empty()) return error;
  if (status < 200 || status >= 300) return fmt::format("status {}", status);
  return {};
}

std::string HttpClient::HostOf(const std::string& url) {
  http_detail::UrlParts parts;
  if (!http_detail::SplitUrl(url, &parts)) return "?";
  return parts.port.empty() ? parts.host : parts.host + ":" + parts.port;
}

bool HttpClient::IsLoopbackUrl(const std::string& url) {
  http_detail::UrlParts parts;
  return http_detail::SplitUrl(url, &parts) && http_detail::IsLoopbackHost(parts.host);
}

std::string HttpClient::Escape(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string HttpClient::FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (auto& [k, v] : fields) {
    if (!out.empty()) out += '&';
    out += Escape(k) + "=" + Escape(v);
  }
  return out;
}

}  // namespace vellaby
