/*
 * Rewrites a statement that names a whole set of rows as `:rows` into text for one row, and then
 * runs it once per row. The text is split into tokens that skip blanks, comments and quoted parts,
 * so a `:rows` inside a string or a comment is never counted. withoutRows() tries the flat form,
 * and if that fails sqliteEachRowText() falls back to a one-row subquery. Both forms name the
 * columns through rowParameter(). stepEachRow() later binds those same names per row, so its
 * parameter lookup matches whichever form was produced.
 */
#include "host/db/sqlite/sqlite_each_row.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "host/db/engine.h"
#include "host/db/row_set.h"
#include "host/db/sqlite/sqlite_rows.h"

namespace host::db {

namespace {

// A token of a statement's text: a word (a name or a keyword), the rows'
// marker `:rows`, or anything else (a quoted text or name, a number, a
// parameter, a sign). `depth`: the parentheses open before it.
struct Token {
    // Both parentheses of a pair carry the depth outside them: in `a (b) c`, the tokens `(`, `)`
    // and `c` have depth 0 and `b` has depth 1.
    enum class Kind { Word, Marker, Other };
    Kind kind;
    size_t from, to;
    int depth;
};

bool wordStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool wordChar(char c) {
    return wordStart(c) || (c >= '0' && c <= '9') || c == '$';
}

bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
               return lower(x) == lower(y);
           });
}

// The end of the quoted text or name opened at `at`.
size_t quotedEnd(std::string_view sql, size_t at) {
    // A doubled quote such as `'it''s'` comes out as two adjacent quoted tokens, `'it'` and `'s'`,
    // both of kind Other, so the split does no harm. A quote never closed runs to the end of the
    // text.
    const char close = sql[at] == '[' ? ']' : sql[at];
    const size_t end = sql.find(close, at + 1);
    return end == std::string_view::npos ? sql.size() : end + 1;
}

// The end of the blank or comment at `at` (`at` itself when there is none).
size_t blankEnd(std::string_view sql, size_t at) {
    const char c = sql[at];
    const char next = at + 1 < sql.size() ? sql[at + 1] : '\0';
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return at + 1;
    if (c == '-' && next == '-') {
        const size_t end = sql.find('\n', at);
        return end == std::string_view::npos ? sql.size() : end + 1;
    }
    if (c == '/' && next == '*') {
        const size_t end = sql.find("*/", at + 2);
        return end == std::string_view::npos ? sql.size() : end + 2;
    }
    return at;
}

std::vector<Token> tokens(std::string_view sql) {
    std::vector<Token> out;
    int depth = 0;
    size_t at = 0;
    while (at < sql.size()) {
        if (const size_t blank = blankEnd(sql, at); blank != at) {
            at = blank;
            continue;
        }
        const char c = sql[at];
        Token t{Token::Kind::Other, at, at + 1, depth};
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            t.to = quotedEnd(sql, at);
        } else if (wordStart(c)) {
            while (t.to < sql.size() && wordChar(sql[t.to])) ++t.to;
            t.kind = Token::Kind::Word;
        } else if (c >= '0' && c <= '9') {  // a number, its point and exponent with it
            while (t.to < sql.size() && (wordChar(sql[t.to]) || sql[t.to] == '.')) ++t.to;
        } else if ((c == ':' || c == '@' || c == '$') && t.to < sql.size() &&
                   wordStart(sql[t.to])) {
            while (t.to < sql.size() && wordChar(sql[t.to])) ++t.to;
            // The match is exact and case-sensitive: `:ROWS` or `:rowsx` stays Other.
            if (sql.substr(at, t.to - at) == ":rows") t.kind = Token::Kind::Marker;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            t.depth = --depth;
        }
        out.push_back(t);
        at = t.to;
    }
    return out;
}

std::string rowParameter(size_t col) {
    // Parameters are numbered from one: column 0 gets the suffix `_1`.
    return std::string(kRowsParameter) + "_" + std::to_string(col + 1);
}

// A part of the text put in place of another.
struct Replacement {
    size_t from, to;
    std::string text;
};

// The parts must not overlap; after sorting, each is copied in order with the text between them.
std::string replaced(std::string_view sql, std::vector<Replacement> parts) {
    std::sort(parts.begin(), parts.end(),
              [](const Replacement& a, const Replacement& b) { return a.from < b.from; });
    std::string out;
    size_t copied = 0;
    for (const Replacement& p : parts) {
        out.append(sql.substr(copied, p.from - copied));
        out += p.text;
        copied = p.to;
    }
    out.append(sql.substr(copied));
    return out;
}

