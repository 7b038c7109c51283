#include "host/app/app_env.h"

#include "host/ui/ini_file.h"

namespace host::app {
namespace {
// A default no stored value can equal: tells a missing key from an empty one.
constexpr std::string_view kMissing = "\x01missing\x01";
}  // namespace

std::string AppEnv::read(std::string_view key, std::string_view defaultValue) const {
    return ini_.read(kAppEnvSection, key, defaultValue);
}

std::optional<std::string> AppEnv::find(std::string_view key) const {
    std::string v = ini_.read(kAppEnvSection, key, kMissing);
    if (v == kMissing) return std::nullopt;
    return v;
}

bool AppEnv::write(std::string_view key, std::string_view value) {
    return ini_.write(kAppEnvSection, key, value);
}

}  // namespace host::app
