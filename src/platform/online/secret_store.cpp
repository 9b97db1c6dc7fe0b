/*
 * Keeps one secret string per account name in a store chosen when the program is built: the
 * browser's localStorage, the Secret Service through libsecret, or one that keeps nothing. Both
 * real stores find an entry by the account string, so Store, Lookup and Clear must be given the
 * same one. Store reports failure and can say why, but a failed Lookup looks just like an absent
 * secret and a failed Clear is silent.
 */
#include "platform/online/secret_store.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#endif

#ifdef VELLABY_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace vellaby {

#ifdef VELLABY_HAVE_LIBSECRET
namespace {

// One schema for the game's sign-ins: the account attribute names the provider.
const SecretSchema* Schema() {
  // Static, so the returned pointer stays good after the call. The entry with a null name ends the
  // attribute list.
  static const SecretSchema schema = {
      "org.vellaby.Vellaby.SignIn",
      SECRET_SCHEMA_NONE,
      {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Takes over `error`: the message is copied before the free, and the caller must not touch the
// pointer afterwards. Null gives the fallback text.
std::string TakeError(GError* error) {
  std::string text = error && error->message ? error->message : "unknown keyring error";
  if (error) g_error_free(error);
  return text;
}

class DesktopKeyring final : public SecretStore {
 public:
  std::string_view Name() const override { return "keyring"; }

  bool Store(const std::string& account, const std::string& secret, std::string* why) override {
    GError* error = nullptr;
    std::string label = "Vellaby sign-in (" + account + ")";
    // The last null ends the variadic attribute list and must stay; the one before `&error` means
    // the call cannot be cancelled.
    gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                             nullptr, &error, "account", account.c_str(), nullptr);
    if (!ok) {
      if (why) *why = "the keyring refused it: " + TakeError(error);
      return false;
    }
    return true;
  }

  std::optional<std::string> Lookup(const std::string& account) override {
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "account", account.c_str(), nullptr);
    if (error) g_error_free(error);
    // Null without an error means that nothing is stored under the account; after an error it
    // comes out as the same empty result.
    if (!found) return std::nullopt;
    // The buffer belongs to libsecret and must go back through its own free function, so the text
    // is copied out first.
    std::string secret = found;
    secret_password_free(found);
    return secret;
  }

  void Clear(const std::string& account) override {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "account", account.c_str(), nullptr);
    if (error) g_error_free(error);
  }
};

}  // namespace
#endif

#ifdef __EMSCRIPTEN__
namespace {

// In a page the browser's storage for this site (localStorage) keeps the secret: no other site
// reads it, and clearing the site's data clears it with the rest of the player's data.
class BrowserStorageKeyring final : public SecretStore {
 public:
  std::string_view Name() const override { return "browser"; }
  bool Store(const std::string& account, const std::string& secret, std::string* why) override {
    // setItem throws when storage is full or barred; the catch turns that into 0, since the result
    // crosses to C++ as an int.
    const int ok = EM_ASM_INT({
      try { localStorage.setItem('vellaby-secret:' + UTF8ToString($0), UTF8ToString($1)); return 1; }
      catch (e) { return 0; }
    }, account.c_str(), secret.c_str());
    if (!ok && why) *why = "the browser's storage refused it";
    return ok != 0;
  }
  std::optional<std::string> Lookup(const std::string& account) override {
    // The script returns a heap address as an int, 0 for a missing key or a throw. lengthBytesUTF8
    // leaves out the terminator, hence the + 1: "é1" is 3 bytes, so 4 are allocated.
    char* text = reinterpret_cast<char*>(EM_ASM_INT({
      let v = null;
      try { v = localStorage.getItem('vellaby-secret:' + UTF8ToString($0)); } catch (e) {}
      if (v === null) return 0;
      const n = lengthBytesUTF8(v) + 1;
      const p = _malloc(n);
      stringToUTF8(v, p, n);
      return p;
    }, account.c_str()));
    if (!text) return std::nullopt;
    std::string out(text);
    std::free(text);
    return out;
  }
  void Clear(const std::string& account) override {
    EM_ASM({ try { localStorage.removeItem('vellaby-secret:' + UTF8ToString($0)); } catch (e) {} }, account.c_str());
  }
};

}  // namespace
#endif

std::unique_ptr<SecretStore> MakeDesktopKeyring() {
#if defined(__EMSCRIPTEN__)
  return std::make_unique<BrowserStorageKeyring>();
#elif defined(VELLABY_HAVE_LIBSECRET)
  return std::make_unique<DesktopKeyring>();
#else
  return std::make_unique<NoKeyring>();
#endif
}

}  // namespace vellaby
