#pragma once
// A data view definition: what a result grid retrieves, how it shows its
// columns and how it writes changed rows back. Loaded from a YAML file
// (docs/dataview-format.md) and shared read-only by every grid that uses it.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace host::dataview {

enum class Style { Grid, Freeform, Report };

enum class ArgumentType { String, Number, Decimal, Date, DateTime };

// One entry of a code table: the text shown and the value stored.
struct CodeEntry {
    std::string display;
    std::string value;
};

struct Argument {
    std::string name;
    ArgumentType type = ArgumentType::String;
    bool list = false;
    std::string label;  // the operator's words asking for it; empty: none given
    // The values to choose from, by their display texts (the report screen
    // offers them in a list, with 全部 first); empty: typed.
    std::vector<CodeEntry> codes;
};

// The type of a grid column; values stored in the column are converted to it.
struct ColumnType {
    enum Kind { Char, Decimal, Long, Number, Date, DateTime, Time };
    Kind kind = Char;
    int size = 0;  // char(n): n (0 = unlimited); decimal(s): the scale s

    static std::optional<ColumnType> parse(const std::string& text);
    [[nodiscard]] std::string toString() const;  // "char(13)", "decimal(4)", "long", ...
    [[nodiscard]] bool isNumeric() const {
        return kind == Decimal || kind == Long || kind == Number;
    }
};

// Parses "录入\t0/复查\t1/" into entries; nullopt when the text is malformed.
std::optional<std::vector<CodeEntry>> parseCodeTable(const std::string& text);

enum class EditKind { Edit, CodeTable, DropDown, CheckBox, Radio };

struct EditStyle {
    EditKind kind = EditKind::Edit;
    int limit = 0;                 // characters, 0 = no limit
    std::string textCase = "any";  // any | upper | lower
    bool password = false;
    std::vector<CodeEntry> codes;  // code table and radio buttons
    std::string child;             // drop-down: child definition name
    std::string displayColumn;     // drop-down: column shown
    std::string dataColumn;        // drop-down: column stored
    std::string onValue = "1";     // check box
    std::string offValue = "0";
    std::string text;       // check box text
    int columnsAcross = 1;  // radio buttons
};

struct Column {
    std::string name;
    std::string dbName;  // "table.column", empty when not bound
    ColumnType type;
    std::optional<std::string> initial;  // "0", "today", "now", any text
    std::string validation;              // rule expression, empty = none
    std::string validationMessage;       // empty = the grid's standard message
    EditStyle edit;
    std::string label;  // heading / label text (object <name>_t)
    std::string format = "[general]";
    std::string visible = "1";       // "1", "0" or an expression
    std::string protect = "0";       // "1", "0" or an expression
    int tabOrder = 0;                // 0 = takes no focus
    std::optional<std::string> tag;  // marker
    int width = 0;
    std::string band = "detail";
    std::string color;      // expression giving an RGB number, optional
    bool suppress = false;  // reports: a repeated value shows once per run
    // Reports: a repeated value is left out only while these columns repeat
    // too (a ledger's date repeats only within one item); empty: always.
    std::vector<std::string> suppressWithin;
};

// A computed field: evaluated per row; aggregates (sum(x for all)) give the
// same value on every row they cover.
struct Computed {
    std::string name;
    std::string expression;
    std::string format = "[general]";
    std::string label;
    std::string visible = "1";
    std::optional<std::string> tag;
    std::string band = "detail";  // detail | header | footer | summary | group:<n>
    std::string color;
    int width = 0;
    std::string column;  // reports: the column it lines up under, empty = first
};

enum class ObjectKind { Text, Button, Line };

// Display objects windows address by name: title texts, buttons, labels.
struct DisplayObject {
    std::string name;
    ObjectKind kind = ObjectKind::Text;
    std::string text;
    std::string band = "header";
    std::string visible = "1";
    std::optional<std::string> tag;
    std::string column;  // reports: the column it lines up under, empty = first
};

enum class WhereMode { Key, KeyAndModified, KeyAndUpdatable };

struct UpdateProperties {
    std::string table;  // empty = not updatable
    std::vector<std::string> updatable;
    std::vector<std::string> keys;
    WhereMode where = WhereMode::Key;
    bool keyInPlace = true;
    std::string identity;  // column filled from the database after INSERT
};

struct Group {
    std::vector<std::string> by;      // grouping columns (cumulative with outer groups)
    std::vector<std::string> header;  // names of computed fields shown in the header band
    std::vector<std::string> trailer;
    bool newPage = false;
};

// A value of a cross table: an aggregate over the rows of one cell
// ("sum(real_qty)"), with its heading and display format.
struct CrosstabValue {
    std::string name;
    std::string expression;
    std::string label;
    std::string format = "[general]";
};

// A cross table over the retrieved rows: one line per distinct combination of
// the `rows` columns, one column group per distinct value of `columns`, the
// `values` in each group; row totals and a grand total of the `totals` values.
struct Crosstab {
    std::vector<std::string> rows;
    std::string columns;      // column (or computed field) whose values become column groups
    std::string columnTitle;  // expression giving a group's heading; empty = the value
    std::vector<CrosstabValue> values;
    std::vector<std::string> totals;  // names of values in the total lines; empty = no totals
    std::string rowTotalTitle;        // expression: a total line after each row; empty = none
    std::string grandTotalTitle;      // text of the last line; empty = no grand total line
    std::string totalsHeading;        // heading of the column group holding the row totals
};

struct Definition {
    std::string name;
    std::string title;
    std::string source;  // the file it came from, for messages
    Style style = Style::Grid;
    std::vector<Argument> arguments;
    std::string sql;
    std::vector<Column> columns;
    std::vector<Computed> computed;
    std::vector<DisplayObject> objects;
    UpdateProperties update;
    std::string sort;
    std::string filter;
    std::vector<Group> groups;
    bool readOnly = false;
    // False for a definition that the report screen does not offer although
    // its name reads like a report's (a window's in-memory list).
    bool listedAsReport = true;
    // Reports: the shown columns and computed fields in order (empty = every
    // visible column, then the labelled detail computed fields).
    std::vector<std::string> layout;
    // The detail columns and computed fields left to right as designed (the
    // grid and its design positions follow it; those not named come after,
    // in the definition's order). Empty: columns, then computed fields.
    std::vector<std::string> order;
    std::optional<Crosstab> crosstab;

    [[nodiscard]] int columnIndex(
        const std::string& name) const;  // case-insensitive; -1 when absent
    [[nodiscard]] int computedIndex(
        const std::string& name) const;  // case-insensitive; -1 when absent
};

const char* toString(Style style);
const char* toString(WhereMode mode);
const char* toString(ArgumentType type);

}  // namespace host::dataview
