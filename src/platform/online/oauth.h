#pragma once
// The pieces of OAuth for installed apps that need care: the PKCE pair (S256), random state, and
// the claims of an ID token.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/json.h"

namespace vellaby {

/// A proof key for one authorisation: the verifier stays here, the challenge goes to the browser.
struct Pkce {
  std::string verifier;   // 43 characters of base64url from 32 random bytes
  std::string challenge;  // base64url(SHA-256(verifier))

  static Pkce Make();
  static std::string ChallengeFor(std::string_view verifier);
};

/// base64url without padding.
std::string Base64Url(std::string_view bytes);
/// Nothing when `text` is not base64url.
std::optional<std::string> FromBase64Url(std::string_view text);
/// `bytes` random bytes from the system's generator, as base64url: for state values. Empty (and
/// an error in the log) when the generator fails.
std::string RandomUrlSafe(size_t bytes);

/// The claims (payload) of a JSON Web Token, unverified: fit only for a token that came straight
/// from the issuer's token endpoint over TLS, which vouches for it.
std::optional<Json> JwtClaims(std::string_view token);

}  // namespace vellaby
