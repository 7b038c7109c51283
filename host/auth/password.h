#pragma once
// Operator passwords: stored as crypt(3) strings (yescrypt, or SHA-512 where
// yescrypt is unavailable) with a fresh random salt; never in clear text.

#include <optional>
#include <string>
#include <string_view>

namespace host::auth {

// The hash string to store for `password`; nullopt when the system cannot
// produce a salt or a hash.
std::optional<std::string> hashPassword(std::string_view password);

// True when `password` hashes to `stored`. A malformed or empty stored string
// never verifies.
bool verifyPassword(std::string_view password, std::string_view stored);

}  // namespace host::auth
