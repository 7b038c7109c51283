/*
 * Reads the parts of a data view definition from yaml-cpp nodes into the structures of
 * definition.h, checking each node as it is read. Every mapping reader first checks its keys with
 * checkKeys, then reads leaves through scalar, integer, boolean, flagOrExpression and nameList,
 * and fills only the fields whose keys are present, so absent keys keep the structure's defaults.
 * The larger readers call the smaller ones: column reads its edit through editStyle, which reads
 * its codes through codes. Any fault is thrown as a LoadError carrying the 1-based line of the
 * offending node, and no reader keeps state between calls.
 */
#include "host/dataview/definition_nodes.h"

#include <sstream>

#include "host/dataview/flag.h"
#include "host/value/ascii.h"

namespace host::dataview::definition_file {

void checkKeys(const YAML::Node& map, const char* what,
               std::initializer_list<const char*> allowed) {
    // A text or a list where a mapping belongs is reported at that node, before any key is read.
    if (!map.IsMap()) throw LoadError(map, std::string(what) + " must be a mapping");
    for (const auto& kv : map) {
        std::string key = kv.first.as<std::string>();
        bool ok = false;
        // Keys match case-sensitively by a linear scan of `allowed`, and the error points at the
        // key itself rather than at the mapping.
        for (const char* a : allowed)
            if (key == a) ok = true;
        if (!ok) throw LoadError(kv.first, "unknown key '" + key + "' in " + what);
    }
}

std::string scalar(const YAML::Node& node, const char* what) {
    // Lists and mappings are refused here, so every reader below gets plain text from this.
    if (!node.IsScalar()) throw LoadError(node, std::string(what) + " must be a text");
    return node.as<std::string>();
}

int integer(const YAML::Node& node, const char* what) {
    std::string s = scalar(node, what);
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        // `used` rejects trailing text: "12px" parses 12 but uses 2 of its 4 characters, so it
        // falls through to the error; non-numeric or out-of-range text throws from stoi and lands
        // there too.
        if (used == s.size()) return v;
    } catch (const std::exception&) {
    }
    throw LoadError(node, std::string(what) + " must be a whole number, not '" + s + "'");
}

bool boolean(const YAML::Node& node, const char* what) {
    // Compared lowercased, so "Yes" and "TRUE" are accepted; the error message shows the lowered
    // text.
    std::string s = asciiLower(scalar(node, what));
    if (s == "true" || s == "yes" || s == "1") return true;
    if (s == "false" || s == "no" || s == "0") return false;
    throw LoadError(node, std::string(what) + " must be true or false, not '" + s + "'");
}

std::string flagOrExpression(const YAML::Node& node, const char* what) {
    std::string s = scalar(node, what);
    std::string l = asciiLower(s);
    // The words boolean accepts map to the on and off flags; any other text is returned as
    // written, not lowercased, to be taken as an expression.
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
        // Parts are trimmed of spaces and tabs and blank parts are dropped: "a, b,,c " gives a, b
        // and c, and an empty text gives an empty list.
        while (std::getline(ss, part, ',')) {
            size_t b = part.find_first_not_of(" \t"), e = part.find_last_not_of(" \t");
            if (b != std::string::npos) out.push_back(part.substr(b, e - b + 1));
        }
        return out;
    }
    if (!node.IsSequence()) throw LoadError(node, std::string(what) + " must be a list of names");
    // Each list item must itself be a text; a nested list or mapping is refused at that item.
    for (const auto& item : node) out.push_back(scalar(item, what));
    return out;
}

std::vector<CodeEntry> codes(const YAML::Node& node) {
    if (node.IsScalar()) {
        // The one-text form is handed whole to parseCodeTable, and a failed parse is reported at
        // the text's line.
        auto parsed = parseCodeTable(node.as<std::string>());
        if (!parsed) throw LoadError(node, "code table must read \"display\\tvalue/...\"");
        return *parsed;
    }
    if (!node.IsSequence()) throw LoadError(node, "codes must be a text or a list");
    std::vector<CodeEntry> out;
    for (const auto& item : node) {
        checkKeys(item, "code entry", {"display", "value"});
        // checkKeys only rejects extra keys, so the two required ones are checked here.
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
    // Without a style key the edit is a plain edit; the style is matched lowercased.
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
        // The case is stored lowercased, so later code only sees any, upper or lower.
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
    // Required fields are checked after every key is read, so their order in the file does not
    // matter; the edit and checkbox styles have no required fields.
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
    // Name and type are the only required keys of a column; the name is read first so the later
    // messages can name the column.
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
        // Only a dot somewhere is required: "orders.qty" passes, "qty" fails.
        if (c.dbName.find('.') == std::string::npos)
            throw LoadError(node["db"], "column '" + c.name + "': db must read table.column");
    }
    if (node["initial"]) c.initial = scalar(node["initial"], "initial");
    if (node["validation"]) c.validation = scalar(node["validation"], "validation");
    if (node["validation_message"])
        c.validationMessage = scalar(node["validation_message"], "validation_message");
    // The edit node goes through editStyle's own key and requirement checks.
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
    // The caller's band is the default, and a band key in the node overrides it.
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
    // Without a kind the object is a text; the kind is matched lowercased.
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
    // All three keys are checked before any is read, so one message covers a missing rows, columns
    // or values.
    if (!node["rows"] || !node["columns"] || !node["values"])
        throw LoadError(node, "a crosstab needs rows, columns and values");
    x.rows = nameList(node["rows"], "rows");
    x.columns = scalar(node["columns"], "columns");
    if (node["column_title"]) x.columnTitle = scalar(node["column_title"], "column_title");
    // An empty list is refused as well as a non-list, so a crosstab always has at least one value.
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
        // Names are compared lowercased, so "Total" and "total" count as the same value and the
        // second is refused.
        for (const auto& other : x.values)
            if (asciiLower(other.name) == asciiLower(value.name))
                throw LoadError(v, "crosstab value '" + value.name + "' twice");
        x.values.push_back(value);
    }
    if (node["totals"]) x.totals = nameList(node["totals"], "totals");
    // Totals are checked only after all values are read, so a total may name any value in the
    // list; matching ignores case, and the error points at the totals node.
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

int lineOf(const YAML::Node& node) {
    // yaml-cpp counts mark lines from 0, so 1 is added; a node without a mark gives 0, the same
    // rule LoadError's constructor uses.
    return node.Mark().is_null() ? 0 : node.Mark().line + 1;
}

}  // namespace host::dataview::definition_file
