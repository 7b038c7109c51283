/*
 * Implements the grid column helpers. setColumnByFlag writes only to columns named in the view's
 * object list, matched without regard to case, and columnText reads a column back as text chosen
 * by the type describe reports.
 */
#include "replenishment/grid_columns.h"

#include "host/dataview/result_grid.h"
#include "host/value/ascii.h"

namespace replenishment {

using host::Value;

namespace {

// True when `name` is one of the objects of the grid's view (columns,
// computed fields, texts), compared as whole names.
bool hasObject(const host::dataview::ResultGrid& grid, const std::string& name) {
    const std::string objects = grid.describe("datawindow.objects");
    size_t start = 0;
    // Splits the tab-separated list, so "a", tab, "b" tests "a" and then "b". A trailing tab also
    // tests an empty last name.
    while (start <= objects.size()) {
        const size_t tab = objects.find('\t', start);
        const std::string one =
            objects.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        if (host::equalsNoCase(one, name)) return true;
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return false;
}

}  // namespace

int setColumnByFlag(host::dataview::ResultGrid& g, const std::string& as_column, long al_row,
                    const std::string& as_data, const Value& ad_data, const std::string& as_flag,
                    const Value& adt_data) {
    if (al_row < 1) return -1;
    const bool known = hasObject(g, as_column);
    // Upper-casing lets "s", "n" and "d" work; any other flag writes nothing but still returns 1.
    const std::string flag = host::asciiUpper(as_flag);
    if (known) {
        if (flag == "S")
            g.setItem(al_row, as_column, Value(as_data));
        else if (flag == "N")
            g.setItem(al_row, as_column, ad_data);
        else if (flag == "D")
            g.setItem(al_row, as_column, adt_data);
    }
    // A price set on the line is also its amount.
    if (host::asciiUpper(as_column) == "ORGI_PRICE" && known && hasObject(g, "sub_amount"))
        g.setItem(al_row, "sub_amount", g.getItem(al_row, as_column));
    return 1;
}

Value columnText(const host::dataview::ResultGrid& g, long al_row, const std::string& as_column) {
    if (al_row < 1) return Value(-1);
    const std::string type = host::asciiLower(g.describe(as_column + ".coltype"));
    // "!" and "?" give -1, just as a row below 1 does.
    if (type == "!" || type == "?") return Value(-1);
    const Value v = g.getItem(al_row, as_column);
    // Types are matched by prefix: "char(20)" is text, "decimal(12,2)" is a number and "datetime"
    // is a date. Any other type, such as time, gives "" even when the value is null.
    const bool text = type.rfind("char", 0) == 0 || type.rfind("stri", 0) == 0;
    const bool number = type == "number" || type.rfind("decimal", 0) == 0 || type == "long" ||
                        type == "real" || type == "int" || type == "ulong";
    const bool date = type == "date" || type.rfind("datet", 0) == 0;
    if (!text && !number && !date) return Value("");
    if (v.isNull()) return Value();
    return Value(v.toString());
}

}  // namespace replenishment
