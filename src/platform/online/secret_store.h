#pragma once
// SecretStore: where a sign-in's refresh token is kept between runs. Only the desktop's keyring
// (the Secret Service, through libsecret) keeps one; without a keyring it is not kept at all, so
// the player signs in again next time. A token is never written to a plain file.
//
// Calls block (the keyring is another process): make them off the frame thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vellaby {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  /// "keyring", "none", or a test's name.
  virtual std::string_view Name() const = 0;
  /// Keeps `secret` under `account`, replacing what was there; false, with `why`, when it cannot.
  virtual bool Store(const std::string& account, const std::string& secret, std::string* why) = 0;
  /// The secret kept under `account`, or nothing.
  virtual std::optional<std::string> Lookup(const std::string& account) = 0;
  virtual void Clear(const std::string& account) = 0;
};

/// Keeps nothing.
class NoKeyring final : public SecretStore {
 public:
  std::string_view Name() const override { return "none"; }
  bool Store(const std::string&, const std::string&, std::string* why) override {
    if (why) *why = "no keyring: not kept";
    return false;
  }
  std::optional<std::string> Lookup(const std::string&) override { return std::nullopt; }
  void Clear(const std::string&) override {}
};

/// The desktop keyring when this build has libsecret, else NoKeyring.
std::unique_ptr<SecretStore> MakeDesktopKeyring();

}  // namespace vellaby
