#include "settlement/grouped_source.h"

#include "host/value/ascii.h"

namespace settlement {

namespace {

// The source's columns as the wrapping query names them.
class SourceColumns {
  public:
    explicit SourceColumns(const std::vector<SourceColumn>& columns) : columns_(columns) {}

    // Column `name` (in any case) quoted as the source gives it; "NULL"
    // when the source has none. A name the source gives twice cannot be
    // named in the wrapping query: ambiguous() then tells.
    std::string raw(std::string_view name) {
        const SourceColumn* c = find(name);
        if (!c) return "NULL";
        std::string quoted = "\"";
        for (const char ch : c->name) quoted.append(ch == '"' ? 2 : 1, ch);
        return quoted + '"';
    }
    // A text key: the column, or a null text.
    std::string text(std::string_view name) {
        const std::string c = raw(name);
        return c == "NULL" ? "CAST(NULL AS text)" : c;
    }
    // A figure as the per-row reading takes it: one of more than four
    // places rounded to four, any other as it stands (its places kept, so
    // that a sum has the places the per-row sum has); null where the value
    // is null, not a number or infinite (x - x is 0 for a finite number
    // only), or where the source has no such column. A column declared
    // numeric of at most four places holds neither more places nor an
    // infinity: only its NaN is taken out.
    std::string number(std::string_view name) {
        const std::string c = raw(name);
        if (c == "NULL") return "CAST(NULL AS numeric)";
        if (fourPlacesAtMost(find(name)->declaredType)) return "NULLIF(" + c + ", 'NaN')";
        const std::string n = "CAST(" + c + " AS numeric)";
        return "CASE WHEN " + n + " - " + n + " <> 0 THEN NULL WHEN scale(" + n +
               ") > 4 THEN round(" + n + ", 4) ELSE " + n + " END";
    }
    [[nodiscard]] bool ambiguous() const { return ambiguous_; }

  private:
    // The first column named `name` in any case; nullptr when none.
    const SourceColumn* find(std::string_view name) {
        const std::string key = host::asciiLower(name);
        const SourceColumn* found = nullptr;
        for (const SourceColumn& c : columns_) {
            if (host::asciiLower(c.name) != key) continue;
            if (found) ambiguous_ = true;
            if (!found) found = &c;
        }
        return found;
    }
    // Whether `declared` is numeric(p,s) with s at most 4.
    static bool fourPlacesAtMost(std::string_view declared) {
        constexpr std::string_view kNumeric = "numeric(";
        if (declared.substr(0, kNumeric.size()) != kNumeric || declared.back() != ')') return false;
        const size_t comma = declared.find(',');
        if (comma == std::string_view::npos) return false;
        const std::string_view places = declared.substr(comma + 1, declared.size() - comma - 2);
        return places.size() == 1 && places[0] >= '0' && places[0] <= '4';
    }

    const std::vector<SourceColumn>& columns_;
    bool ambiguous_ = false;
};

// `sql` as the innermost subquery, on lines of its own (a comment at its end
// stays a comment); a closing semicolon would end the statement there.
std::string inner(std::string_view sql) {
    while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ' || sql.back() == '\n' ||
                            sql.back() == '\t' || sql.back() == '\r'))
        sql.remove_suffix(1);
    return "(\n" + std::string(sql) + "\n) source";
}

std::string isNull(const std::string& number) {
    return "CAST(" + number + " IS NULL AS integer)";
}

}  // namespace

std::optional<std::string> groupedFlowSql(std::string_view sql,
                                          const std::vector<SourceColumn>& columns, bool byDay) {
    SourceColumns c(columns);
    const std::string date = c.raw("oper_date");
    const std::string day = byDay && date != "NULL" ? "substr(CAST(" + date + " AS text), 1, 10)"
                                                    : std::string("CAST(NULL AS text)");
    std::string text =
        "SELECT branch_no, item_no, oper_date, trans_no, db_no, "
        "sum(real_qty) AS real_qty, sum(sheet_amt) AS sheet_amt, "
        "count(*) - count(real_qty) AS real_qty_nulls, "
        "count(*) - count(sheet_amt) AS sheet_amt_nulls\n"
        "  FROM (SELECT " +
        c.text("branch_no") + " AS branch_no, " + c.text("item_no") + " AS item_no, " + day +
        " AS oper_date, " + c.text("trans_no") + " AS trans_no, " + c.text("db_no") +
        " AS db_no, " + c.number("real_qty") + " AS real_qty, " + c.number("sheet_amt") +
        " AS sheet_amt\n"
        "          FROM " +
        inner(sql) +
        ") moves\n"
        " GROUP BY branch_no, item_no, oper_date, trans_no, db_no";
    if (c.ambiguous()) return std::nullopt;
    return text;
}

std::optional<std::string> groupedPointOfSaleSql(std::string_view sql,
                                                 const std::vector<SourceColumn>& columns,
                                                 bool byDay) {
    SourceColumns c(columns);
    const std::string qty = c.number("real_qty"), amt = c.number("sheet_amt");
    const std::string sale = c.number("sale_qnty"), returned = c.number("ret_qnty"),
                      given = c.number("giv_qnty");
    const std::string saleAmt = c.number("sale_amount"), returnedAmt = c.number("ret_amount");
    auto orZero = [](const std::string& n) { return "coalesce(" + n + ", 0)"; };
    // The source's sum, or where it is null its terms, each null term 0.
    const std::string qtyOwn = c.raw("real_qty") + " IS NOT NULL";
    const std::string amtOwn = c.raw("sheet_amt") + " IS NOT NULL";
    std::string text =
        "SELECT branch_no, item_no, oper_date, sum(real_qty) AS real_qty, "
        "sum(sheet_amt) AS sheet_amt, sum(real_qty_nulls) AS real_qty_nulls, "
        "sum(sheet_amt_nulls) AS sheet_amt_nulls\n"
        "  FROM (SELECT " +
        c.text("branch_no") + " AS branch_no, " + c.text("item_no") + " AS item_no, " +
        (byDay ? c.text("oper_date") : std::string("CAST(NULL AS text)")) + " AS oper_date,\n" +
        "CASE WHEN " + qtyOwn + " THEN " + orZero(qty) + " ELSE " + orZero(sale) + " - " +
        orZero(returned) + " + " + orZero(given) + " END AS real_qty,\n" + "CASE WHEN " + qtyOwn +
        " THEN " + isNull(qty) + " ELSE " + isNull(sale) + " + " + isNull(returned) + " + " +
        isNull(given) + " END AS real_qty_nulls,\n" + "CASE WHEN " + amtOwn + " THEN " +
        orZero(amt) + " ELSE " + orZero(saleAmt) + " - " + orZero(returnedAmt) +
        " END AS sheet_amt,\n" + "CASE WHEN " + amtOwn + " THEN " + isNull(amt) + " ELSE " +
        isNull(saleAmt) + " + " + isNull(returnedAmt) + " END AS sheet_amt_nulls\n" +
        "          FROM " + inner(sql) +
        ") days\n"
        " GROUP BY branch_no, item_no, oper_date";
    if (c.ambiguous()) return std::nullopt;
    return text;
}

}  // namespace settlement
