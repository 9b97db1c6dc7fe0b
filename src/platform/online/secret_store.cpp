/*
 * Keeps one sign-in secret per account in the desktop keyring through libsecret's blocking calls.
 * Store, Lookup and Clear name an item by the same schema and account attribute, which is how one
 * finds what another wrote. Without VELLABY_HAVE_LIBSECRET the factory hands out a NoKeyring
 * instead.
 */
#include "platform/online/secret_store.h"

#ifdef VELLABY_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace vellaby {

#ifdef VELLABY_HAVE_LIBSECRET
namespace {

// One schema for the game's sign-ins: the account attribute names the provider.
const SecretSchema* Schema() {
  // The name is part of what a lookup matches, so changing it would leave secrets already stored
  // out of reach. The null entry ends the attribute list.
  static const SecretSchema schema = {
      "org.vellaby.Vellaby.SignIn",
      SECRET_SCHEMA_NONE,
      {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Takes ownership of the error: the message is copied before the error is freed. Null gives the
// general text.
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
    // The attributes are name and value pairs in a variable argument list, so the closing nullptr
    // is required.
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
    // Null comes back both when there is no such item and when the lookup failed. Callers get
    // nothing in either case, and the error is freed unreported.
    gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "account", account.c_str(), nullptr);
    if (error) g_error_free(error);
    if (!found) return std::nullopt;
    std::string secret = found;
    // Memory from a lookup goes back through libsecret's own function, which wipes it first; the
    // copy above must come before.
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

std::unique_ptr<SecretStore> MakeDesktopKeyring() {
#ifdef VELLABY_HAVE_LIBSECRET
  return std::make_unique<DesktopKeyring>();
#else
  return std::make_unique<NoKeyring>();
#endif
}

}  // namespace vellaby
