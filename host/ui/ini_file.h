#pragma once
// Profile settings in an ini file: "[section]" headers and "key=value" lines.
// Section and key names compare case-insensitively, as profile functions do.
// A write goes to the file at once and keeps every other line (comments, order,
// other sections) as it was.

#include <string>
#include <string_view>
#include <vector>

namespace host::ui {

class IniFile {
  public:
    // Reads `path` when it exists; a missing file reads as empty and is created
    // by the first write.
    explicit IniFile(std::string path);

    [[nodiscard]] const std::string& path() const { return path_; }
    // Why a file that is there could not be read, in the operator's words
    // (a folder, no right to read it, a read error); "" when it was read or
    // is not there. Its settings then read as their defaults, and it is
    // never written over.
    [[nodiscard]] const std::string& readFailure() const { return readFailure_; }

    // The value of section/key, `defaultValue` when either is absent.
    [[nodiscard]] std::string read(std::string_view section, std::string_view key,
                                   std::string_view defaultValue = {}) const;
    // Sets section/key (adding the section or key when missing) and saves the
    // file. false when the file cannot be written; the value is kept in memory.
    bool write(std::string_view section, std::string_view key, std::string_view value);

    // Reads the file again (another program may have changed it).
    void reload();

  private:
    [[nodiscard]] bool save() const;
    std::string path_;
    std::vector<std::string> lines_;
    std::string readFailure_;
};

}  // namespace host::ui
