// Find, filter and sort over the primary buffer.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>

#include "host/dataview/find_index.h"
#include "host/dataview/result_grid.h"
#include "host/value/ascii.h"

namespace host::dataview {

// An equality conjunction over columns answers from a hash index. Returns -2
// when the index cannot answer exactly (the caller scans instead).
long ResultGrid::findByIndex(const expr::Expression& e, long from, long to) {
    auto terms = e.equalityConjunction();
    if (!terms || terms->empty() || terms->size() > 4) return -2;
    std::sort(terms->begin(), terms->end(),
              [](const auto& a, const auto& b) { return a.column < b.column; });
    std::vector<int> columns;
    Arena scratch;
    findKey_.clear();
    for (const auto& t : *terms) {
        if (t.column >= columnCount()) return -2;
        if (!columns.empty() && columns.back() == t.column) return -2;
        const ColumnType& type = def_->columns[t.column].type;
        std::optional<Cell> cell;
        if (type.kind == ColumnType::Char) {
            if (t.literal.type() != ValueType::String) return -2;
            cell = Cell::makeText(t.literal.str(), scratch);
        } else if (type.isNumeric()) {
            if (!t.literal.isNumber()) return -2;
            cell = toCell(t.literal, type, scratch);
            // A literal with more places than the column never matches exactly
            // after rounding: leave it to the scan.
            if (!cell || cell->decimal(scratch) != *t.literal.toDecimal()) return -2;
        } else {
            return -2;
        }
        columns.push_back(t.column);
        appendKey(findKey_, *cell, scratch);
    }
    FindIndexes& idx = store_->indexes();
    if (!idx.ensure(columns)) return -2;
    return idx.find(columns, findKey_, from, to);
}

namespace {

bool isFindBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isNameChar(char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (!first && c >= '0' && c <= '9');
}

// The quoted literal starting at s[i] (its opening quote), with i moved past
// the closing quote; nullopt when it is not closed. `escaped` tells that it
// holds a ~ or a doubled quote.
std::optional<std::string_view> scanLiteral(std::string_view s, size_t& i, bool& escaped) {
    const char quote = s[i++];
    const size_t start = i;
    escaped = false;
    while (true) {
        if (i >= s.size()) return std::nullopt;
        // The next quote, and a ~ before it (which takes the character
        // after it, a quote too).
        const char* from = s.data() + i;
        const auto* q = static_cast<const char*>(std::memchr(from, quote, s.size() - i));
        if (!q) return std::nullopt;
        if (const auto* t =
                static_cast<const char*>(std::memchr(from, '~', static_cast<size_t>(q - from)))) {
            escaped = true;
            i = static_cast<size_t>(t - s.data()) + 2;
            continue;
        }
        i = static_cast<size_t>(q - s.data());
        if (i + 1 < s.size() && s[i + 1] == quote) {
            escaped = true;
            i += 2;
            continue;
        }
        break;
    }
    const std::string_view literal = s.substr(start, i - start);
    ++i;
    return literal;
}

// "and" in any letter case followed by a blank or "(" at s[i].
bool andAt(std::string_view s, size_t i) {
    return i + 3 < s.size() && (s[i] | 0x20) == 'a' && (s[i + 1] | 0x20) == 'n' &&
           (s[i + 2] | 0x20) == 'd' && (s[i + 3] == ' ' || s[i + 3] == '\t' || s[i + 3] == '(');
}

// Reads `name = 'text' and name = 'text' ...`, calling onTerm(name, literal,
// escaped) for each term; false when the text has any other form or onTerm
// refuses a term.
template <class OnTerm>
bool scanEqualityTerms(std::string_view s, OnTerm&& onTerm) {
    size_t i = 0;
    auto blanks = [&] {
        while (i < s.size() && isFindBlank(s[i])) ++i;
    };
    while (true) {
        blanks();
        const size_t start = i;
        while (i < s.size() && isNameChar(s[i], i == start)) ++i;
        if (i == start) return false;
        const std::string_view name = s.substr(start, i - start);
        blanks();
        if (i >= s.size() || s[i] != '=') return false;
        ++i;
        blanks();
        if (i >= s.size() || (s[i] != '\'' && s[i] != '"')) return false;
        bool escaped = false;
        const std::optional<std::string_view> literal = scanLiteral(s, i, escaped);
        if (!literal || !onTerm(name, *literal, escaped)) return false;
        blanks();
        if (i == s.size()) return true;
        if (!andAt(s, i)) return false;
        i += 3;
    }
}

// A literal's text: ~n ~t ~r are control characters, ~ takes the next
// character, a doubled quote is one quote.
void unescapeLiteral(std::string_view literal, std::string& out) {
    out.clear();
    for (size_t k = 0; k < literal.size(); ++k) {
        char c = literal[k];
        if (c == '~' && k + 1 < literal.size()) {
            char n = literal[++k];
            out.push_back(n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n);
        } else if ((c == '\'' || c == '"') && k + 1 < literal.size() && literal[k + 1] == c) {
            out.push_back(c);
            ++k;
        } else {
            out.push_back(c);
        }
    }
}

}  // namespace

bool ResultGrid::readQuickShape(std::string_view s) {
    const std::vector<std::string>& parts = quickShape_.parts;
    if (parts.empty()) return false;
    const size_t terms = parts.size() - 1;
    quickLiterals_.resize(terms);
    size_t at = 0;
    for (size_t k = 0; k < terms; ++k) {
        const std::string& part = parts[k];  // ends with the opening quote
        if (s.substr(at, part.size()) != part) return false;
        at += part.size();
        const char quote = part.back();
        const char* from = s.data() + at;
        const auto* close = static_cast<const char*>(std::memchr(from, quote, s.size() - at));
        if (!close || std::memchr(from, '~', static_cast<size_t>(close - from))) return false;
        const auto end = static_cast<size_t>(close - s.data());
        if (end + 1 < s.size() && s[end + 1] == quote) return false;
        quickLiterals_[k] = s.substr(at, end - at);
        at = end;  // the next part begins with the closing quote
    }
    if (s.substr(at) != parts[terms]) return false;
    findKey_.clear();
    for (int term : quickShape_.termOf) appendTextKey(findKey_, quickLiterals_[term]);
    return true;
}

bool ResultGrid::readQuickTerms(std::string_view s) {
    quickShape_.parts.clear();
    quickTerms_.clear();
    const bool scanned =
        scanEqualityTerms(s, [&](std::string_view name, std::string_view literal, bool escaped) {
            const int column = quickColumn(name);
            if (column < 0 || column >= columnCount() ||
                def_->columns[column].type.kind != ColumnType::Char)
                return false;
            quickTerms_.push_back({column, literal, escaped, static_cast<int>(quickTerms_.size())});
            return true;
        });
    if (!scanned || quickTerms_.size() > 4) return false;
    // The parts around the quoted texts, before the terms go in column order.
    std::vector<std::string> parts;
    size_t after = 0;  // where the part before the next quoted text begins
    for (const QuickTerm& t : quickTerms_) {
        const auto start = static_cast<size_t>(t.literal.data() - s.data());
        parts.emplace_back(s.substr(after, start - after));
        after = start + t.literal.size();
    }
    parts.emplace_back(s.substr(after));
    // At most four terms, mostly written in column order already.
    for (size_t i = 1; i < quickTerms_.size(); ++i)
        for (size_t j = i; j > 0 && quickTerms_[j].column < quickTerms_[j - 1].column; --j)
            std::swap(quickTerms_[j], quickTerms_[j - 1]);
    quickColumns_.clear();
    findKey_.clear();
    std::vector<int> termOf;
    for (const QuickTerm& t : quickTerms_) {
        if (!quickColumns_.empty() && quickColumns_.back() == t.column) return false;
        quickColumns_.push_back(t.column);
        termOf.push_back(t.order);
        if (!t.escaped) {
            appendTextKey(findKey_, t.literal);
            continue;
        }
        unescapeLiteral(t.literal, quickText_);
        appendTextKey(findKey_, quickText_);
    }
    quickShape_.parts = std::move(parts);
    quickShape_.columns = quickColumns_;
    quickShape_.termOf = std::move(termOf);
    return true;
}

// `name = 'text' and name = 'text' ...` over text columns, read without the
// expression parser (the same lexical rules: ~ takes the next character,
// ~n ~t ~r are control characters, a doubled quote is one quote) and answered
// from the index. -2 when the text has any other form.
long ResultGrid::quickFind(std::string_view s, long from, long to) {
    if (!readQuickShape(s) && !readQuickTerms(s)) return -2;
    FindIndexes& idx = store_->indexes();
    if (!idx.ensure(quickShape_.columns)) return -2;
    return idx.find(quickShape_.columns, findKey_, from, to);
}

int ResultGrid::quickColumn(std::string_view name) {
    for (const QuickName& known : quickNames_)
        if (known.name == name) return known.column;
    const int column = columnIndex(name);
    if (quickNames_.size() < 8) quickNames_.push_back({std::string(name), column});
    return column;
}

long ResultGrid::find(std::string_view text, long from, long to) {
    long n = rowCount();
    if (n > 0) {
        long quick = quickFind(text, std::clamp(from, 1L, n), std::clamp(to, 1L, n));
        if (quick != -2) return quick;
    }
    auto compiled = compile(text);
    if (!compiled) {
        setError("find: " + compiled.message());
        return -1;
    }
    const expr::Expression& e = **compiled;
    if (n == 0) return 0;
    from = std::clamp(from, 1L, n);
    to = std::clamp(to, 1L, n);
    long hit = findByIndex(e, from, to);
    if (hit != -2) return hit;
    if (from <= to) {
        for (long r = from; r <= to; ++r)
            if (e.test(*this, r)) return r;
    } else {
        for (long r = from; r >= to; --r)
            if (e.test(*this, r)) return r;
    }
    return 0;
}

int ResultGrid::setFilter(std::string_view text) {
    std::string t = trimBlanks(text);
    if (t.empty()) {
        filter_.reset();
        filterText_.clear();
        return 1;
    }
    auto e = compile(t);
    if (!e) {
        setError("setFilter: " + e.message());
        return -1;
    }
    filter_ = *e;
    filterText_ = t;
    return 1;
}

int ResultGrid::filter() {
    auto& primary = store_->buffer(Buffer::Primary);
    auto& filtered = store_->buffer(Buffer::Filtered);
    if (!filter_) {
        if (filtered.empty()) return 1;
        primary.insert(primary.end(), filtered.begin(), filtered.end());
        filtered.clear();
    } else {
        // Evaluate every row as part of the primary buffer, then split.
        primary.insert(primary.end(), filtered.begin(), filtered.end());
        filtered.clear();
        store_->touch();
        std::vector<uint32_t> keep;
        keep.reserve(primary.size());
        std::vector<char> pass(primary.size());
        for (size_t i = 0; i < primary.size(); ++i)
            pass[i] = filter_->test(*this, static_cast<long>(i + 1));
        for (size_t i = 0; i < primary.size(); ++i)
            (pass[i] ? keep : filtered).push_back(primary[i]);
        primary.swap(keep);
    }
    store_->indexes().invalidatePositions();
    afterRowsChanged();
    return 1;
}

int ResultGrid::setSort(std::string_view shape) {
    std::vector<std::pair<std::shared_ptr<expr::Expression>, bool>> keys;
    std::string s(shape);
    size_t pos = 0;
    int depth = 0;
    std::string part;
    auto flush = [&]() -> bool {
        std::string item = trimBlanks(part);
        part.clear();
        if (item.empty()) return true;
        bool ascending = true;
        size_t sp = item.find_last_of(" \t");
        if (sp != std::string::npos) {
            std::string dir = item.substr(sp + 1);
            if (dir == "A" || dir == "a" || dir == "D" || dir == "d") {
                ascending = dir == "A" || dir == "a";
                item = trimBlanks(item.substr(0, sp));
            }
        }
        auto e = compile(item);
        if (!e) {
            setError("setSort: " + e.message());
            return false;
        }
        keys.emplace_back(*e, ascending);
        return true;
    };
    for (; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 0) {
            if (!flush()) return -1;
            continue;
        }
        part.push_back(c);
    }
    if (!flush()) return -1;
    sortKeys_ = std::move(keys);
    sortText_ = trimBlanks(shape);
    return 1;
}

