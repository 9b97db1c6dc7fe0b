#pragma once
// What the two HTTP backends (libcurl on the desktop, the browser's fetch in a page) share about
// a URL: its parts and which hosts are this machine. Each backend reads a URL its own way
// (SplitUrl is defined in its source); the rest is in http_common.cpp, built with either.
#include <string>

namespace vellaby::http_detail {

struct UrlParts {
  std::string scheme, host, port;
};
/// scheme, host (an IPv6 host keeps its brackets) and port of `url`; false when it
/// is not one.
bool SplitUrl(const std::string& url, UrlParts* out);
/// localhost, ::1 or a dotted 127.0.0.0/8 address.
bool IsLoopbackHost(std::string host);

}  // namespace vellaby::http_detail
