// f_save_jxc: the run's stored rows are replaced in one transaction: the
// range's (daily) or period's (period) old rows are deleted and every result
// row is inserted through one prepared statement. A failure rolls the whole
// transaction back, so the old rows stay.
#include <string>

#include "settlement/engine.h"

namespace settlement {

namespace {

constexpr const char* kTextCols[] = {"start_date", "end_date", "memo", "other1",
                                     "other2",     "other3",   "flag"};

std::string insertSql(Form form) {
    const char* table = form == Form::Daily ? "ic_t_jxc_daysum" : "ic_t_total_inout_info";
    const int nums =
        form == Form::Daily ? kNumCols : kNumCols - 1;  // no sale_cost_tax in the period table
    std::string cols = "branch_no, item_no, oper_date", values = "?, ?, ?";
    for (int i = 0; i < nums; ++i) {
        cols += std::string(", ") + numColName(static_cast<NumCol>(i));
        values += ", ?";
    }
    for (const char* c : kTextCols) {
        cols += std::string(", ") + c;
        values += ", ?";
    }
    return std::string("INSERT INTO ") + table + " (" + cols + ") VALUES (" + values + ")";
}

void bindText(host::db::Statement& st, int index, const std::optional<std::string>& v) {
    if (v)
        st.bindText(index, *v);
    else
        st.bindNull(index);
}

}  // namespace

int SettlementEngine::f_save_jxc() {
    host_.hourglass(true);
    struct Busy {
        EngineHost& h;
        ~Busy() { h.hourglass(false); }
    } busy{host_};
    auto fail = [&]() {
        // The error text is taken before the rollback clears the status.
        lastError_ = tx_.sqlerrtext();
        tx_.rollback();
        return -1;
    };
    if (!tx_.inTransaction() && tx_.begin() != 0) return fail();
    int rc;
    if (form() == Form::Daily)
        rc = tx_.execute(
            "DELETE FROM ic_t_jxc_daysum WHERE oper_date >= :first AND oper_date <= :last",
            {{"first", host::Value(range_.firstDay())}, {"last", host::Value(range_.lastDay())}});
    else
        rc = tx_.execute("DELETE FROM ic_t_total_inout_info WHERE oper_date = :ym",
                         {{"ym", host::Value(range_.is_yearmonth)}});
    if (rc == -1) return fail();

    host::db::Statement st = tx_.prepare(insertSql(form()));
    if (!st.valid()) return fail();
    const int nums = form() == Form::Daily ? kNumCols : kNumCols - 1;
    for (const ResultRow& r : buffer_.rows()) {
        st.reset();
        int i = 1;
        st.bindText(i++, r.branch_no);
        st.bindText(i++, r.item_no);
        st.bindText(i++, r.oper_date);
        for (int c = 0; c < nums; ++c, ++i) {
            const Num& v = r.n[c];
            if (v)
                st.bind(i, host::Value(v->rounded(4)));
            else
                st.bindNull(i);
        }
        bindText(st, i++, r.start_date);
        bindText(st, i++, r.end_date);
        bindText(st, i++, r.memo);
        bindText(st, i++, r.other1);
        bindText(st, i++, r.other2);
        bindText(st, i++, r.other3);
        st.bindText(i++, r.flag);
        if (st.step() == -1) {
            st.reset();
            return fail();
        }
    }
    st.reset();
    if (tx_.commit() != 0) return fail();
    return 1;
}

}  // namespace settlement
