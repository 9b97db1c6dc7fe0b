#pragma once
// UrlOpener: hands a web address to the desktop's own handler (the browser, or a store app that
// claims the address). The engine holds one that opens nothing and logs what it was given, so
// headless runs and tests never start a browser; the windowed game installs the desktop one.

#include <string>
#include <vector>

namespace vellaby {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  /// Asks for `url` to be opened; false with `error` set when the request was refused. Success
  /// means the desktop took the request, not that a page showed.
  virtual bool Open(const std::string& url, std::string* error);

  /// The opener in use on the current engine.
  static UrlOpener& Current();
  /// Installs `opener` (not owned; it must outlive its use) on the current engine; null goes
  /// back to the one that opens nothing.
  static void Install(UrlOpener* opener);
  /// The addresses the stand-in was given on the current engine, oldest first.
  static std::vector<std::string> NotOpened();
};

/// The desktop's URL handler through SDL_OpenURL: no shell, no command line is built.
class DesktopUrlOpener : public UrlOpener {
 public:
  bool Open(const std::string& url, std::string* error) override;
};

}  // namespace vellaby
