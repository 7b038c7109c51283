/*
 * Loads a data view definition from YAML text, checking each section against those read before it
 * and turning the first problem into a failure of the form source:line: message. Builder fills one
 * Definition section by section in a fixed order and keeps a shared set of lower-cased names, so
 * columns, computed fields and display objects never share a name. Expressions are compiled
 * against a scope over the definition's own columns and computed fields, so an unknown name fails
 * at load time instead of when a grid evaluates it.
 */
#include "host/dataview/definition_loader.h"
#include "host/dataview/flag.h"

#include <yaml-cpp/yaml.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "host/dataview/definition_nodes.h"
#include "host/dataview/read_only_sql.h"
#include "host/expr/expression.h"
#include "host/value/ascii.h"

namespace host::dataview {

namespace {

using namespace definition_file;

// Names used as `:name` in the SQL, outside quotes and comments.
std::set<std::string> sqlParameters(const std::string& sql) {
    std::set<std::string> names;
    for (size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        // A quote skips to the next same quote, with no escapes; a doubled '' closes and reopens,
        // so its text stays skipped, and an unterminated quote ends the scan. A -- comment skips
        // to the end of its line.
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < sql.size() && sql[j] != c) ++j;
            // i lands on the closing quote; the loop's ++i steps past it.
            i = j;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n') ++i;
        } else if (c == ':' && i + 1 < sql.size() &&
                   (std::isalpha(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '_')) {
            // A colon opens a parameter only when a letter or underscore follows, so ":1" or a
            // lone colon is ignored; ":Cust_No" is recorded as "cust_no".
            size_t j = i + 1;
            while (j < sql.size() &&
                   (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
                ++j;
            names.insert(asciiLower(sql.substr(i + 1, j - i - 1)));
            // j is one past the name; i = j - 1 lets the loop's ++i resume there.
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
    // Columns come first, then computed fields: with 3 columns, the computed field at index 1
    // answers 4.
    [[nodiscard]] int columnIndex(std::string_view name) const override {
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
    // Empty text, and text isFixedFlag accepts, is not compiled.
    if (text.empty() || isFixedFlag(text)) return;
    const DefinitionScope scope(d);
    const auto e = expr::Expression::compile(text, scope);
    if (e) return;
    // The error carries the line of the YAML node the text came from, since compiling sees only
    // the text.
    throw LoadError(line, what + ": " + e.message() + " in '" + text + "'");
}

// Builds a definition from the parsed file, one section after another; each
// step checks its section against what the earlier ones read.
class Builder {
  public:
    // d_ binds to the object def_ owns, so def_ must stay declared before d_; root_ refers to the
    // caller's node, which must outlive the Builder.
    explicit Builder(const YAML::Node& root)
        : root_(root), def_(std::make_shared<Definition>()), d_(*def_) {}

    // The order matters: arguments come before the SQL whose parameters must match them, fields
    // before the update, groups and report keys that name them, and expressions are compiled only
    // once every name they may use is known.
    std::shared_ptr<Definition> build() {
        readHeader();
        readArguments();
        readSql();
        readFields();
        readUpdate();
        // Sort is stored as given, unchecked; the filter is compiled later, in checkExpressions.
        if (root_["sort"]) d_.sort = scalar(root_["sort"], "sort");
        if (root_["filter"]) d_.filter = scalar(root_["filter"], "filter");
        readGroups();
        checkExpressions();
        readReportKeys();
        return def_;
    }

  private:
    const YAML::Node& root_;
    std::shared_ptr<Definition> def_;
    Definition& d_;
    // Inserting lower-cased makes names that differ only in case collide, across all four kinds.
    std::set<std::string> names_;     // every column, field and object name, lower case
    // Parallel to d_.computed index for index, because a Computed keeps no YAML node for later
    // messages.
    std::vector<int> computedLines_;  // the file line of each computed field

    void unique(const YAML::Node& node, const std::string& name) {
        if (!names_.insert(asciiLower(name)).second)
            throw LoadError(node, "the name '" + name + "' is used twice");
    }
    // Callers depend on this throwing before they index d_.columns with columnIndex.
    void requireColumn(const YAML::Node& node, const std::string& name, const char* what) const {
        if (d_.columnIndex(name) < 0)
            throw LoadError(node,
                            std::string(what) + " names '" + name + "', which is not a column");
    }
    void requireShown(const YAML::Node& node, const std::string& name,
                      const std::string& what) const {
        if (d_.columnIndex(name) < 0 && d_.computedIndex(name) < 0)
            throw LoadError(
                node, what + " names '" + name + "', which is not a column or computed field");
    }

    // name, title, style, readonly, report.
    void readHeader() {
        if (!root_.IsMap()) throw LoadError(root_, "a definition must be a mapping");
        // checkKeys is given every top-level key the loader reads.
        checkKeys(root_, "definition",
                  {"name", "title", "style", "arguments", "sql", "columns", "computed", "totals",
                   "objects", "update", "sort", "filter", "groups", "readonly", "suppress",
                   "layout", "order", "crosstab", "report"});
        // Only name is required; title defaults to empty, style to grid, readonly to false and
        // report to true.
        if (!root_["name"]) throw LoadError(root_, "definition has no name");
        d_.name = scalar(root_["name"], "name");
        if (root_["title"]) d_.title = scalar(root_["title"], "title");
        if (root_["style"]) {
            std::string s = asciiLower(scalar(root_["style"], "style"));
            if (s == "grid")
                d_.style = Style::Grid;
            else if (s == "freeform")
                d_.style = Style::Freeform;
            else if (s == "report")
                d_.style = Style::Report;
            else
                throw LoadError(root_["style"], "style must be grid, freeform or report");
        }
        if (root_["readonly"]) d_.readOnly = boolean(root_["readonly"], "readonly");
        if (root_["report"]) d_.listedAsReport = boolean(root_["report"], "report");
    }

    void readArguments() {
        if (root_["arguments"]) {
            if (!root_["arguments"].IsSequence())
                throw LoadError(root_["arguments"], "arguments must be a list");
            for (const auto& a : root_["arguments"]) {
                checkKeys(a, "argument", {"name", "type", "list", "label", "codes"});
                Argument arg;
                if (!a["name"]) throw LoadError(a, "argument without a name");
                arg.name = scalar(a["name"], "name");
                // A missing type means string; the type is matched ignoring case.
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
                d_.arguments.push_back(arg);
            }
        }
    }

    // The SQL, whose :parameters must all be arguments.
    void readSql() {
        if (!root_["sql"]) throw LoadError(root_, "definition '" + d_.name + "' has no sql");
        d_.sql = scalar(root_["sql"], "sql");
        // writingSqlRefusal gives a non-empty reason for SQL that is refused, and that reason
        // becomes the error.
        if (const std::string refusal = writingSqlRefusal(d_.sql); !refusal.empty())
            throw LoadError(root_["sql"], refusal);
        // Each :name must match an argument ignoring case; arguments the SQL never uses are
        // allowed.
        for (const auto& p : sqlParameters(d_.sql)) {
            bool known = false;
            for (const auto& a : d_.arguments)
                if (asciiLower(a.name) == p) known = true;
            if (!known)
                throw LoadError(root_["sql"], "sql uses :" + p + ", which is not an argument");
        }
    }

    // Columns, computed fields and totals, display objects and the label
    // objects of labelled columns and fields.
    void readFields() {
        // A missing, non-list or empty columns section fails.
        if (!root_["columns"] || !root_["columns"].IsSequence() || root_["columns"].size() == 0)
            throw LoadError(root_, "definition '" + d_.name + "' needs a list of columns");
        for (const auto& c : root_["columns"]) {
            d_.columns.push_back(column(c));
            unique(c, d_.columns.back().name);
        }
        // Both sections feed d_.computed, computed entries first; totals entries are built with
        // "summary" as their band argument, computed entries with "detail".
        for (const char* section : {"computed", "totals"}) {
            if (!root_[section]) continue;
            if (!root_[section].IsSequence())
                throw LoadError(root_[section], std::string(section) + " must be a list");
            for (const auto& c : root_[section]) {
                d_.computed.push_back(
                    computed(c, std::string(section) == "totals" ? "summary" : "detail"));
                computedLines_.push_back(lineOf(c));
                unique(c, d_.computed.back().name);
            }
        }
        if (root_["objects"]) {
            if (!root_["objects"].IsSequence())
                throw LoadError(root_["objects"], "objects must be a list");
            for (const auto& o : root_["objects"]) {
                d_.objects.push_back(displayObject(o));
                unique(o, d_.objects.back().name);
            }
        }
        // Each labelled column or computed field has a text object <name>_t.
        auto addLabel = [&](const std::string& name, const std::string& label,
                            const YAML::Node& where) {
            // An object already named <name>_t, in any case, stands instead of the generated one;
            // otherwise the generated name must still be unique.
            if (label.empty()) return;
            std::string objName = name + "_t";
            for (const auto& o : d_.objects)
                if (asciiLower(o.name) == asciiLower(objName)) return;
            unique(where, objName);
            DisplayObject o;
            o.name = objName;
            o.text = label;
            d_.objects.push_back(o);
        };
        for (size_t i = 0; i < d_.columns.size(); ++i)
            addLabel(d_.columns[i].name, d_.columns[i].label, root_["columns"][i]);
        // Computed fields keep no node, so a name clash is reported at the root's line.
        for (const auto& c : d_.computed) addLabel(c.name, c.label, root_);
    }

    void readUpdate() {
        if (root_["update"]) {
            const auto& u = root_["update"];
            checkKeys(u, "update",
                      {"table", "updatable", "keys", "where", "key_in_place", "identity"});
            // An update section needs a table and at least one key; updatable may be empty.
            if (!u["table"]) throw LoadError(u, "update needs a table");
            d_.update.table = scalar(u["table"], "table");
            if (u["updatable"]) d_.update.updatable = nameList(u["updatable"], "updatable");
            if (u["keys"]) d_.update.keys = nameList(u["keys"], "keys");
            if (d_.update.keys.empty()) throw LoadError(u, "update needs key columns");
            if (u["where"]) {
                std::string w = asciiLower(scalar(u["where"], "where"));
                if (w == "key")
                    d_.update.where = WhereMode::Key;
                else if (w == "key_and_modified")
                    d_.update.where = WhereMode::KeyAndModified;
                else if (w == "key_and_updatable")
                    d_.update.where = WhereMode::KeyAndUpdatable;
                else
                    throw LoadError(u["where"],
                                    "where must be key, key_and_modified or key_and_updatable");
            }
            if (u["key_in_place"])
                d_.update.keyInPlace = boolean(u["key_in_place"], "key_in_place");
            if (u["identity"]) d_.update.identity = scalar(u["identity"], "identity");
            // Every name is checked to exist before the loops below index d_.columns, which would
            // otherwise get -1.
            for (const auto& n : d_.update.updatable) requireColumn(u["updatable"], n, "updatable");
            for (const auto& n : d_.update.keys) requireColumn(u["keys"], n, "keys");
            // The identity column must exist but, unlike keys and updatable columns, need not have
            // a db binding.
            if (!d_.update.identity.empty())
                requireColumn(u["identity"], d_.update.identity, "identity");
            // Updatable and key columns must each have a db binding.
            for (const auto& n : d_.update.updatable) {
                const Column& c = d_.columns[d_.columnIndex(n)];
                if (c.dbName.empty())
                    throw LoadError(u["updatable"],
                                    "updatable column '" + n + "' has no db binding");
            }
            for (const auto& n : d_.update.keys) {
                const Column& c = d_.columns[d_.columnIndex(n)];
                if (c.dbName.empty())
                    throw LoadError(u["keys"], "key column '" + n + "' has no db binding");
            }
        }
    }

    void readGroups() {
        if (root_["groups"]) {
            if (!root_["groups"].IsSequence())
                throw LoadError(root_["groups"], "groups must be a list");
            for (const auto& g : root_["groups"]) {
                checkKeys(g, "group", {"by", "header", "trailer", "new_page"});
                Group group;
                if (!g["by"]) throw LoadError(g, "a group needs by");
                group.by = nameList(g["by"], "by");
                for (const auto& n : group.by) {
                    // A grouping name may be a column or a computed field.
                    if (d_.columnIndex(n) < 0 && d_.computedIndex(n) < 0)
                        throw LoadError(g["by"],
                                        "group by names '" + n + "', which is not a column");
                }
                if (g["header"]) group.header = nameList(g["header"], "header");
                if (g["trailer"]) group.trailer = nameList(g["trailer"], "trailer");
                // Header and trailer lines show computed fields and text objects.
                auto shownInGroup = [&](const std::string& n) {
                    if (d_.computedIndex(n) >= 0) return true;
                    for (const auto& o : d_.objects)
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
                // Groups are kept in file order.
                d_.groups.push_back(group);
            }
        }
    }

    // The expressions of columns, computed fields and the filter, bound to
    // the definition's names.
    void checkExpressions() const {
        // Runs after readFields and readGroups, so an expression may name any column or computed
        // field, even one declared later in the file.
        for (size_t i = 0; i < d_.columns.size(); ++i) {
            const Column& c = d_.columns[i];
            const YAML::Node& n = root_["columns"][i];
            int line = lineOf(n);
            checkExpression(d_, c.validation, "column '" + c.name + "' validation", line);
            checkExpression(d_, c.visible, "column '" + c.name + "' visible", line);
            checkExpression(d_, c.protect, "column '" + c.name + "' protect", line);
            checkExpression(d_, c.color, "column '" + c.name + "' color", line);
            // A drop-down child that names this same definition is refused.
            if (c.edit.kind == EditKind::DropDown && c.edit.child == d_.name)
                throw LoadError(n, "column '" + c.name + "' uses its own definition as drop-down");
        }
        for (size_t i = 0; i < d_.computed.size(); ++i) {
            const Computed& c = d_.computed[i];
            checkExpression(d_, c.expression, "computed field '" + c.name + "'", computedLines_[i]);
            checkExpression(d_, c.color, "computed field '" + c.name + "' color",
                            computedLines_[i]);
            checkExpression(d_, c.visible, "computed field '" + c.name + "' visible",
                            computedLines_[i]);
        }
        // lineOf is reached only when a filter was given.
        if (!d_.filter.empty()) checkExpression(d_, d_.filter, "filter", lineOf(root_["filter"]));
    }

    void suppressColumn(const YAML::Node& node, const std::string& name,
                        std::vector<std::string> within) {
        // Checked first, so the index cast from columnIndex is never -1.
        requireColumn(node, name, "suppress");
        Column& c = d_.columns[static_cast<size_t>(d_.columnIndex(name))];
        c.suppress = true;
        c.suppressWithin = std::move(within);
    }

    // Report keys: suppressed columns, the shown order, placement under a
    // column, the cross table.
    void readReportKeys() {
        if (root_["suppress"]) {
            const YAML::Node list = root_["suppress"];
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
                    // Each within name must be a column; the suppressed column itself is checked
                    // in suppressColumn.
                    for (const auto& w : within) requireColumn(item, w, "suppress within");
                    suppressColumn(item, scalar(item["column"], "suppress column"), within);
                }
            } else {
                for (const auto& n : nameList(list, "suppress")) suppressColumn(list, n, {});
            }
        }
        if (root_["layout"]) {
            d_.layout = nameList(root_["layout"], "layout");
            for (const auto& n : d_.layout) requireShown(root_["layout"], n, "layout");
        }
        if (root_["order"]) {
            d_.order = nameList(root_["order"], "order");
            std::vector<std::string> seen;
            for (const auto& n : d_.order) {
                requireShown(root_["order"], n, "order");
                // requireShown has passed, so whenever c is -1, f is a valid computed index.
                const int c = d_.columnIndex(n), f = d_.computedIndex(n);
                const std::string& band = c >= 0 ? d_.columns[c].band : d_.computed[f].band;
                // Only detail-band entries can be ordered; a field declared under totals with its
                // default band is refused.
                if (band != "detail")
                    throw LoadError(root_["order"],
                                    "order names '" + n + "', which is not in the detail band");
                // Duplicates are found, ignoring case, by scanning the names seen so far.
                for (const auto& s : seen)
                    if (equalsNoCase(s, n))
                        throw LoadError(root_["order"], "order names '" + n + "' twice");
                seen.push_back(n);
            }
        }
        // A computed field or object placed under a column must name a column or computed field.
        for (size_t i = 0; i < d_.computed.size(); ++i)
            if (!d_.computed[i].column.empty())
                requireShown(root_, d_.computed[i].column,
                             "computed field '" + d_.computed[i].name + "' column");
        for (const auto& o : d_.objects)
            if (!o.column.empty())
                requireShown(root_["objects"], o.column, "object '" + o.name + "' column");
        if (root_["crosstab"]) {
            const auto& node = root_["crosstab"];
            Crosstab x = crosstab(node);
            // Every crosstab message uses the line of the crosstab node itself.
            int line = lineOf(node);
            for (const auto& n : x.rows) requireShown(node["rows"], n, "crosstab rows");
            // columns, column_title, row_total_title and each value are compiled against this
            // definition; empty ones are skipped.
            checkExpression(d_, x.columns, "crosstab columns", line);
            checkExpression(d_, x.columnTitle, "crosstab column_title", line);
            checkExpression(d_, x.rowTotalTitle, "crosstab row_total_title", line);
            for (const auto& v : x.values)
                checkExpression(d_, v.expression, "crosstab value '" + v.name + "'", line);
            // Stored only after every check has passed.
            d_.crosstab = std::move(x);
        }
    }
};

// A fresh Builder per call; root outlives it because both last only for this call.
std::shared_ptr<Definition> build(const YAML::Node& root) {
    return Builder(root).build();
}

}  // namespace

Result<std::shared_ptr<const Definition>> loadDefinition(const std::string& text,
                                                         const std::string& source) {
    try {
        // Errors come back as a failed Result: LoadError's line is used as it stands, while
        // yaml-cpp counts lines from 0, hence the + 1.
        YAML::Node root = YAML::Load(text);
        auto d = build(root);
        d->source = source;
        // Handed out as const, so every grid sharing it sees it unchanged.
        return std::shared_ptr<const Definition>(std::move(d));
    } catch (const definition_file::LoadError& e) {
        return Status::failure(source + ":" + std::to_string(e.line) + ": " + e.what());
    } catch (const YAML::Exception& e) {
        return Status::failure(source + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg);
    }
}

Result<std::shared_ptr<const Definition>> loadDefinitionFile(const std::string& path) {
    // Binary mode keeps the bytes as stored; the whole file is read before parsing, and the path
    // becomes the source named in messages.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Status::failure(path + ": cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    return loadDefinition(ss.str(), path);
}

}  // namespace host::dataview
