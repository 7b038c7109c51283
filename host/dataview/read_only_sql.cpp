/*
 * Screens a definition's SQL in one pass over its text, skipping quoted names and strings and line
 * and block comments, and checking each whole word. The first word must open a query, and no word
 * may be one that writes. notAQuery gives the reason in English, and writingSqlRefusal wraps any
 * non-empty reason in the operator's refusal. Both depend only on the text.
 */
#include "host/dataview/read_only_sql.h"

#include <array>
#include <cctype>

#include "host/value/ascii.h"

namespace host::dataview {
namespace {

// Bytes from 0x80 up count as word characters, so a name with non-ASCII letters, or one like
// update_time, stays one word and matches no keyword.
bool wordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

constexpr std::array<std::string_view, 12> kWritingWords = {
    "INSERT", "UPDATE", "DELETE", "RETURNING", "CREATE", "DROP",
    "ALTER",  "ATTACH", "DETACH", "PRAGMA",    "VACUUM", "REINDEX"};

// Why `sql` is no query, in English for the definition's author; "" when it
// reads only.
std::string notAQuery(std::string_view sql) {
    std::string first;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        // A quote runs to the next identical character (a bracket to ']'); an unclosed one
        // swallows the rest of the text, and the loop's increment steps past the closing
        // character.
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            size_t j = i + 1;
            while (j < sql.size() && sql[j] != close) ++j;
            i = j;
            continue;
        }
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 1;
            continue;
        }
        // Only the start of a word is checked; i then jumps to the word's last character.
        if (!wordChar(c) || (i > 0 && wordChar(sql[i - 1]))) continue;
        size_t j = i;
        while (j < sql.size() && wordChar(sql[j])) ++j;
        const std::string word = asciiUpper(std::string(sql.substr(i, j - i)));
        if (first.empty()) {
            first = word;
            if (word != "SELECT" && word != "WITH" && word != "VALUES")
                return "the sql must be a query (SELECT), not " + word;
        }
        for (std::string_view writing : kWritingWords) {
            if (word == writing) return "the sql must only read, but it has " + word;
        }
        if (word == "REPLACE") {
            // replace(text, from, to) is a function; REPLACE INTO writes.
            size_t k = j;
            while (k < sql.size() && std::isspace(static_cast<unsigned char>(sql[k]))) ++k;
            if (k >= sql.size() || sql[k] != '(')
                return "the sql must only read, but it has REPLACE";
        }
        i = j - 1;
    }
    // Text made only of comments or quoted parts has no word and gets this reason too.
    if (first.empty()) return "the sql is empty";
    return {};
}

}  // namespace

std::string writingSqlRefusal(std::string_view sql) {
    const std::string why = notAQuery(sql);
    if (why.empty()) return {};
    return "数据窗口的语句只能是查询，不能修改数据库（" + why + "）";
}

}  // namespace host::dataview
