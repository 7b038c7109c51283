#pragma once
// Cell access for the line rules of a document: the line grid and the header
// grid the window holds (LinePort) read and written by view column names,
// decimals kept exact (four places when stored), texts that carry numbers,
// the kind code and the "app_env" settings as the rules read them (again on
// every use).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "documents/line_port.h"
#include "documents/rule_services.h"
#include "documents/sheet_kinds.h"
#include "host/services/item_info.h"
#include "host/services/item_line_columns.h"
#include "host/value/decimal.h"
#include "host/value/value.h"

namespace host::dataview {
class ResultGrid;
}

namespace documents {

class LineCells {
  public:
    static constexpr int kScale = 4;  // places of the line table's numbers

    LineCells(LinePort& port, const RuleServices& services) : port_(port), services_(services) {}

    [[nodiscard]] LinePort& port() const { return port_; }
    // What the rules read of the database.
    [[nodiscard]] const RuleServices& services() const { return services_; }
    // The item of the code `typed` into line column `column`, its cost price
    // that of the header's warehouse (header row 1); the operator is asked
    // through the port's item dialogs.
    LineItemAnswer findItem(const std::string& column, const std::string& typed,
                            host::services::ItemInfo& item) const;
    [[nodiscard]] bool hasLines() const;
    [[nodiscard]] host::dataview::ResultGrid& lines() const;
    [[nodiscard]] bool has(std::string_view column) const;
    [[nodiscard]] long rowCount() const;

    // The document kind (the window's kind code, in any letter case);
    // noSheetKind() for a code outside the table.
    [[nodiscard]] const SheetKind& sheetKind() const;
    // The "app_env" key in lower case, read now; "" when missing.
    [[nodiscard]] std::string setting(std::string_view key) const;

    // A line cell as a decimal: number columns as they are, text columns
    // (other1..other3) parsed; nullopt for null, empty or no number.
    [[nodiscard]] std::optional<host::Decimal> number(long row, std::string_view column) const;
    // A line cell as text; "" for null.
    [[nodiscard]] std::string text(long row, std::string_view column) const;
    [[nodiscard]] host::Value value(long row, std::string_view column) const;
    // Writes a decimal rounded to four places (null for nullopt). Nothing
    // happens when the view has no such column.
    void setNumber(long row, std::string_view column, const std::optional<host::Decimal>& value);
    void setText(long row, std::string_view column, const std::string& text);
    void setValue(long row, std::string_view column, const host::Value& value);
    // The item's texts in `columns` of the item -> line column map
    // (host/services/item_line_columns.h): its identity or its descriptive columns.
    void setItemColumns(long row, const host::services::ItemInfo& item,
                        std::span<const host::services::ItemLineColumn> columns);

    // A header cell as text ("" for null or no such column); row 0 means the
    // header grid's current row.
    [[nodiscard]] std::string header(std::string_view column, long row) const;

    // The number as the rules write it into a text column, with the display
    // mask; "" for nullopt.
    static std::string masked(const std::optional<host::Decimal>& value, std::string_view mask);

  private:
    LinePort& port_;
    const RuleServices& services_;
};

// Exact arithmetic on optional decimals: nullopt (an empty operand) gives
// nullopt.
std::optional<host::Decimal> times(const std::optional<host::Decimal>& a,
                                   const std::optional<host::Decimal>& b);
// a / b to `scale` places, rounded half away from zero; nullopt for an empty
// operand or b = 0.
std::optional<host::Decimal> over(const std::optional<host::Decimal>& a,
                                  const std::optional<host::Decimal>& b, int scale);
bool positive(const std::optional<host::Decimal>& v);

}  // namespace documents
