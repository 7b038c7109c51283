/*
 * Reads SQL written for SQLite just far enough to rewrite it for PostgreSQL and to classify it.
 * One scanner walks the text, skipping comments, quoted strings and dollar-quoted bodies whole,
 * and hands bare words and other characters to callbacks. translate numbers the named and ?
 * parameters as $n and turns a json_each call into json_array_elements_text over a cast to json;
 * splitScript cuts a script at semicolons; readsOnly judges a statement by its words. Nothing
 * inside quotes or comments is ever taken as a parameter, semicolon or keyword.
 */
#include "host/db/postgres/pg_sql.h"

#include <algorithm>
#include <array>

namespace host::db::pg {

namespace {

// Bytes from 0x80 up count as letters, so a UTF-8 identifier reads as one word.
bool identStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool identChar(char c) {
    // $ may continue a word but not start one, so a$1 is one word while $1 stays a parameter.
    return identStart(c) || (c >= '0' && c <= '9') || c == '$';
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperWord(std::string_view w) {
    std::string out(w);
    std::transform(out.begin(), out.end(), out.begin(), upper);
    return out;
}

// The end of the quoted or commented part starting at `pos` (pos itself when
// none starts there). `s[pos]` is looked at with what follows it.
size_t skipQuoted(std::string_view s, size_t pos) {
    const size_t n = s.size();
    const char c = s[pos];
    const char next = pos + 1 < n ? s[pos + 1] : '\0';
    // A line comment runs through its line break; with none, to the end.
    if (c == '-' && next == '-') {
        const size_t nl = s.find('\n', pos);
        return nl == std::string_view::npos ? n : nl + 1;
    }
    if (c == '/' && next == '*') {
        int depth = 1;
        size_t p = pos + 2;
        while (p < n && depth > 0) {
            if (s[p] == '/' && p + 1 < n && s[p + 1] == '*') {
                ++depth;
                p += 2;
            } else if (s[p] == '*' && p + 1 < n && s[p + 1] == '/') {
                --depth;
                p += 2;
            } else {
                ++p;
            }
        }
        return p;
    }
    if (c == '\'' || c == '"') {
        // E'...' strings take backslash escapes.
        const bool escapes = c == '\'' && pos > 0 && (s[pos - 1] == 'E' || s[pos - 1] == 'e') &&
                             (pos < 2 || !identChar(s[pos - 2]));
        size_t p = pos + 1;
        while (p < n) {
            // The E must stand alone (xE'...' is a word ending in E). In such a string a backslash
            // takes the next character with it, so an escaped quote does not end the string.
            if (escapes && s[p] == '\\') {
                p += 2;
                continue;
            }
            if (s[p] == c) {
                // A doubled quote stands for itself: 'it''s' is one string.
                if (p + 1 < n && s[p + 1] == c) {
                    p += 2;
                    continue;
                }
                return p + 1;
            }
            ++p;
        }
        return n;
    }
    // A $ right after a word character belongs to that word and opens nothing.
    if (c == '$' && (pos == 0 || !identChar(s[pos - 1]))) {
        // $tag$ ... $tag$ (a tag of letters and digits, or none); $1 is a
        // parameter.
        size_t p = pos + 1;
        // $ then a digit is a parameter, left to the caller.
        if (p < n && s[p] >= '0' && s[p] <= '9') return pos;
        while (p < n && (identStart(s[p]) || (s[p] >= '0' && s[p] <= '9'))) ++p;
        // "$$ ... $$" or "$body$ ... $body$": the text runs to the next identical tag, or to the
        // end when there is none. A $ followed by anything else opens nothing.
        if (p < n && s[p] == '$') {
            const std::string_view tag = s.substr(pos, p - pos + 1);
            const size_t end = s.find(tag, p + 1);
            return end == std::string_view::npos ? n : end + tag.size();
        }
    }
    return pos;
}

// Calls `word(text)` for every bare word and `other(pos)` for every other
// character outside quotes and comments; `quoted(from, to)` for what is
// skipped.
template <typename Word, typename Other, typename Quoted>
void scan(std::string_view s, Word word, Other other, Quoted quoted) {
    // Each callback sets how far to move: words and quoted pieces are taken whole, and other
    // returns the next position, so translate can take "::" at once.
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t end = skipQuoted(s, pos);
        if (end != pos) {
            quoted(pos, end);
            pos = end;
            continue;
        }
        if (identStart(s[pos])) {
            size_t p = pos;
            while (p < s.size() && identChar(s[p])) ++p;
            word(pos, p);
            pos = p;
            continue;
        }
        pos = other(pos);
    }
}

}  // namespace

namespace {

// True when the word at `from`..`to` of `sql` is a call of SQLite's
// json_each: the name, then (past blanks) its parenthesis.
bool jsonEachCall(std::string_view sql, size_t from, size_t to) {
    // Matched in any case; a name after a dot is left alone, and blanks may stand before its
    // parenthesis.
    if (upperWord(sql.substr(from, to - from)) != "JSON_EACH") return false;
    if (from > 0 && sql[from - 1] == '.') return false;
    const size_t next = sql.find_first_not_of(" \t\r\n", to);
    return next != std::string_view::npos && sql[next] == '(';
}

}  // namespace

// "SELECT value FROM json_each(:ids) WHERE id = ?" becomes "SELECT value FROM
// json_array_elements_text(CAST($1 AS json)) WHERE id = $2", with params ":ids" and "".
Translated translate(std::string_view sql) {
    Translated out;
    out.sql.reserve(sql.size() + 8);
    // The parentheses open, and the depths at which a list of json_each
    // opened (its argument is closed with the cast to json).
    int depth = 0;
    bool listOpens = false;
    std::vector<int> lists;
    // A named parameter used twice gets one number; every ? gets a new one, since an empty name is
    // never looked up.
    auto number = [&](std::string name) {
        if (!name.empty()) {
            for (size_t i = 0; i < out.params.size(); ++i)
                if (out.params[i] == name) return i + 1;
        }
        out.params.push_back(std::move(name));
        return out.params.size();
    };
    scan(
        sql,
        [&](size_t from, size_t to) {
            if (jsonEachCall(sql, from, to)) {
                out.sql.append("json_array_elements_text");
                // Blanks between the name and its parenthesis go through the other callback and
                // leave listOpens set.
                listOpens = true;
                return;
            }
            out.sql.append(sql.substr(from, to - from));
        },
        [&](size_t pos) {
            const char c = sql[pos];
            if (c == '(') {
                ++depth;
                if (!listOpens) {
                    out.sql += c;
                    return pos + 1;
                }
                listOpens = false;
                // The depth is kept so that only the parenthesis closing this call adds " AS
                // json"; parentheses nested inside the argument pass unchanged.
                lists.push_back(depth);
                out.sql.append("(CAST(");
                return pos + 1;
            }
            if (c == ')') {
                if (!lists.empty() && lists.back() == depth) {
                    lists.pop_back();
                    out.sql.append(" AS json)");
                }
                --depth;
                out.sql += c;
                return pos + 1;
            }
            // A cast's "::" is copied whole, so its second colon is not read as starting a
            // parameter.
            if (c == ':' && pos + 1 < sql.size() && sql[pos + 1] == ':') {
                out.sql.append("::");
                return pos + 2;
            }
            if (c == ':' && pos + 1 < sql.size() && identStart(sql[pos + 1])) {
                size_t p = pos + 1;
                while (p < sql.size() && identChar(sql[p]) && sql[p] != '$') ++p;
                out.sql += "$" + std::to_string(number(std::string(sql.substr(pos, p - pos))));
                return p;
            }
            if (c == '?') {
                out.sql += "$" + std::to_string(number(""));
                return pos + 1;
            }
            out.sql += c;
            return pos + 1;
        },
        [&](size_t from, size_t to) { out.sql.append(sql.substr(from, to - from)); });
    return out;
}

// Pieces are views into sql without their ';', blanks kept; a piece of blanks or comments alone is
// dropped: "a; ;-- x\n b" gives "a" and "-- x\n b".
std::vector<std::string_view> splitScript(std::string_view sql) {
    std::vector<std::string_view> out;
    size_t start = 0;
    bool content = false;
    auto finish = [&](size_t end) {
        if (content) {
            std::string_view piece = sql.substr(start, end - start);
            out.push_back(piece);
        }
        content = false;
    };
    scan(
        sql, [&](size_t, size_t) { content = true; },
        [&](size_t pos) {
            const char c = sql[pos];
            if (c == ';') {
                finish(pos);
                start = pos + 1;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                content = true;
            }
            return pos + 1;
        },
        [&](size_t from, size_t to) {
            // A comment alone is no statement; a quoted string is.
            if (sql[from] == '\'' || sql[from] == '"' || sql[from] == '$') content = true;
            (void)to;
        });
    // The last piece needs no closing semicolon.
    finish(sql.size());
    return out;
}

namespace {

// Bare words only, in upper case: a word inside a string, a quoted identifier or a comment is not
// seen.
std::vector<std::string> words(std::string_view sql) {
    std::vector<std::string> out;
    scan(
        sql, [&](size_t from, size_t to) { out.push_back(upperWord(sql.substr(from, to - from))); },
        [](size_t pos) { return pos + 1; }, [](size_t, size_t) {});
    return out;
}

}  // namespace

// The first word must open a query, and no word anywhere may write, so SELECT ... INTO, SELECT
// nextval(...) or a WITH holding an INSERT reads as writing; a bare column or table name equal to
// one of these words does too.
bool readsOnly(std::string_view sql) {
    const std::vector<std::string> w = words(sql);
    // Empty or comment-only text is not a read.
    if (w.empty()) return false;
    static const std::array<const char*, 5> queries = {"SELECT", "VALUES", "TABLE", "WITH", "SHOW"};
    if (std::find(queries.begin(), queries.end(), w[0]) == queries.end()) return false;
    static const std::array<const char*, 27> writing = {"INSERT",
                                                        "UPDATE",
                                                        "DELETE",
                                                        "MERGE",
                                                        "INTO",
                                                        "CREATE",
                                                        "DROP",
                                                        "ALTER",
                                                        "TRUNCATE",
                                                        "COPY",
                                                        "GRANT",
                                                        "REVOKE",
                                                        "LOCK",
                                                        "CALL",
                                                        "DO",
                                                        "NEXTVAL",
                                                        "SETVAL",
                                                        "SET_CONFIG",
                                                        "LO_IMPORT",
                                                        "LO_EXPORT",
                                                        "LO_UNLINK",
                                                        "DBLINK",
                                                        "DBLINK_EXEC",
                                                        "PG_TERMINATE_BACKEND",
                                                        "PG_CANCEL_BACKEND",
                                                        "PG_RELOAD_CONF",
                                                        "PG_ROTATE_LOGFILE"};
    for (const std::string& word : w) {
        if (std::find(writing.begin(), writing.end(), word) != writing.end()) return false;
        // Every advisory-lock function, matched by its prefix, counts as writing.
        if (word.rfind("PG_ADVISORY", 0) == 0 || word.rfind("PG_TRY_ADVISORY", 0) == 0)
            return false;
    }
    return true;
}

}  // namespace host::db::pg
