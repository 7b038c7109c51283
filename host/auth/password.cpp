#include "host/auth/password.h"

#include <crypt.h>

#include <cstring>
#include <memory>

namespace host::auth {

namespace {

std::optional<std::string> cryptWith(std::string_view password, const char* setting) {
    // crypt_data is large (tens of kilobytes): keep it off the stack.
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    std::string pw(password);
    const char* out = crypt_r(pw.c_str(), setting, data.get());
    // Failures come back as null or as a string starting with '*'.
    if (out == nullptr || out[0] == '*' || out[0] == '\0') return std::nullopt;
    return std::string(out);
}

}  // namespace

std::optional<std::string> hashPassword(std::string_view password) {
    if (password.find('\0') != std::string_view::npos) return std::nullopt;
    for (const char* prefix : {"$y$", "$6$"}) {
        char salt[CRYPT_GENSALT_OUTPUT_SIZE];
        // A null random buffer lets the library take its bytes from the system.
        if (crypt_gensalt_rn(prefix, 0, nullptr, 0, salt, sizeof salt) == nullptr) continue;
        if (auto hash = cryptWith(password, salt)) return hash;
    }
    return std::nullopt;
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    if (stored.empty() || stored[0] != '$') return false;
    if (password.find('\0') != std::string_view::npos) return false;
    auto hash = cryptWith(password, std::string(stored).c_str());
    if (!hash || hash->size() != stored.size()) return false;
    // Compare in constant time so that timing tells nothing about the hash.
    unsigned char diff = 0;
    for (size_t i = 0; i < stored.size(); ++i)
        diff |= static_cast<unsigned char>((*hash)[i] ^ stored[i]);
    return diff == 0;
}

}  // namespace host::auth
