// describe() and modify(): the properties windows read and change by name.
#include <cctype>

#include "host/dataview/column_position.h"
#include "host/dataview/flag.h"
#include "host/dataview/grid_compiled.h"
#include "host/dataview/result_grid.h"
#include "host/value/ascii.h"

namespace host::dataview {

namespace {

// Splits "a.b c.d" on blanks outside quotes.
std::vector<std::string> words(std::string_view text) {
    // Words are split on blanks, and a quote keeps its blanks in the word. The quote characters
    // and any "~" escape stay in the word so that modify can strip and unescape them later. For
    // example, `a.tag='x y' b.x=5` gives the two words "a.tag='x y'" and "b.x=5".
    std::vector<std::string> out;
    std::string cur;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            cur.push_back(c);
            // The character after "~" is copied before the closing-quote test, so "~'" inside
            // single quotes does not end the quote. A "~" that is the last character is copied as
            // it stands.
            if (c == '~' && i + 1 < text.size())
                cur.push_back(text[++i]);
            else if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
            cur.push_back(c);
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            // cur is cleared after the move so the next word starts empty. Repeated blanks give no
            // empty words.
            if (!cur.empty()) out.push_back(std::move(cur)), cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    // The last word has no blank after it. An unclosed quote makes everything from the quote to
    // the end one word.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// "~t", "~n" and "~r" become a tab, a newline and a carriage return. Any other escaped character
// stands for itself, so "~~" gives "~" and "~'" gives "'". A lone trailing "~" is kept.
std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '~' && i + 1 < s.size()) {
            char n = s[++i];
            if (n == 't')
                out.push_back('\t');
            else if (n == 'n')
                out.push_back('\n');
            else if (n == 'r')
                out.push_back('\r');
            else
                out.push_back(n);
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Every object's name, then the columns' and the computed fields', tab-separated.
std::string objectNames(const Definition& def) {
    // The names come in a fixed order: display objects first, then columns, then computed fields.
    // Separators are added only between names, so an empty definition gives "".
    std::string out;
    auto add = [&](const std::string& n) {
        if (!out.empty()) out.push_back('\t');
        out += n;
    };
    for (const auto& o : def.objects) add(o.name);
    for (const auto& c : def.columns) add(c.name);
    for (const auto& c : def.computed) add(c.name);
    return out;
}

// Property `what` of column `col`; "!" for one a column does not have.
std::string columnProperty(const ResultGrid& grid, int col, const std::string& what) {
    // col must be a valid index into the definition's columns; describe only calls this after
    // columnIndex returned 0 or more. Absent optional values and empty strings read as "?", unlike
    // an unknown property, which reads "!".
    const Column& c = grid.definition().columns[col];
    if (what == "visible") return c.visible;
    if (what == "protect") return c.protect;
    if (what == "initial") return c.initial ? *c.initial : "?";
    if (what == "tag") return c.tag ? *c.tag : "?";
    if (what == "coltype") return c.type.toString();
    if (what == "name") return c.name;
    if (what == "dbname") return c.dbName.empty() ? "?" : c.dbName;
    if (what == "format") return c.format;
    if (what == "width") return std::to_string(c.width);
    if (what == "x") return std::to_string(designX(grid, col));
    // id is one-based: column index 0 reads as "1".
    if (what == "id") return std::to_string(col + 1);
    if (what == "tabsequence") return std::to_string(c.tabOrder);
    if (what == "edit.limit") return std::to_string(c.edit.limit);
    if (what == "validation") return c.validation.empty() ? "?" : c.validation;
    if (what == "validationmsg") return c.validationMessage.empty() ? "?" : c.validationMessage;
    if (what == "type") return "column";
    if (what == "band") return c.band;
    return "!";
}

// Property `what` of computed field `comp`; "!" for one it does not have.
std::string computedProperty(const ResultGrid& grid, int comp, const std::string& what) {
    const Computed& c = grid.definition().computed[comp];
    if (what == "visible") return c.visible;
    if (what == "tag") return c.tag ? *c.tag : "?";
    if (what == "format") return c.format;
    if (what == "expression") return c.expression;
    // Computed fields are placed after every column, so with 5 columns computed field 0 asks
    // designX for position 5.
    if (what == "x") return std::to_string(designX(grid, grid.columnCount() + comp));
    if (what == "name") return c.name;
    if (what == "type") return "compute";
    if (what == "band") return c.band;
    return "!";
}

// Property `what` of a text, button or line; "!" for one it does not have.
std::string objectProperty(const ResultGrid& grid, const DisplayObject& o,
                           const std::string& what) {
    if (what == "text") return o.text;
    if (what == "visible") return o.visible;
    if (what == "tag") return o.tag ? *o.tag : "?";
    if (what == "name") return o.name;
    if (what == "band") return o.band;
    if (what == "x") {
        // A column's heading <column>_t is designed above it; other objects
        // stand at the left edge.
        const std::string& n = o.name;
        // The suffix test ignores case. For example, "Qty_T" asks designX for the position of
        // column "Qty".
        if (n.size() > 2 && asciiLower(n.substr(n.size() - 2)) == "_t")
            return std::to_string(designX(grid, grid.columnIndex(n.substr(0, n.size() - 2))));
        return std::to_string(0);
    }
    if (what == "type")
        return o.kind == ObjectKind::Button ? "button"
               : o.kind == ObjectKind::Line ? "line"
                                            : "text";
    return "!";
}

}  // namespace

std::string ResultGrid::describe(std::string_view properties) const {
    auto describeOne = [&](const std::string& p) -> std::string {
        // Without a definition, every requested property reads "!", still one line per word.
        if (!def_) return "!";
        if (p == "datawindow.objects") return objectNames(*def_);
        if (p == "datawindow.readonly") return readOnly_ ? "yes" : "no";
        // A select set by modify takes the place of the definition's SQL, the same text that
        // retrieve runs.
        if (p == "datawindow.table.select") {
            auto it = properties_.find(p);
            return it != properties_.end() ? it->second : def_->sql;
        }
        if (p == "datawindow.table.updatetable")
            return def_->update.table.empty() ? "?" : def_->update.table;
        if (p == "datawindow.column.count") return std::to_string(def_->columns.size());
        if (p == "datawindow.name") return def_->name;
        if (p == "datawindow.title") return def_->title.empty() ? "?" : def_->title;
        // Only the first dot splits the key, so "name.edit.limit" asks the column "name" for
        // "edit.limit".
        auto dot = p.find('.');
        if (dot == std::string::npos) return "!";
        std::string name = p.substr(0, dot), what = p.substr(dot + 1);
        // A value set by modify wins over the definition. Both this key and the keys modify stores
        // are lowercased, so any casing matches.
        if (auto it = properties_.find(p); it != properties_.end()) return it->second;
        // A name is looked up as a column, then as a computed field, then as an object. The first
        // match answers.
        if (int col = def_->columnIndex(name); col >= 0) return columnProperty(*this, col, what);
        if (int comp = def_->computedIndex(name); comp >= 0)
            return computedProperty(*this, comp, what);
        for (const auto& o : def_->objects)
            if (asciiLower(o.name) == name) return objectProperty(*this, o, what);
        return "!";
    };
    std::string result;
    bool first = true;
    // Each property is answered on its own line, in the order asked. Empty input gives "", and no
    // line ends in "\n".
    for (const std::string& prop : words(properties)) {
        if (!first) result.push_back('\n');
        first = false;
        result += describeOne(asciiLower(prop));
    }
    return result;
}

// Every assignment is checked before anything changes. At the first bad word an error text is
// returned and the grid is left as it was. "" means every change was stored.
std::string ResultGrid::modify(std::string_view assignments) {
    if (!def_) return "no definition";
    struct Change {
        std::string key;
        std::string value;
    };
    std::vector<Change> changes;
    // The read-only setting is held here so that it is applied together with the other changes,
    // only when all passed.
    std::optional<bool> newReadOnly;
    for (const std::string& w : words(assignments)) {
        auto eq = w.find('=');
        if (eq == std::string::npos) return "incorrect syntax at '" + w + "'";
        std::string key = asciiLower(w.substr(0, eq));
        std::string raw = w.substr(eq + 1);
        // Only a matching pair of outer quotes is stripped. For example, `'a b'` becomes "a b",
        // but `'ab"` is kept as it is, and unescape runs after stripping.
        if (raw.size() >= 2 && (raw.front() == '\'' || raw.front() == '"') &&
            raw.back() == raw.front())
            raw = raw.substr(1, raw.size() - 2);
        std::string value = unescape(raw);
        if (key == "datawindow.readonly") {
            std::string v = asciiLower(value);
            // The value is compared lowercased, so "Yes" and "TRUE" are accepted. A later readonly
            // assignment in the same text overrides an earlier one.
            if (v == "yes" || v == "1" || v == "true")
                newReadOnly = true;
            else if (v == "no" || v == "0" || v == "false")
                newReadOnly = false;
            else
                return "datawindow.readonly takes yes or no, not '" + value + "'";
            continue;
        }
        // The select text is stored without any check; it is first prepared when retrieve runs.
        if (key == "datawindow.table.select") {
            changes.push_back({key, value});
            continue;
        }
        auto dot = key.find('.');
        // The error message quotes the key as the caller wrote it, not lowercased.
        if (dot == std::string::npos) return "unknown property '" + w.substr(0, eq) + "'";
        std::string name = key.substr(0, dot), what = key.substr(dot + 1);
        int col = def_->columnIndex(name);
        int comp = def_->computedIndex(name);
        bool isObject = false;
        for (const auto& o : def_->objects)
            if (asciiLower(o.name) == name) isObject = true;
        if (col < 0 && comp < 0 && !isObject) return "unknown object '" + name + "'";
        bool allowed = false;
        // When a name is both a column and something else, the column's settable set applies.
        if (col >= 0)
            allowed = what == "visible" || what == "protect" || what == "initial" ||
                      what == "tag" || what == "format" || what == "width" ||
                      what == "edit.limit" || what == "validation" || what == "validationmsg" ||
                      what == "tabsequence" || what == "x";
        else if (comp >= 0)
            allowed = what == "visible" || what == "tag" || what == "format" || what == "x";
        else
            allowed = what == "text" || what == "visible" || what == "tag" || what == "x";
        if (!allowed) return "property '" + what + "' of '" + name + "' cannot be set";
        // After unescape, "~t" is a real tab, so for "1~tqty > 0" only "qty > 0" is checked and
        // stored.
        if (what == "visible" || what == "protect") {
            // "default~texpression": the expression decides.
            if (auto tab = value.find('\t'); tab != std::string::npos)
                value = value.substr(tab + 1);
            // A fixed flag needs no compiling. Anything else must compile; its compile error is
            // returned prefixed with "name.visible: " or "name.protect: ".
            if (!isFixedFlag(value)) {
                if (auto e = compile(value); !e) return name + "." + what + ": " + e.message();
            }
        }
        if (what == "x") {
            // Kept as the number it is: the order of the columns follows it.
            auto x = parsePosition(value);
            if (!x) return name + ".x takes a whole number, not '" + value + "'";
            value = std::to_string(*x);
        }
        // An empty validation is stored without compiling.
        if (what == "validation" && !value.empty()) {
            if (auto e = compile(value); !e) return name + ".validation: " + e.message();
        }
        changes.push_back({key, value});
    }
    // Changes are applied in order, so "a.x=1 a.x=2" leaves "2".
    for (auto& c : changes) properties_[c.key] = c.value;
    if (newReadOnly) readOnly_ = *newReadOnly;
    return "";
}

// Only keys stored by modify are found here, so readonly is never among them. The result is null
// when the key was never set.
const std::string* ResultGrid::modifiedProperty(const std::string& key) const {
    auto it = properties_.find(key);
    return it == properties_.end() ? nullptr : &it->second;
}

}  // namespace host::dataview
