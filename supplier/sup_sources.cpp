#include "supplier/sup_sources.h"

namespace supplier {

namespace {

// Each query's first column is the supplier the row belongs to; the rest are
// read by position in readSource. `{sup}` is replaced by the supplier
// condition ("AND <column> = :sup") or by nothing for every supplier.
struct SourceSql {
    const char* sql;
    const char* supColumn;
};

SourceSql sourceSql(Source s) {
    switch (s) {
        case Source::In:  // approved gift receipts "E" and other receipts "O" "+"
            return {
                "SELECT i.sup_no, m.branch_no, d.item_no, m.trans_no, NULL, m.oper_date, "
                "d.in_qty, d.valid_price, d.sub_amount FROM ic_t_inout_store_master m "
                "JOIN ic_t_inout_store_detail d ON d.sheet_no = m.sheet_no "
                "JOIN bi_t_item_info i ON i.item_no = d.item_no "
                "WHERE (m.trans_no = 'E' OR (m.trans_no = 'O' AND m.db_no = '+')) "
                "AND m.approve_flag = '1' AND m.oper_date BETWEEN :from AND :to {sup}",
                "i.sup_no"};
        case Source::Sm:  // approved wholesale lines
            return {
                "SELECT i.sup_no, h.branch_no, d.item_no, NULL, NULL, NULL, "
                "d.sale_qnty, NULL, d.sale_money FROM sm_t_salesheet h "
                "JOIN sm_t_salesheet_detail d ON d.sheet_no = h.sheet_no "
                "JOIN bi_t_item_info i ON i.item_no = d.item_no "
                "WHERE h.approve_flag = '1' AND h.oper_date BETWEEN :from AND :to {sup}",
                "i.sup_no"};
        case Source::Rtn:  // approved customer returns "D"
            return {
                "SELECT i.sup_no, m.branch_no, d.item_no, m.trans_no, NULL, NULL, "
                "d.in_qty, d.valid_price, NULL FROM ic_t_inout_store_master m "
                "JOIN ic_t_inout_store_detail d ON d.sheet_no = m.sheet_no "
                "JOIN bi_t_item_info i ON i.item_no = d.item_no "
                "WHERE m.trans_no = 'D' AND m.approve_flag = '1' "
                "AND m.oper_date BETWEEN :from AND :to {sup}",
                "i.sup_no"};
        default:
            break;
    }
    return {"", ""};
}

std::string buildSql(Source s, bool oneSupplier) {
    SourceSql q = sourceSql(s);
    std::string sql = q.sql;
    std::string cond = oneSupplier ? std::string("AND ") + q.supColumn + " = :sup" : std::string();
    sql.replace(sql.find("{sup}"), 5, cond);
    return sql;
}

Text textColumn(const host::db::Statement& st, int col) {
    if (st.columnIsNull(col)) return std::nullopt;
    return std::string(st.columnText(col));
}

// Runs `sql` over the period's range (and the supplier, when one is given) and
// hands every row to `row`; -1 when the statement cannot run or a step fails.
template <typename RowFn>
int forEachRow(host::db::Transaction& tx, const std::string& sql, const SupPeriod& period,
               const std::string* supNo, RowFn&& row) {
    host::db::Statement st = tx.prepare(sql);
    if (!st.valid()) return -1;
    host::db::Params params{{"from", host::Value(period.idt_from)},
                            {"to", host::Value(period.idt_end)}};
    if (supNo) params.emplace_back("sup", host::Value(*supNo));
    st.reset();
    st.bindAll(params);
    for (;;) {
        int rc = st.step();
        if (rc == 100) break;
        if (rc != 0) {
            st.reset();
            return -1;
        }
        row(st);
    }
    st.reset();
    return 0;
}

}  // namespace

bool flowSource(const FlowRow& row, Source& source) {
    const std::string& t = row.trans;
    if (t == "A" || t == "F")
        source = Source::Pi;
    else if (t == "S")
        source = Source::Pos;
    else if (t == "K" || t == "J" || (t == "O" && row.db_no && *row.db_no == "-"))
        source = Source::Sale;
    else if (t == "P")
        source = Source::Check;
    else if (t == "G")
        source = Source::Deploy;
    else
        return false;
    return true;
}

int readFlow(host::db::Transaction& tx, const SupPeriod& period, const std::string* supNo,
             const FlowSink& sink) {
    std::string sql =
        "SELECT f.trans_no, f.db_no, f.supcust_no, i.sup_no, f.branch_no, f.item_no, f.voucher_no, "
        "f.oper_date, "
        "f.real_qty, f.in_price, f.sale_price, f.sheet_amount FROM ic_t_flow f "
        "LEFT JOIN bi_t_item_info i ON i.item_no = f.item_no "
        "WHERE f.oper_date BETWEEN :from AND :to AND ";
    if (supNo)
        sql +=
            "((f.trans_no IN ('A', 'F') AND (f.supcust_no = :sup OR i.sup_no = :sup)) OR "
            "(f.trans_no IN ('S', 'K', 'J', 'O', 'P', 'G') AND i.sup_no = :sup))";
    else
        sql += "f.trans_no IN ('A', 'F', 'S', 'K', 'J', 'O', 'P', 'G')";
    FlowRow r;
    return forEachRow(tx, sql, period, supNo, [&](const host::db::Statement& st) {
        r.trans.assign(st.columnText(0));
        for (char& c : r.trans)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        r.db_no = textColumn(st, 1);
        r.flow_sup = textColumn(st, 2);
        r.main_sup = textColumn(st, 3);
        r.m.branch_no.assign(st.columnText(4));
        r.m.item_no.assign(st.columnText(5));
        r.m.voucher_no = textColumn(st, 6);
        r.m.oper_date.assign(st.columnText(7));
        r.m.qty = numberColumn(st, 8);
        const bool sale = r.trans == "S";
        r.m.price = numberColumn(st, sale ? 10 : 9);
        r.sheet_amount = numberColumn(st, 11);
        r.m.amount = r.sheet_amount;
        r.m.letter = r.trans == "G" ? r.db_no : textColumn(st, 0);
        sink(r);
    });
}

Num numberColumn(const host::db::Statement& st, int col) {
    return st.columnNumber(col, 4);
}

int readSource(host::db::Transaction& tx, Source source, const SupPeriod& period,
               const std::string* supNo, const MovementSink& sink) {
    Movement m;
    return forEachRow(tx, buildSql(source, supNo != nullptr), period, supNo,
                      [&](const host::db::Statement& st) {
                          m.sup_no.assign(st.columnText(0));
                          m.branch_no.assign(st.columnText(1));
                          m.item_no.assign(st.columnText(2));
                          m.letter = textColumn(st, 3);
                          m.voucher_no = textColumn(st, 4);
                          m.oper_date.assign(st.columnText(5));
                          m.qty = numberColumn(st, 6);
                          m.price = numberColumn(st, 7);
                          m.amount = numberColumn(st, 8);
                          sink(m);
                      });
}

}  // namespace supplier