int ResultGrid::sort() {
    auto& primary = store_->buffer(Buffer::Primary);
    size_t n = primary.size();
    if (sortKeys_.empty() || n < 2) return 1;
    size_t k = sortKeys_.size();
    // Rows the SQL has already ordered (a report whose ORDER BY agrees with
    // its sort) stay as they are: one pass, holding only the keys of the row
    // before, finds no row that belongs before its predecessor (the stable
    // sort would leave every row in place). Keys that are columns are
    // compared in their cells.
    std::vector<int> keyColumns;
    for (const auto& [key, ascending] : sortKeys_) {
        const int c = columnIndex(trimBlanks(key->text()));
        if (c < 0 || c >= columnCount()) {
            keyColumns.clear();
            break;
        }
        keyColumns.push_back(c);
    }
    if (!keyColumns.empty()) {
        const Arena& arena = store_->arena();
        bool ordered = true;
        for (size_t r = 1; r < n && ordered; ++r) {
            const Cell* before = store_->cells(primary[r - 1]);
            const Cell* row = store_->cells(primary[r]);
            for (size_t j = 0; j < k; ++j) {
                const int col = keyColumns[j];
                const int c = compareCells(row[col], before[col], arena);
                if (c == 0) continue;
                ordered = sortKeys_[j].second ? c > 0 : c < 0;
                break;
            }
        }
        if (ordered) return 1;
    } else {
        std::vector<Value> previous(k), current(k);
        bool ordered = true;
        for (size_t r = 0; r < n && ordered; ++r) {
            for (size_t j = 0; j < k; ++j)
                current[j] = sortKeys_[j].first->evaluate(*this, static_cast<long>(r + 1));
            if (r > 0) {
                for (size_t j = 0; j < k; ++j) {
                    const int c = Value::compare(current[j], previous[j]);
                    if (c == 0) continue;
                    ordered = sortKeys_[j].second ? c > 0 : c < 0;
                    break;
                }
            }
            previous.swap(current);
        }
        if (ordered) return 1;
    }
    std::vector<Value> keys(n * k);
    for (size_t r = 0; r < n; ++r)
        for (size_t j = 0; j < k; ++j)
            keys[r * k + j] = sortKeys_[j].first->evaluate(*this, static_cast<long>(r + 1));
    auto before = [&](uint32_t a, uint32_t b) {
        for (size_t j = 0; j < k; ++j) {
            int c = Value::compare(keys[a * k + j], keys[b * k + j]);
            if (c != 0) return sortKeys_[j].second ? c < 0 : c > 0;
        }
        return false;
    };
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), before);
    std::vector<uint32_t> sorted(n);
    for (size_t i = 0; i < n; ++i) sorted[i] = primary[order[i]];
    primary.swap(sorted);
    store_->indexes().invalidatePositions();
    afterRowsChanged();
    return 1;
}

}  // namespace host::dataview
