/*
 * Keeps an ini file as its list of lines: reload() fills the list, read() scans it section by
 * section, and write() edits it in place before save() rewrites the whole file from it. Lines that
 * write() never touches keep their text and order. A failure recorded by reload() makes write()
 * refuse.
 */
#include "host/ui/ini_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "host/ui/text_util.h"
#include "host/value/ascii.h"

namespace host::ui {

using detail::trim;
using host::equalsNoCase;

namespace {

// The section name of a "[name]" line.
std::optional<std::string_view> sectionOf(std::string_view line) {
    // Trimmed first, so a header with blanks around or inside the brackets still names the trimmed
    // section.
    line = trim(line);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']')
        return trim(line.substr(1, line.size() - 2));
    return std::nullopt;
}

// Blank lines count as comments, so they never parse as entries.
bool isComment(std::string_view line) {
    line = trim(line);
    return line.empty() || line.front() == ';' || line.front() == '#';
}

// Key and value of a "key=value" line.
std::optional<std::pair<std::string_view, std::string_view>> entryOf(std::string_view line) {
    if (isComment(line)) return std::nullopt;
    // Split at the first '=' only: "path=a=b" gives key "path" and value "a=b".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return std::make_pair(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    reload();
}

void IniFile::reload() {
    lines_.clear();
    readFailure_.clear();
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path_, ec);
    // Tested ahead of ec, so a missing file reads as empty with no failure, and a later write
    // creates it.
    if (status.type() == std::filesystem::file_type::not_found) return;
    if (ec || status.type() != std::filesystem::file_type::regular) {
        readFailure_ = "它不是一个文件";
        return;
    }
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        readFailure_ = errno == EACCES ? "没有读取它的权限" : "无法打开它";
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        // Drops the carriage return of CRLF lines; save() writes plain '\n', so a file that has
        // been written ends up with LF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
    }
    // getline stops at the end of the file by setting eof and fail; only bad marks a real read
    // error, and then none of the lines read is kept.
    if (in.bad()) {
        lines_.clear();
        readFailure_ = "读取时出错";
        return;
    }
    // A UTF-8 byte order mark would otherwise stick to the first section name.
    if (!lines_.empty() && lines_[0].rfind("\xEF\xBB\xBF", 0) == 0) lines_[0].erase(0, 3);
}

std::string IniFile::read(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const {
    bool inSection = false;
    for (const std::string& line : lines_) {
        if (auto name = sectionOf(line)) {
            // A section repeated later in the file turns matching on again, and the first matching
            // key in file order wins.
            inSection = equalsNoCase(*name, section);
            continue;
        }
        if (!inSection) continue;
        if (auto entry = entryOf(line); entry && equalsNoCase(entry->first, key))
            return std::string(entry->second);
    }
    return std::string(defaultValue);
}

bool IniFile::write(std::string_view section, std::string_view key, std::string_view value) {
    // A file that could not be read would lose every other line.
    if (!readFailure_.empty()) return false;
    const std::string newLine = std::string(key) + "=" + std::string(value);
    bool inSection = false;
    std::optional<size_t> sectionEnd;  // index after the section's last entry
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (auto name = sectionOf(lines_[i])) {
            inSection = equalsNoCase(*name, section);
            // When the section is repeated, the insertion point moves to its last occurrence.
            if (inSection) sectionEnd = i + 1;
            continue;
        }
        if (!inSection) continue;
        if (auto entry = entryOf(lines_[i]); entry && equalsNoCase(entry->first, key)) {
            lines_[i] = newLine;
            return save();
        }
        // Only non-blank lines extend the section: with "[a]", "x=1", "", "[b]", a new a/y goes in
        // at index 2, before the blank line ahead of [b].
        if (!trim(lines_[i]).empty()) sectionEnd = i + 1;
    }
    if (sectionEnd) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), newLine);
    } else {
        // Keeps one blank line between the old last line and the appended section.
        if (!lines_.empty() && !trim(lines_.back()).empty()) lines_.emplace_back();
        lines_.push_back("[" + std::string(section) + "]");
        lines_.push_back(newLine);
    }
    return save();
}

// Truncates the file and rewrites every line; on failure lines_ still holds the new value, so
// read() returns it though the file does not.
bool IniFile::save() const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : lines_) out << line << '\n';
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace host::ui
