#include "host/dataview/definition_loader.h"
#include "host/dataview/flag.h"

#include <yaml-cpp/yaml.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "host/expr/expression.h"
#include "host/value/ascii.h"

namespace host::dataview {

namespace {

// A load error at a place in the file.
struct LoadError : std::runtime_error {
    LoadError(const YAML::Node& node, const std::string& what)
        : std::runtime_error(what), line(node.Mark().is_null() ? 0 : node.Mark().line + 1) {}
    LoadError(int line, const std::string& what) : std::runtime_error(what), line(line) {}
    int line;
};

void checkKeys(const YAML::Node& map, const char* what,
               std::initializer_list<const char*> allowed) {
    if (!map.IsMap()) throw LoadError(map, std::string(what) + " must be a mapping");
    for (const auto& kv : map) {
        std::string key = kv.first.as<std::string>();
        bool ok = false;
        for (const char* a : allowed)
            if (key == a) ok = true;
        if (!ok) throw LoadError(kv.first, "unknown key '" + key + "' in " + what);
    }
}

std::string scalar(const YAML::Node& node, const char* what) {
    if (!node.IsScalar()) throw LoadError(node, std::string(what) + " must be a text");
    return node.as<std::string>();
}

int integer(const YAML::Node& node, const char* what) {
    std::string s = scalar(node, what);
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        if (used == s.size()) return v;
    } catch (const std::exception&) {
    }
    throw LoadError(node, std::string(what) + " must be a whole number, not '" + s + "'");
}

bool boolean(const YAML::Node& node, const char* what) {
    std::string s = asciiLower(scalar(node, what));
    if (s == "true" || s == "yes" || s == "1") return true;
    if (s == "false" || s == "no" || s == "0") return false;
    throw LoadError(node, std::string(what) + " must be true or false, not '" + s + "'");
}

// visible / protect: true/false or "1"/"0", anything else is an expression.
std::string flagOrExpression(const YAML::Node& node, const char* what) {
    std::string s = scalar(node, what);
    std::string l = asciiLower(s);
    if (l == "true" || l == "yes" || l == "1") return kFlagOn;
    if (l == "false" || l == "no" || l == "0") return kFlagOff;
    return s;
}

std::vector<std::string> nameList(const YAML::Node& node, const char* what) {
    std::vector<std::string> out;
    if (node.IsScalar()) {
        // "a, b, c" is accepted as well as a YAML list.
        std::stringstream ss(node.as<std::string>());
        std::string part;
        while (std::getline(ss, part, ',')) {
            size_t b = part.find_first_not_of(" \t"), e = part.find_last_not_of(" \t");
            if (b != std::string::npos) out.push_back(part.substr(b, e - b + 1));
        }
        return out;
    }
    if (!node.IsSequence()) throw LoadError(node, std::string(what) + " must be a list of names");
    for (const auto& item : node) out.push_back(scalar(item, what));
    return out;
}

std::vector<CodeEntry> codes(const YAML::Node& node) {
    if (node.IsScalar()) {
        auto parsed = parseCodeTable(node.as<std::string>());
        if (!parsed) throw LoadError(node, "code table must read \"display\\tvalue/...\"");
        return *parsed;
    }
    if (!node.IsSequence()) throw LoadError(node, "codes must be a text or a list");
    std::vector<CodeEntry> out;
    for (const auto& item : node) {
        checkKeys(item, "code entry", {"display", "value"});
        if (!item["display"] || !item["value"])
            throw LoadError(item, "code entry needs display and value");
        out.push_back({scalar(item["display"], "display"), scalar(item["value"], "value")});
    }
    return out;
}

EditStyle editStyle(const YAML::Node& node) {
    checkKeys(node, "edit",
              {"style", "limit", "case", "password", "codes", "child", "display", "data", "on",
               "off", "text", "across"});
    EditStyle e;
    std::string style = node["style"] ? asciiLower(scalar(node["style"], "style")) : "edit";
    if (style == "edit")
        e.kind = EditKind::Edit;
    else if (style == "codetable")
        e.kind = EditKind::CodeTable;
    else if (style == "dropdown")
        e.kind = EditKind::DropDown;
    else if (style == "checkbox")
        e.kind = EditKind::CheckBox;
    else if (style == "radio")
        e.kind = EditKind::Radio;
    else
        throw LoadError(node["style"], "unknown edit style '" + style +
                                           "' (edit, codetable, dropdown, checkbox, radio)");
    if (node["limit"]) e.limit = integer(node["limit"], "limit");
    if (node["case"]) {
        e.textCase = asciiLower(scalar(node["case"], "case"));
        if (e.textCase != "any" && e.textCase != "upper" && e.textCase != "lower")
            throw LoadError(node["case"], "case must be any, upper or lower");
    }
    if (node["password"]) e.password = boolean(node["password"], "password");
    if (node["codes"]) e.codes = codes(node["codes"]);
    if (node["child"]) e.child = scalar(node["child"], "child");
    if (node["display"]) e.displayColumn = scalar(node["display"], "display");
    if (node["data"]) e.dataColumn = scalar(node["data"], "data");
    if (node["on"]) e.onValue = scalar(node["on"], "on");
    if (node["off"]) e.offValue = scalar(node["off"], "off");
    if (node["text"]) e.text = scalar(node["text"], "text");
    if (node["across"]) e.columnsAcross = integer(node["across"], "across");
    if (e.kind == EditKind::DropDown &&
        (e.child.empty() || e.displayColumn.empty() || e.dataColumn.empty()))
        throw LoadError(node, "a dropdown edit needs child, display and data");
    if ((e.kind == EditKind::CodeTable || e.kind == EditKind::Radio) && e.codes.empty())
        throw LoadError(node, "a " + style + " edit needs codes");
    return e;
}

Column column(const YAML::Node& node) {
    checkKeys(node, "column",
              {"name", "db", "type", "initial", "validation", "validation_message", "edit", "label",
               "format", "visible", "protect", "tab", "tag", "width", "band", "color", "suppress"});
    Column c;
    if (!node["name"]) throw LoadError(node, "column without a name");
    c.name = scalar(node["name"], "name");
    if (!node["type"]) throw LoadError(node, "column '" + c.name + "' has no type");
    auto type = ColumnType::parse(scalar(node["type"], "type"));
    if (!type)
        throw LoadError(node["type"],
                        "column '" + c.name + "': unknown type '" + node["type"].as<std::string>() +
                            "' (char(n), decimal(s), long, number, date, datetime, time)");
    c.type = *type;
    if (node["db"]) {
        c.dbName = scalar(node["db"], "db");
        if (c.dbName.find('.') == std::string::npos)
            throw LoadError(node["db"], "column '" + c.name + "': db must read table.column");
    }
    if (node["initial"]) c.initial = scalar(node["initial"], "initial");
    if (node["validation"]) c.validation = scalar(node["validation"], "validation");
    if (node["validation_message"])
        c.validationMessage = scalar(node["validation_message"], "validation_message");
    if (node["edit"]) c.edit = editStyle(node["edit"]);
    if (node["label"]) c.label = scalar(node["label"], "label");
    if (node["format"]) c.format = scalar(node["format"], "format");
    if (node["visible"]) c.visible = flagOrExpression(node["visible"], "visible");
    if (node["protect"]) c.protect = flagOrExpression(node["protect"], "protect");
    if (node["tab"]) c.tabOrder = integer(node["tab"], "tab");
    if (node["tag"]) c.tag = scalar(node["tag"], "tag");
    if (node["width"]) c.width = integer(node["width"], "width");
    if (node["band"]) c.band = scalar(node["band"], "band");
    if (node["color"]) c.color = scalar(node["color"], "color");
    if (node["suppress"]) c.suppress = boolean(node["suppress"], "suppress");
    return c;
}

Computed computed(const YAML::Node& node, const char* band) {
    checkKeys(node, "computed field",
              {"name", "expression", "format", "label", "visible", "tag", "band", "color", "width",
               "column"});
    Computed c;
    c.band = band;
    if (!node["name"]) throw LoadError(node, "computed field without a name");
    c.name = scalar(node["name"], "name");
    if (!node["expression"])
        throw LoadError(node, "computed field '" + c.name + "' has no expression");
    c.expression = scalar(node["expression"], "expression");
    if (node["format"]) c.format = scalar(node["format"], "format");
    if (node["label"]) c.label = scalar(node["label"], "label");
    if (node["visible"]) c.visible = flagOrExpression(node["visible"], "visible");
    if (node["tag"]) c.tag = scalar(node["tag"], "tag");
    if (node["band"]) c.band = scalar(node["band"], "band");
    if (node["color"]) c.color = scalar(node["color"], "color");
    if (node["width"]) c.width = integer(node["width"], "width");
    if (node["column"]) c.column = scalar(node["column"], "column");
    return c;
}

DisplayObject displayObject(const YAML::Node& node) {
    checkKeys(node, "object", {"name", "kind", "text", "band", "visible", "tag", "column"});
    DisplayObject o;
    if (!node["name"]) throw LoadError(node, "object without a name");
    o.name = scalar(node["name"], "name");
    std::string kind = node["kind"] ? asciiLower(scalar(node["kind"], "kind")) : "text";
    if (kind == "text")
        o.kind = ObjectKind::Text;
    else if (kind == "button")
        o.kind = ObjectKind::Button;
    else if (kind == "line")
        o.kind = ObjectKind::Line;
    else
        throw LoadError(node["kind"], "unknown object kind '" + kind + "' (text, button, line)");
    if (node["text"]) o.text = scalar(node["text"], "text");
    if (node["band"]) o.band = scalar(node["band"], "band");
    if (node["visible"]) o.visible = flagOrExpression(node["visible"], "visible");
    if (node["tag"]) o.tag = scalar(node["tag"], "tag");
    if (node["column"]) o.column = scalar(node["column"], "column");
    return o;
}

Crosstab crosstab(const YAML::Node& node) {
    checkKeys(node, "crosstab",
              {"rows", "columns", "column_title", "values", "totals", "row_total_title",
               "grand_total_title", "totals_heading"});
    Crosstab x;
    if (!node["rows"] || !node["columns"] || !node["values"])
        throw LoadError(node, "a crosstab needs rows, columns and values");
    x.rows = nameList(node["rows"], "rows");
    x.columns = scalar(node["columns"], "columns");
    if (node["column_title"]) x.columnTitle = scalar(node["column_title"], "column_title");
    if (!node["values"].IsSequence() || node["values"].size() == 0)
        throw LoadError(node["values"], "crosstab values must be a list");
    for (const auto& v : node["values"]) {
        checkKeys(v, "crosstab value", {"name", "expression", "label", "format"});
        if (!v["name"] || !v["expression"])
            throw LoadError(v, "a crosstab value needs a name and an expression");
        CrosstabValue value;
        value.name = scalar(v["name"], "name");
        value.expression = scalar(v["expression"], "expression");
        if (v["label"]) value.label = scalar(v["label"], "label");
        if (v["format"]) value.format = scalar(v["format"], "format");
        for (const auto& other : x.values)
            if (asciiLower(other.name) == asciiLower(value.name))
                throw LoadError(v, "crosstab value '" + value.name + "' twice");
        x.values.push_back(value);
    }
    if (node["totals"]) x.totals = nameList(node["totals"], "totals");
    for (const auto& t : x.totals) {
        bool known = false;
        for (const auto& v : x.values)
            if (asciiLower(v.name) == asciiLower(t)) known = true;
        if (!known)
            throw LoadError(node["totals"],
                            "crosstab totals name '" + t + "', which is not a value");
    }
    if (node["row_total_title"])
        x.rowTotalTitle = scalar(node["row_total_title"], "row_total_title");
    if (node["grand_total_title"])
        x.grandTotalTitle = scalar(node["grand_total_title"], "grand_total_title");
    if (node["totals_heading"]) x.totalsHeading = scalar(node["totals_heading"], "totals_heading");
    return x;
}

// Names used as `:name` in the SQL, outside quotes and comments.
std::set<std::string> sqlParameters(const std::string& sql) {
    std::set<std::string> names;
    for (size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < sql.size() && sql[j] != c) ++j;
            i = j;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n') ++i;
        } else if (c == ':' && i + 1 < sql.size() &&
                   (std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_')) {
            size_t j = i + 1;
            while (j < sql.size() &&
                   (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
                ++j;
            names.insert(asciiLower(sql.substr(i + 1, j - i - 1)));
            i = j - 1;
        }
    }
    return names;
}

// Scope over the definition's columns and computed fields, to check the
// names an expression uses when the file is loaded.
class DefinitionScope : public expr::Scope {
  public:
    explicit DefinitionScope(const Definition& d) : d_(d) {}
    int columnIndex(std::string_view name) const override {
        int i = d_.columnIndex(std::string(name));
        if (i >= 0) return i;
        int c = d_.computedIndex(std::string(name));
        return c >= 0 ? static_cast<int>(d_.columns.size()) + c : -1;
    }

  private:
    const Definition& d_;
};

void checkExpression(const Definition& d, const std::string& text, const std::string& what,
                     int line) {
    if (text.empty() || isFixedFlag(text)) return;
    const DefinitionScope scope(d);
    const auto e = expr::Expression::compile(text, scope);
    if (e) return;
    throw LoadError(line, what + ": " + e.message() + " in '" + text + "'");
}

int lineOf(const YAML::Node& node) {
    return node.Mark().is_null() ? 0 : node.Mark().line + 1;
}

// Builds a definition from the parsed file, one section after another; each
// step checks its section against what the earlier ones read.
class Builder {
  public:
    explicit Builder(const YAML::Node& root)
        : root(root), def(std::make_shared<Definition>()), d(*def) {}

    std::shared_ptr<Definition> build() {
        readHeader();
        readArguments();
        readSql();
        readFields();
        readUpdate();
        if (root["sort"]) d.sort = scalar(root["sort"], "sort");
        if (root["filter"]) d.filter = scalar(root["filter"], "filter");
        readGroups();
        checkExpressions();
        readReportKeys();
        return def;
    }

  private:
    const YAML::Node& root;
    std::shared_ptr<Definition> def;
    Definition& d;
    std::set<std::string> names;     // every column, field and object name, lower case
    std::vector<int> computedLines;  // the file line of each computed field

    void unique(const YAML::Node& node, const std::string& name) {
        if (!names.insert(asciiLower(name)).second)
            throw LoadError(node, "the name '" + name + "' is used twice");
    }
    void requireColumn(const YAML::Node& node, const std::string& name, const char* what) const {
        if (d.columnIndex(name) < 0)
            throw LoadError(node,
                            std::string(what) + " names '" + name + "', which is not a column");
    }
    void requireShown(const YAML::Node& node, const std::string& name,
                      const std::string& what) const {
        if (d.columnIndex(name) < 0 && d.computedIndex(name) < 0)
            throw LoadError(
                node, what + " names '" + name + "', which is not a column or computed field");
    }

    // name, title, style, readonly, report.
    void readHeader() {
        if (!root.IsMap()) throw LoadError(root, "a definition must be a mapping");
        checkKeys(root, "definition",
                  {"name", "title", "style", "arguments", "sql", "columns", "computed", "totals",
                   "objects", "update", "sort", "filter", "groups", "readonly", "suppress",
                   "layout", "crosstab", "report"});
        if (!root["name"]) throw LoadError(root, "definition has no name");
        d.name = scalar(root["name"], "name");
        if (root["title"]) d.title = scalar(root["title"], "title");
        if (root["style"]) {
            std::string s = asciiLower(scalar(root["style"], "style"));
            if (s == "grid")
                d.style = Style::Grid;
            else if (s == "freeform")
                d.style = Style::Freeform;
            else if (s == "report")
                d.style = Style::Report;
            else
                throw LoadError(root["style"], "style must be grid, freeform or report");
        }
        if (root["readonly"]) d.readOnly = boolean(root["readonly"], "readonly");
        if (root["report"]) d.listedAsReport = boolean(root["report"], "report");
    }

    void readArguments() {
        if (root["arguments"]) {
            if (!root["arguments"].IsSequence())
                throw LoadError(root["arguments"], "arguments must be a list");
            for (const auto& a : root["arguments"]) {
                checkKeys(a, "argument", {"name", "type", "list", "label", "codes"});
                Argument arg;
                if (!a["name"]) throw LoadError(a, "argument without a name");
                arg.name = scalar(a["name"], "name");
                std::string t = a["type"] ? asciiLower(scalar(a["type"], "type")) : "string";
                if (t == "string")
                    arg.type = ArgumentType::String;
                else if (t == "number")
                    arg.type = ArgumentType::Number;
                else if (t == "decimal")
                    arg.type = ArgumentType::Decimal;
                else if (t == "date")
                    arg.type = ArgumentType::Date;
                else if (t == "datetime")
                    arg.type = ArgumentType::DateTime;
                else
                    throw LoadError(
                        a["type"],
                        "argument type must be string, number, decimal, date or datetime");
                if (a["list"]) arg.list = boolean(a["list"], "list");
                if (a["label"]) arg.label = scalar(a["label"], "label");
                if (a["codes"]) arg.codes = codes(a["codes"]);
                d.arguments.push_back(arg);
            }
        }
    }

    // The SQL, whose :parameters must all be arguments.
    void readSql() {
        if (!root["sql"]) throw LoadError(root, "definition '" + d.name + "' has no sql");
        d.sql = scalar(root["sql"], "sql");
        for (const auto& p : sqlParameters(d.sql)) {
            bool known = false;
            for (const auto& a : d.arguments)
                if (asciiLower(a.name) == p) known = true;
            if (!known)
                throw LoadError(root["sql"], "sql uses :" + p + ", which is not an argument");
        }
    }

    // Columns, computed fields and totals, display objects and the label
    // objects of labelled columns and fields.
    void readFields() {
        if (!root["columns"] || !root["columns"].IsSequence() || root["columns"].size() == 0)
            throw LoadError(root, "definition '" + d.name + "' needs a list of columns");
        for (const auto& c : root["columns"]) {
            d.columns.push_back(column(c));
            unique(c, d.columns.back().name);
        }
        for (const char* section : {"computed", "totals"}) {
            if (!root[section]) continue;
            if (!root[section].IsSequence())
                throw LoadError(root[section], std::string(section) + " must be a list");
            for (const auto& c : root[section]) {
                d.computed.push_back(
                    computed(c, std::string(section) == "totals" ? "summary" : "detail"));
                computedLines.push_back(lineOf(c));
                unique(c, d.computed.back().name);
            }
        }
        if (root["objects"]) {
            if (!root["objects"].IsSequence())
                throw LoadError(root["objects"], "objects must be a list");
            for (const auto& o : root["objects"]) {
                d.objects.push_back(displayObject(o));
                unique(o, d.objects.back().name);
            }
        }
        // Each labelled column or computed field has a text object <name>_t.
        auto addLabel = [&](const std::string& name, const std::string& label,
                            const YAML::Node& where) {
            if (label.empty()) return;
            std::string objName = name + "_t";
            for (const auto& o : d.objects)
                if (asciiLower(o.name) == asciiLower(objName)) return;
            unique(where, objName);
            DisplayObject o;
            o.name = objName;
            o.text = label;
            d.objects.push_back(o);
        };
        for (size_t i = 0; i < d.columns.size(); ++i)
            addLabel(d.columns[i].name, d.columns[i].label, root["columns"][i]);
        for (const auto& c : d.computed) addLabel(c.name, c.label, root);
    }

    void readUpdate() {
        if (root["update"]) {
            const auto& u = root["update"];
            checkKeys(u, "update",
                      {"table", "updatable", "keys", "where", "key_in_place", "identity"});
            if (!u["table"]) throw LoadError(u, "update needs a table");
            d.update.table = scalar(u["table"], "table");
            if (u["updatable"]) d.update.updatable = nameList(u["updatable"], "updatable");
            if (u["keys"]) d.update.keys = nameList(u["keys"], "keys");
            if (d.update.keys.empty()) throw LoadError(u, "update needs key columns");
            if (u["where"]) {
                std::string w = asciiLower(scalar(u["where"], "where"));
                if (w == "key")
                    d.update.where = WhereMode::Key;
                else if (w == "key_and_modified")
                    d.update.where = WhereMode::KeyAndModified;
                else if (w == "key_and_updatable")
                    d.update.where = WhereMode::KeyAndUpdatable;
                else
                    throw LoadError(u["where"],
                                    "where must be key, key_and_modified or key_and_updatable");
            }
            if (u["key_in_place"]) d.update.keyInPlace = boolean(u["key_in_place"], "key_in_place");
            if (u["identity"]) d.update.identity = scalar(u["identity"], "identity");
            for (const auto& n : d.update.updatable) requireColumn(u["updatable"], n, "updatable");
            for (const auto& n : d.update.keys) requireColumn(u["keys"], n, "keys");
            if (!d.update.identity.empty())
                requireColumn(u["identity"], d.update.identity, "identity");
            for (const auto& n : d.update.updatable) {
                const Column& c = d.columns[d.columnIndex(n)];
                if (c.dbName.empty())
                    throw LoadError(u["updatable"],
                                    "updatable column '" + n + "' has no db binding");
            }
            for (const auto& n : d.update.keys) {
                const Column& c = d.columns[d.columnIndex(n)];
                if (c.dbName.empty())
                    throw LoadError(u["keys"], "key column '" + n + "' has no db binding");
            }
        }
    }

    void readGroups() {
        if (root["groups"]) {
            if (!root["groups"].IsSequence())
                throw LoadError(root["groups"], "groups must be a list");
            for (const auto& g : root["groups"]) {
                checkKeys(g, "group", {"by", "header", "trailer", "new_page"});
                Group group;
                if (!g["by"]) throw LoadError(g, "a group needs by");
                group.by = nameList(g["by"], "by");
                for (const auto& n : group.by) {
                    if (d.columnIndex(n) < 0 && d.computedIndex(n) < 0)
                        throw LoadError(g["by"],
                                        "group by names '" + n + "', which is not a column");
                }
                if (g["header"]) group.header = nameList(g["header"], "header");
                if (g["trailer"]) group.trailer = nameList(g["trailer"], "trailer");
                // Header and trailer lines show computed fields and text objects.
                auto shownInGroup = [&](const std::string& n) {
                    if (d.computedIndex(n) >= 0) return true;
                    for (const auto& o : d.objects)
                        if (asciiLower(o.name) == asciiLower(n)) return true;
                    return false;
                };
                for (const auto& n : group.header)
                    if (!shownInGroup(n))
                        throw LoadError(g["header"],
                                        "group header names unknown field '" + n + "'");
                for (const auto& n : group.trailer)
                    if (!shownInGroup(n))
                        throw LoadError(g["trailer"],
                                        "group trailer names unknown field '" + n + "'");
                if (g["new_page"]) group.newPage = boolean(g["new_page"], "new_page");
                d.groups.push_back(group);
            }
        }
    }

    // The expressions of columns, computed fields and the filter, bound to
    // the definition's names.
    void checkExpressions() const {
        for (size_t i = 0; i < d.columns.size(); ++i) {
            const Column& c = d.columns[i];
            const YAML::Node& n = root["columns"][i];
            int line = lineOf(n);
            checkExpression(d, c.validation, "column '" + c.name + "' validation", line);
            checkExpression(d, c.visible, "column '" + c.name + "' visible", line);
            checkExpression(d, c.protect, "column '" + c.name + "' protect", line);
            checkExpression(d, c.color, "column '" + c.name + "' color", line);
            if (c.edit.kind == EditKind::DropDown && c.edit.child == d.name)
                throw LoadError(n, "column '" + c.name + "' uses its own definition as drop-down");
        }
        for (size_t i = 0; i < d.computed.size(); ++i) {
            const Computed& c = d.computed[i];
            checkExpression(d, c.expression, "computed field '" + c.name + "'", computedLines[i]);
            checkExpression(d, c.color, "computed field '" + c.name + "' color", computedLines[i]);
            checkExpression(d, c.visible, "computed field '" + c.name + "' visible",
                            computedLines[i]);
        }
        if (!d.filter.empty()) checkExpression(d, d.filter, "filter", lineOf(root["filter"]));
    }

    void suppressColumn(const YAML::Node& node, const std::string& name,
                        std::vector<std::string> within) {
        requireColumn(node, name, "suppress");
        Column& c = d.columns[static_cast<size_t>(d.columnIndex(name))];
        c.suppress = true;
        c.suppressWithin = std::move(within);
    }

    // Report keys: suppressed columns, the shown order, placement under a
    // column, the cross table.
    void readReportKeys() {
        if (root["suppress"]) {
            const YAML::Node list = root["suppress"];
            // Names, or {column: NAME, within: [NAMES]}: repeats left out only
            // while the `within` columns repeat as well.
            if (list.IsSequence()) {
                for (const auto& item : list) {
                    if (!item.IsMap()) {
                        suppressColumn(list, scalar(item, "suppress"), {});
                        continue;
                    }
                    std::vector<std::string> within;
                    if (item["within"]) within = nameList(item["within"], "suppress within");
                    for (const auto& w : within) requireColumn(item, w, "suppress within");
                    suppressColumn(item, scalar(item["column"], "suppress column"), within);
                }
            } else {
                for (const auto& n : nameList(list, "suppress")) suppressColumn(list, n, {});
            }
        }
        if (root["layout"]) {
            d.layout = nameList(root["layout"], "layout");
            for (const auto& n : d.layout) requireShown(root["layout"], n, "layout");
        }
        for (size_t i = 0; i < d.computed.size(); ++i)
            if (!d.computed[i].column.empty())
                requireShown(root, d.computed[i].column,
                             "computed field '" + d.computed[i].name + "' column");
        for (const auto& o : d.objects)
            if (!o.column.empty())
                requireShown(root["objects"], o.column, "object '" + o.name + "' column");
        if (root["crosstab"]) {
            const auto& node = root["crosstab"];
            Crosstab x = crosstab(node);
            int line = lineOf(node);
            for (const auto& n : x.rows) requireShown(node["rows"], n, "crosstab rows");
            checkExpression(d, x.columns, "crosstab columns", line);
            checkExpression(d, x.columnTitle, "crosstab column_title", line);
            checkExpression(d, x.rowTotalTitle, "crosstab row_total_title", line);
            for (const auto& v : x.values)
                checkExpression(d, v.expression, "crosstab value '" + v.name + "'", line);
            d.crosstab = std::move(x);
        }
    }
};

std::shared_ptr<Definition> build(const YAML::Node& root) {
    return Builder(root).build();
}

}  // namespace

Result<std::shared_ptr<const Definition>> loadDefinition(const std::string& text,
                                                         const std::string& source) {
    try {
        YAML::Node root = YAML::Load(text);
        auto d = build(root);
        d->source = source;
        return std::shared_ptr<const Definition>(std::move(d));
    } catch (const LoadError& e) {
        return Status::failure(source + ":" + std::to_string(e.line) + ": " + e.what());
    } catch (const YAML::Exception& e) {
        return Status::failure(source + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg);
    }
}

Result<std::shared_ptr<const Definition>> loadDefinitionFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::failure(path + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return loadDefinition(ss.str(), path);
}

}  // namespace host::dataview