// The text without the rows' FROM, each `alias.column` its parameter; none
// when the statement is not of that form (see the header).
std::optional<std::string> withoutRows(std::string_view sql, const std::vector<Token>& toks,
                                       size_t marker, const RowSet& rows) {
    const auto text = [&](size_t i) { return sql.substr(toks[i].from, toks[i].to - toks[i].from); };
    const auto isWord = [&](size_t i, std::string_view w) {
        return i < toks.size() && toks[i].kind == Token::Kind::Word && sameWord(text(i), w);
    };
    const size_t alias = marker + 2;
    // The flat form needs a leading UPDATE or INSERT and `FROM :rows AS <word>` outside any
    // parentheses. Only WHERE, RETURNING or the end may follow, so even a trailing `;` sends the
    // statement to the subquery form.
    if (!(isWord(0, "UPDATE") || isWord(0, "INSERT")) || toks[marker].depth != 0 || marker == 0 ||
        !isWord(marker - 1, "FROM") || !isWord(marker + 1, "AS") || alias >= toks.size() ||
        toks[alias].kind != Token::Kind::Word)
        return std::nullopt;
    const size_t after = alias + 1;
    if (after < toks.size() && !isWord(after, "WHERE") && !isWord(after, "RETURNING"))
        return std::nullopt;
    const std::string_view name = text(alias);
    // The first part removes the tokens from FROM through the alias.
    std::vector<Replacement> parts{{toks[marker - 1].from, toks[alias].to, ""}};
    for (size_t i = 0; i < toks.size(); ++i) {
        // Any bare word equal to the alias, matched case-insensitively, must be `alias.column`. A
        // column `r` of another table, as in `t.r`, has no `.` after it, so the whole statement
        // falls back to the subquery.
        if (i == alias || !isWord(i, name)) continue;
        if (i + 2 >= toks.size() || text(i + 1) != "." || toks[i + 2].kind != Token::Kind::Word)
            return std::nullopt;
        const auto& columns = rows.columns();
        const auto col = std::find_if(columns.begin(), columns.end(),
                                      [&](const auto& c) { return sameWord(c.name, text(i + 2)); });
        if (col == columns.end()) return std::nullopt;
        // With columns (a, b), `r.b` becomes the `_2` parameter and `r.a` the `_1` parameter.
        parts.push_back({toks[i].from, toks[i + 2].to,
                         rowParameter(static_cast<size_t>(col - columns.begin()))});
    }
    return replaced(sql, std::move(parts));
}

Status bindCell(EngineStatement& stmt, int index, const RowSet& rows, size_t row, size_t col) {
    // Text is bound without a copy, so `rows` must outlive the statement's bindings.
    if (rows.isNull(row, col)) return stmt.bindNull(index);
    switch (rows.columns()[col].kind) {
        case RowSet::Kind::Text:
        case RowSet::Kind::DateTime:
            // The set stays as it is until the statement's bindings are cleared.
            return stmt.bindTextInPlace(index, rows.textAt(row, col));
        case RowSet::Kind::Integer:
            return stmt.bindInt(index, rows.integerAt(row, col));
        case RowSet::Kind::Number: {
            // sqliteNumber() decides whether the value binds as an integer or as a double.
            const SqliteNumber n = sqliteNumber(rows, row, col);
            return n.whole ? stmt.bindInt(index, n.integer) : stmt.bindDouble(index, n.real);
        }
    }
    return Status::failure("a row's value of an unknown kind");
}

}  // namespace

std::string sqliteEachRowText(std::string_view sql, const RowSet& rows) {
    const std::vector<Token> toks = tokens(sql);
    size_t marker = toks.size();
    for (size_t i = 0; i < toks.size(); ++i) {
        if (toks[i].kind != Token::Kind::Marker) continue;
        if (marker != toks.size()) return {};
        marker = i;
    }
    if (marker == toks.size()) return {};
    if (std::optional<std::string> text = withoutRows(sql, toks, marker, rows)) return *text;
    // With columns (a, b) the marker becomes `(SELECT <p>_1 AS a, <p>_2 AS b)`, where the column
    // names are put in as they stand.
    std::string one = "(SELECT ";
    const auto& columns = rows.columns();
    for (size_t c = 0; c < columns.size(); ++c)
        one += (c ? ", " : "") + rowParameter(c) + " AS " + columns[c].name;
    one += ")";
    return replaced(sql, {{toks[marker].from, toks[marker].to, one}});
}

Status stepEachRow(EngineStatement& stmt, const RowSet& rows, int64_t& changes) {
    const size_t columns = rows.columns().size();
    int index[RowSet::kMostColumns] = {};
    // An index of 0 means the text does not use that column, as when the flat form references only
    // some columns; that column is never bound.
    for (size_t c = 0; c < columns; ++c) index[c] = stmt.parameterIndex(rowParameter(c).c_str());
    changes = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        // A statement keeps its bindings from one step to the next.
        for (size_t c = 0; c < columns; ++c) {
            // The first row binds every used column. Later rows rebind only the values that differ
            // from the row before, relying on bindings kept across reset().
            if (index[c] == 0 || (r > 0 && rows.sameValue(r, r - 1, c))) continue;
            if (Status bound = bindCell(stmt, index[c], rows, r, c); !bound) return bound;
        }
        Result<StepResult> rc = StepResult::Done;
        // Rows a RETURNING yields are stepped past and dropped. A failed step ends the loop with
        // `rc` holding the failure.
        while ((rc = stmt.step()) && *rc == StepResult::Row) {
        }
        if (!rc) return rc.status();
        changes += stmt.changes();
        stmt.reset();
    }
    return Status::success();
}

}  // namespace host::db
