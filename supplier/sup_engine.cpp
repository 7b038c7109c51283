#include "supplier/sup_engine.h"

#include "supplier/sup_passes.h"
#include "supplier/sup_rundata.h"
#include "supplier/sup_share.h"
#include "supplier/sup_sources.h"
#include "supplier/sup_texts.h"
#include "supplier/sup_value.h"

namespace supplier {

int SupEngine::fail() {
    lastError_ = tx_.sqlerrtext();
    return -1;
}

int SupEngine::collect(const SupPeriod& period, const SupOptions& options, SupResults& results,
                       RunData* feed) {
    lastError_.clear();
    if (results.empty()) return 1;
    const std::string* one = results.size() == 1 ? &results.begin()->first : nullptr;
    // The result of the supplier a row belongs to; the last one is kept, as
    // a source's rows of one supplier mostly come together.
    SupResult* last = nullptr;
    std::string lastSup;
    auto resultOf = [&](const std::string& sup) -> SupResult* {
        if (last && lastSup == sup) return last;
        auto it = results.find(sup);
        if (it == results.end()) return nullptr;
        lastSup = sup;
        return last = &it->second;
    };
    {
        // One scan of the stock flow feeds the receipt, point-of-sale,
        // other-issue, stock-check and transfer passes.
        ProgressCycle cycle(progress_, passLabel(Source::Pi), 1);
        int rc = readFlow(tx_, period, one, [&](const FlowRow& r) {
            Source source;
            if (!flowSource(r, source)) return;
            if (feed && source == Source::Pi && r.flow_sup && feed->feeds(r.main_sup)) {
                ReceiptLine line{*r.flow_sup,    r.m.voucher_no, r.m.oper_date,
                                 r.trans == "A", r.m.qty,        r.m.price};
                feed->addReceipt(r.m.branch_no, r.m.item_no, std::move(line), r.sheet_amount,
                                 options);
            }
            if (feed && source == Source::Pos && feed->feeds(r.main_sup))
                feed->addSale(r.m.branch_no, r.m.item_no, r.m.qty, times(r.m.qty, r.m.price), true,
                              options);
            const Text& sup = source == Source::Pi ? r.flow_sup : r.main_sup;
            // A one-supplier scan also brings the other suppliers' receipts of
            // its items, for the sharing; they belong to no result here.
            if (!sup) return;
            if (SupResult* target = resultOf(*sup)) applyMovement(source, r.m, options, *target);
        });
        if (rc != 0) return fail();
        cycle.row(1);
    }
    // The approved documents: other receipts, wholesale, customer returns.
    for (Source source : {Source::In, Source::Sm, Source::Rtn}) {
        ProgressCycle cycle(progress_, passLabel(source), 1);
        int rc = readSource(tx_, source, period, one, [&](const Movement& m) {
            if (feed && source == Source::Sm)
                feed->addSale(m.branch_no, m.item_no, m.qty, m.amount, true, options);
            if (feed && source == Source::Rtn)
                feed->addSale(m.branch_no, m.item_no, neg(m.qty), neg(times(m.qty, m.price)), false,
                              options);
            if (SupResult* target = resultOf(m.sup_no)) applyMovement(source, m, options, *target);
        });
        if (rc != 0) return fail();
        cycle.row(1);
    }
    return 1;
}

int SupEngine::f_befjxc_move(const SupPeriod& period, SupResults& results) {
    lastError_.clear();
    if (results.empty()) return 1;
    const bool one = results.size() == 1;
    std::string sql =
        "SELECT f.sup_no, f.branch_no, f.item_no, f.settle_qty, f.settle_amt, f.avg_inprice "
        "FROM ic_t_fifo f JOIN bi_t_item_info i ON i.item_no = f.item_no "
        "WHERE f.issue_date = :bef";
    if (one) sql += " AND f.sup_no = :sup";
    host::db::Statement st = tx_.prepare(sql);
    if (!st.valid()) return fail();
    host::db::Params params{{"bef", host::Value(period.is_bef_month)}};
    if (one) params.emplace_back("sup", host::Value(results.begin()->first));
    st.reset();
    st.bindAll(params);
    const std::string from = period.idt_from.date.toString();
    const std::string to = period.idt_end.date.toString();
    ProgressCycle cycle(progress_, texts::kProcessing, 1);
    for (;;) {
        int rc = st.step();
        if (rc == 100) break;
        if (rc != 0) {
            st.reset();
            return fail();
        }
        auto it = results.find(std::string(st.columnText(0)));
        if (it == results.end()) continue;
        SupResult& r = it->second;
        std::string branch(st.columnText(1)), item(st.columnText(2));
        Num qty = numberColumn(st, 3), amt = numberColumn(st, 4), price = numberColumn(st, 5);
        long found = r.find(branch, item);
        if (found < 0) {
            if (!qty || qty->isZero()) continue;
            SupRow& row = r[r.findOrAppend(branch, item)];
            row.init_qty = qty;
            row.init_amt = amt;
            row.settle_qty = qty;
            row.settle_amt = amt;
            row.avg_inprice = price;
            row.start_date = from;
            row.end_date = to;
        } else {
            SupRow& row = r[static_cast<size_t>(found)];
            row.init_qty = qty;
            row.init_amt = amt;
            row.avg_inprice = price;
        }
    }
    st.reset();
    cycle.row(1);
    return 1;
}

int SupEngine::f_save_jxc(const SupPeriod& period, const SupResult& result) {
    lastError_.clear();
    host::db::UnitOfWork unit(tx_);
    if (!unit.started()) return fail();
    if (tx_.execute(
            "DELETE FROM ic_t_fifo WHERE issue_date = :ym AND sup_no = :sup",
            {{"ym", host::Value(period.is_yearmonth)}, {"sup", host::Value(result.supNo())}}) != 0)
        return fail();
    host::db::Statement st = tx_.prepare(
        "INSERT INTO ic_t_fifo (sheet_no, sup_no, branch_no, item_no, issue_date, oper_date, "
        "avg_inprice, init_qty, init_amt, in_qty, in_price, in_amt, rtn_qty, rtn_amt, out_qty, "
        "out_price, out_amt, settle_qty, settle_amt, sale_cost, sale_profit_tax, sale_profit, "
        "start_date, end_date, memo, other1, other2, other3, other1_qty, other1_amt, other2_qty, "
        "other2_amt, other3_qty, other3_amt, flag) VALUES ('', ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!st.valid()) return fail();
    auto text = [](const Text& t) { return t ? host::Value(*t) : host::Value(); };
    for (const SupRow& row : result.rows()) {
        const host::Value values[] = {host::Value(result.supNo()),
                                      host::Value(row.branch_no),
                                      host::Value(row.item_no),
                                      host::Value(period.is_yearmonth),
                                      toValue(row.avg_inprice),
                                      toValue(row.init_qty),
                                      toValue(row.init_amt),
                                      toValue(row.in_qty),
                                      toValue(row.in_price),
                                      toValue(row.in_amt),
                                      toValue(row.rtn_qty),
                                      toValue(row.rtn_amt),
                                      toValue(row.out_qty),
                                      toValue(row.out_price),
                                      toValue(row.out_amt),
                                      toValue(row.settle_qty),
                                      toValue(row.settle_amt),
                                      toValue(row.sale_cost),
                                      toValue(row.sale_profit_tax),
                                      toValue(row.sale_profit),
                                      text(row.start_date),
                                      text(row.end_date),
                                      text(row.memo),
                                      text(row.other1),
                                      text(row.other2),
                                      text(row.other3),
                                      toValue(row.other1_qty),
                                      toValue(row.other1_amt),
                                      toValue(row.other2_qty),
                                      toValue(row.other2_amt),
                                      toValue(row.other3_qty),
                                      toValue(row.other3_amt),
                                      host::Value(row.flag)};
        st.reset();
        int i = 1;
        for (const host::Value& v : values) st.bind(i++, v);
        if (st.step() == -1) {
            st.reset();
            return fail();
        }
        st.reset();
    }
    if (tx_.execute("UPDATE bi_t_supcust_info SET other3 = :end WHERE supcust_no = :sup",
                    {{"end", host::Value(period.idt_end.date.toString())},
                     {"sup", host::Value(result.supNo())}}) != 0)
        return fail();
    if (unit.commit() != 0) return fail();
    return 1;
}

int SupEngine::compute(const SupPeriod& period, const SupOptions& options, SupResults& results) {
    for (auto& [sup, r] : results) r.clear();
    RunData data;
    // The collection's reads feed the sharing's receipts and sales: every
    // row in a run of several suppliers, the supplier's own items in a
    // one-supplier run.
    data.fedAll = results.size() > 1;
    data.fedSupplier = results.size() == 1 ? results.begin()->first : std::string();
    if (collect(period, options, results, &data) != 1) return -1;
    if (f_befjxc_move(period, results) != 1) return -1;
    if (data.load(tx_, period, options, results) != 1) return fail();
    for (auto& [sup, r] : results) f_osup_fp(options, data, r, progress_);
    for (auto& [sup, r] : results) f_settle_jxc(period, options, data, r, progress_);
    return 1;
}

}  // namespace supplier
