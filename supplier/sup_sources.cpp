#include "supplier/sup_sources.h"

#include "host/db/sql_code.h"

namespace supplier {

namespace {

// The columns of each document query, read by position in readSource:
// warehouse, item, letter, document number, date, quantity, price, amount.
// `{sup}` is replaced by the supplier condition or by nothing.
const char* sourceSql(Source s) {
    switch (s) {
        case Source::In:  // approved gift receipts "E" and other receipts "O" "+"
            return "SELECT m.branch_no, d.item_no, m.trans_no, NULL, m.oper_date, "
                   "d.in_qty, d.valid_price, d.sub_amount FROM ic_t_inout_store_master m "
                   "JOIN ic_t_inout_store_detail d ON d.sheet_no = m.sheet_no "
                   "WHERE (m.trans_no = 'E' OR (m.trans_no = 'O' AND m.db_no = '+')) "
                   "AND m.approve_flag = '1' AND m.oper_date BETWEEN :from AND :to {sup}";
        case Source::Sm:  // approved wholesale lines
            return "SELECT h.branch_no, d.item_no, NULL, NULL, NULL, "
                   "d.sale_qnty, NULL, d.sale_money FROM sm_t_salesheet h "
                   "JOIN sm_t_salesheet_detail d ON d.sheet_no = h.sheet_no "
                   "WHERE h.approve_flag = '1' AND h.oper_date BETWEEN :from AND :to {sup}";
        case Source::Rtn:  // approved customer returns "D"
            return "SELECT m.branch_no, d.item_no, m.trans_no, NULL, NULL, "
                   "d.in_qty, d.valid_price, NULL FROM ic_t_inout_store_master m "
                   "JOIN ic_t_inout_store_detail d ON d.sheet_no = m.sheet_no "
                   "WHERE m.trans_no = 'D' AND m.approve_flag = '1' "
                   "AND m.oper_date BETWEEN :from AND :to {sup}";
        default:
            break;
    }
    return "";
}

std::string buildSql(Source s, bool oneSupplier) {
    std::string sql = sourceSql(s);
    const std::string cond =
        oneSupplier ? "AND d.item_no IN (SELECT item_no FROM bi_t_item_info WHERE sup_no = :sup)"
                    : std::string();
    sql.replace(sql.find("{sup}"), 5, cond);
    return sql;
}

void assignText(Text& into, const host::db::Statement& st, int col) {
    if (st.columnIsNull(col)) {
        into.reset();
        return;
    }
    if (!into) into.emplace();
    into->assign(st.columnText(col));
}

// Runs `sql` over the period's range (and the supplier, when one is given) and
// hands every row to `row`; -1 when the statement cannot run or a step fails.
template <typename RowFn>
int forEachRow(host::db::Transaction& tx, const std::string& sql, const settle::Period& period,
               const std::string* supNo, RowFn&& row) {
    host::db::Params params{{"from", host::Value(period.range().from())},
                            {"to", host::Value(period.range().to())}};
    if (supNo) params.emplace_back("sup", host::Value(*supNo));
    return eachRow(tx, sql, params, row);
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

int readFlow(host::db::Transaction& tx, const settle::Period& period, const std::string* supNo,
             const SourceCodes& codes, const FlowSink& sink) {
    std::string sql =
        "SELECT f.trans_no, f.db_no, f.supcust_no, f.branch_no, f.item_no, f.voucher_no, "
        "f.oper_date, f.real_qty, f.in_price, f.sale_price, f.sheet_amount FROM ic_t_flow f ";
    if (supNo)
        sql +=
            "LEFT JOIN bi_t_item_info i ON i.item_no = f.item_no "
            "WHERE f.oper_date BETWEEN :from AND :to AND "
            "((f.trans_no IN ('A', 'F') AND (f.supcust_no = :sup OR i.sup_no = :sup)) OR "
            "(f.trans_no IN ('S', 'K', 'J', 'O', 'P', 'G') AND i.sup_no = :sup))";
    else
        sql +=
            "WHERE f.oper_date BETWEEN :from AND :to AND "
            "f.trans_no IN ('A', 'F', 'S', 'K', 'J', 'O', 'P', 'G')";
    FlowRow r;
    ColumnCode branch(codes.codes.branches), item(codes.codes.items),
        flowSup(codes.codes.suppliers);
    return forEachRow(tx, sql, period, supNo, [&](const host::db::Statement& st) {
        r.trans.assign(st.columnText(0));
        for (char& c : r.trans)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        assignText(r.db_no, st, 1);
        r.flowSup = st.columnIsNull(2) ? kNoCode : flowSup(st.columnText(2));
        const Code itemCode = item(st.columnText(4));
        r.m.key = makeKey(branch(st.columnText(3)), itemCode);
        r.mainSup = codes.mainOf(itemCode);
        assignText(r.m.voucher_no, st, 5);
        r.m.oper_date = st.columnText(6);
        r.m.qty = numberColumn(st, 7);
        const bool sale = r.trans == "S";
        r.m.price = numberColumn(st, sale ? 9 : 8);
        r.sheet_amount = numberColumn(st, 10);
        r.m.amount = r.sheet_amount;
        if (r.trans == "G")
            r.m.letter = r.db_no;
        else
            assignText(r.m.letter, st, 0);
        r.m.sup = (r.trans == "A" || r.trans == "F") ? r.flowSup : r.mainSup;
        sink(r);
    });
}

Num numberColumn(const host::db::Statement& st, int col) {
    return st.columnNumber(col, 4);
}

int readSource(host::db::Transaction& tx, Source source, const settle::Period& period,
               const std::string* supNo, const SourceCodes& codes, const MovementSink& sink) {
    Movement m;
    ColumnCode branch(codes.codes.branches), item(codes.codes.items);
    return forEachRow(tx, buildSql(source, supNo != nullptr), period, supNo,
                      [&](const host::db::Statement& st) {
                          const Code itemCode = item(st.columnText(1));
                          m.key = makeKey(branch(st.columnText(0)), itemCode);
                          m.sup = codes.mainOf(itemCode);
                          assignText(m.letter, st, 2);
                          assignText(m.voucher_no, st, 3);
                          m.oper_date = st.columnText(4);
                          m.qty = numberColumn(st, 5);
                          m.price = numberColumn(st, 6);
                          m.amount = numberColumn(st, 7);
                          sink(m);
                      });
}

}  // namespace supplier
