#pragma once
// The ini file's section "app_env": the workstation settings the windows read
// with a default and a few write back.

#include <optional>
#include <string>
#include <string_view>

namespace host::ui {
class IniFile;
}

namespace host::app {

inline constexpr std::string_view kAppEnvSection = "app_env";

class AppEnv {
  public:
    explicit AppEnv(ui::IniFile& ini) : ini_(ini) {}

    // The key's value, `defaultValue` when the key is missing.
    [[nodiscard]] std::string read(std::string_view key, std::string_view defaultValue = {}) const;
    // The key's value; nullopt when the key is missing.
    [[nodiscard]] std::optional<std::string> find(std::string_view key) const;
    // Writes the key back to the file; false when the file cannot be written.
    bool write(std::string_view key, std::string_view value);

  private:
    ui::IniFile& ini_;
};

}  // namespace host::app
