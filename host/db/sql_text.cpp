/*
 * Small scanners over SQL text that need no full parser. They compare words ignoring case,
 * classify a statement by its first keyword, find the table a write names, and replace a :rows
 * marker with a row source. The private helpers share one convention: they take the text and a
 * position, skip blanks and comments, and return or move on the position past what they read. Only
 * withRowSource steps over quoted literals.
 */
#include "host/db/sql_text.h"

namespace host::db::sql {

namespace {

// ASCII only: bytes outside a–z, including those of 0x80 or more, are left as they are.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// '$' and bytes of 0x80 or more count as word characters, so a UTF-8 name reads as one word.
bool wordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// Skips blanks, "-- ..." and "/* ... */" comments from `pos`.
size_t skipSpace(std::string_view s, size_t pos) {
    while (pos < s.size()) {
        const char c = s[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++pos;
        } else if (c == '-' && pos + 1 < s.size() && s[pos + 1] == '-') {
            const size_t nl = s.find('\n', pos);
            pos = nl == std::string_view::npos ? s.size() : nl + 1;
        } else if (c == '/' && pos + 1 < s.size() && s[pos + 1] == '*') {
            const size_t end = s.find("*/", pos + 2);
            pos = end == std::string_view::npos ? s.size() : end + 2;
        } else {
            break;
        }
    }
    return pos;
}

// Reads a bare word at `pos`.
std::string_view word(std::string_view s, size_t& pos) {
    // Returns an empty view when the next character after the blanks is not a word character.
    pos = skipSpace(s, pos);
    const size_t start = pos;
    while (pos < s.size() && wordChar(s[pos])) ++pos;
    return s.substr(start, pos - start);
}

// Reads a possibly quoted, possibly schema-qualified name; returns its last part.
std::string_view name(std::string_view s, size_t& pos) {
    // Takes parts quoted with "", `` or [], or bare words. Given "main"."items" it returns items.
    // An unterminated quote or a missing part gives an empty view.
    std::string_view last;
    for (;;) {
        pos = skipSpace(s, pos);
        if (pos >= s.size()) return last;
        const char open = s[pos];
        const char close = open == '[' ? ']' : open;
        if (open == '"' || open == '`' || open == '[') {
            const size_t end = s.find(close, pos + 1);
            if (end == std::string_view::npos) return {};
            last = s.substr(pos + 1, end - pos - 1);
            pos = end + 1;
        } else {
            last = word(s, pos);
            if (last.empty()) return {};
        }
        // A '.' right after a part leads on to the next part.
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            continue;
        }
        return last;
    }
}

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// The first word, upper-cased into the caller's buffer and cut off at 16 characters. Leading '('
// are skipped, so "(select" gives "SELECT".
std::string_view firstKeyword(std::string_view sql, char (&buf)[16]) {
    size_t pos = skipSpace(sql, 0);
    while (pos < sql.size() && sql[pos] == '(') pos = skipSpace(sql, pos + 1);
    size_t n = 0;
    while (pos < sql.size() && n < sizeof buf && wordChar(sql[pos])) buf[n++] = upper(sql[pos++]);
    return std::string_view(buf, n);
}

Kind kindOf(std::string_view sql) {
    char buf[16];
    const std::string_view k = firstKeyword(sql, buf);
    if (k == "INSERT" || k == "UPDATE" || k == "DELETE" || k == "REPLACE") return Kind::Write;
    if (k == "CREATE" || k == "DROP" || k == "ALTER") return Kind::Schema;
    if (k == "BEGIN" || k == "COMMIT" || k == "END" || k == "ROLLBACK" || k == "SAVEPOINT" ||
        k == "RELEASE")
        return Kind::Control;
    // Any other first word, including WITH, counts as Read.
    return Kind::Read;
}

// "INSERT OR IGNORE INTO main.t" gives "t". Any other verb, or a missing INTO/FROM, gives an empty
// view.
std::string_view writeTarget(std::string_view sql) {
    size_t pos = 0;
    const std::string_view verb = word(sql, pos);
    // The word is read from a copy of pos, so pos moves only when the word matches.
    auto next = [&](std::string_view expected) {
        size_t p = pos;
        if (!equalsIgnoreCase(word(sql, p), expected)) return false;
        pos = p;
        return true;
    };
    auto skipOrConflict = [&] {
        // "OR REPLACE" / "OR IGNORE" / ...
        if (next("OR")) word(sql, pos);
    };
    if (equalsIgnoreCase(verb, "INSERT")) {
        skipOrConflict();
        if (!next("INTO")) return {};
    } else if (equalsIgnoreCase(verb, "REPLACE")) {
        if (!next("INTO")) return {};
    } else if (equalsIgnoreCase(verb, "UPDATE")) {
        skipOrConflict();
    } else if (equalsIgnoreCase(verb, "DELETE")) {
        if (!next("FROM")) return {};
    } else {
        return {};
    }
    return name(sql, pos);
}

// Replaces each :rows marker that stands alone outside quotes and comments. "::rows" and ":rowsx"
// are left as they are. Returns an empty string when there is no marker.
std::string withRowSource(std::string_view sql, std::string_view source) {
    constexpr std::string_view kMarker = ":rows";
    std::string out;
    bool found = false;
    size_t pos = 0;
    while (pos < sql.size()) {
        const char c = sql[pos];
        // A quoted run is copied up to the next matching quote, or to the end of the text when
        // none follows. A doubled quote reads as two runs side by side.
        if (c == '\'' || c == '"') {
            const size_t end = sql.find(c, pos + 1);
            const size_t to = end == std::string_view::npos ? sql.size() : end + 1;
            out.append(sql.substr(pos, to - pos));
            pos = to;
            continue;
        }
        if ((c == '-' && pos + 1 < sql.size() && sql[pos + 1] == '-') ||
            (c == '/' && pos + 1 < sql.size() && sql[pos + 1] == '*')) {
            // skipSpace() copies the comment together with any comments and blanks that follow it.
            const size_t to = skipSpace(sql, pos);
            out.append(sql.substr(pos, to - pos));
            pos = to;
            continue;
        }
        const size_t after = pos + kMarker.size();
        if (sql.substr(pos, kMarker.size()) == kMarker && (pos == 0 || sql[pos - 1] != ':') &&
            (after >= sql.size() || !wordChar(sql[after]))) {
            out.append(source);
            found = true;
            pos = after;
            continue;
        }
        out.push_back(c);
        ++pos;
    }
    return found ? out : std::string();
}

}  // namespace host::db::sql
