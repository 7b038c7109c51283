// The collection passes: each reads one kind of movement and posts it to the
// result rows by the movement rules of its letters and directions
// (settle_core/movement_rules.cpp).
#include "host/value/flat_index.h"
#include "settlement/engine.h"
#include "settlement/grouped_source.h"
#include "settlement/pass_frame.h"

namespace settlement {

namespace {

using host::Decimal;
using settle::Pass;

char directionOf(SourceRows& s, int column) {
    if (s.isNull(column)) return 0;
    const std::string_view d = s.text(column);
    return d == "+" ? '+' : (d == "-" ? '-' : 0);
}

// The columns of a stock-flow source, found on its first row.
struct FlowColumns {
    int item = -1, branch = -1, date = -1, letter = -1, direction = -1, qty = -1, amt = -1;
    void find(SourceRows& s) {
        if (item >= 0) return;
        item = s.column("item_no"), branch = s.column("branch_no"), date = s.column("oper_date");
        letter = s.column("trans_no"), direction = s.column("db_no");
        qty = s.column("real_qty"), amt = s.column("sheet_amt");
    }
};

// The empty values a group of a grouped source met (grouped_source.h),
// counted as the per-row reading counts them.
struct GroupNulls {
    int qty = -1, amt = -1;
    void find(SourceRows& s) {
        if (qty >= 0) return;
        qty = s.column("real_qty_nulls"), amt = s.column("sheet_amt_nulls");
    }
    void add(SourceRows& s) const { s.addNulls(s.count(qty) + s.count(amt)); }
};

// A pass over its stock-flow source grouped by the engine: every group
// posted by its letter and direction as its rows would have been.
template <class Frame>
host::Status groupedFlowPass(Frame& frame, const std::string& grouped) {
    FlowColumns c;
    GroupNulls nulls;
    return frame.each(
        frame.source(), frame.flowArguments(),
        [&](SourceRows& s) {
            c.find(s);
            nulls.find(s);
            ResultRow& r = frame.rowFor(s.text(c.branch), s.text(c.item), s.text(c.date));
            const Decimal q = s.sum(c.qty), a = s.sum(c.amt);
            nulls.add(s);
            frame.rules().post(r, host::services::movementLetter(s.text(c.letter)),
                               directionOf(s, c.direction), q, a);
        },
        grouped);
}

// A pass over its stock-flow source: every row posted by its letter and
// direction; in a period run on an engine whose sums are exact, the source
// grouped there.
template <class Frame>
host::Status flowPass(Frame& frame) {
    host::Result<std::string> grouped = frame.groupedStatement(frame.source(), groupedFlowSql);
    if (!grouped) return grouped.status();
    if (!grouped->empty()) return groupedFlowPass(frame, *grouped);
    FlowColumns c;
    return frame.eachFlowRow([&](SourceRows& s) {
        c.find(s);
        ResultRow& r =
            frame.rowFor(s.text(c.branch), s.text(c.item), SettlementEngine::dayOf(s.text(c.date)));
        const Decimal q = s.number(c.qty), a = s.number(c.amt);
        frame.rules().post(r, host::services::movementLetter(s.text(c.letter)),
                           directionOf(s, c.direction), q, a);
    });
}

}  // namespace

PassRules::PassRules(settle::Pass pass, uint8_t form) {
    for (const settle::MovementRule& rule : settle::movementRules()) {
        if (rule.ledger != settle::Ledger::Stock || rule.pass != pass || !(rule.forms & form))
            continue;
        Compiled c{&rule, {}, {}};
        for (int i = 0; i < rule.count; ++i) {
            int col = 0;
            while (col < kNumCols &&
                   rule.postings[i].column != numColName(static_cast<NumCol>(col)))
                ++col;
            if (col == kNumCols)
                throw std::logic_error("no result column " + std::string(rule.postings[i].column));
            // The stock sources bring a quantity and an amount of their own.
            if (rule.postings[i].measure == settle::Measure::QuantityTimesPrice)
                throw std::logic_error("no price to value " + std::string(rule.postings[i].column));
            c.column[i] = static_cast<NumCol>(col);
            c.amount[i] = rule.postings[i].measure == settle::Measure::Amount;
        }
        rules_.push_back(c);
    }
}

// Receipts; the period form of the "vrlq" edition reads its own view, which
// brings the transfers in as well (pass_sources.h).
host::Status SettlementEngine::collectReceipts() {
    PassFrame frame(*this, Pass::Receipts);
    return flowPass(frame);
}

// Point-of-sale day sums: the day key "yyyymmdd" becomes "yyyy-mm-dd" so that
// till sales meet the flow movements of the same day. On an engine whose sums
// are exact a period run's day sums are grouped there by warehouse and item.
host::Status SettlementEngine::collectPointOfSale() {
    PassFrame frame(*this, Pass::PointOfSale);
    const settle::DayRange range = frame.range();
    host::db::Params params{{"as_from", host::Value(range.firstDayKey())},
                            {"as_to", host::Value(range.lastDayKey())}};
    host::Result<std::string> grouped =
        frame.groupedStatement(frame.source(), groupedPointOfSaleSql);
    if (!grouped) return grouped.status();
    FlowColumns c;
    GroupNulls nulls;
    int sale = -1, returned = -1, given = -1, saleAmt = -1, returnedAmt = -1;
    std::string day;
    auto rowOf = [&](SourceRows& s) -> ResultRow& {
        const std::string_view key = s.text(c.date);
        day.clear();
        if (key.size() >= 8) {
            day.append(key.substr(0, 4)).push_back('-');
            day.append(key.substr(4, 2)).push_back('-');
            day.append(key.substr(6, 2));
        } else {
            day.assign(key);
        }
        return frame.rowFor(s.text(c.branch), s.text(c.item), day);
    };
    if (!grouped->empty())
        return frame.each(
            frame.source(), params,
            [&](SourceRows& s) {
                c.find(s);
                nulls.find(s);
                ResultRow& r = rowOf(s);
                const Decimal q = s.sum(c.qty), a = s.sum(c.amt);
                nulls.add(s);
                frame.rules().post(r, 0, 0, q, a);
            },
            *grouped);
    return frame.each(frame.source(), params, [&](SourceRows& s) {
        if (c.item < 0) {
            c.find(s);
            sale = s.column("sale_qnty"), returned = s.column("ret_qnty"),
            given = s.column("giv_qnty");
            saleAmt = s.column("sale_amount"), returnedAmt = s.column("ret_amount");
        }
        ResultRow& r = rowOf(s);
        // The database's sums, unless a term is null: then each term on its
        // own, a null term counting 0 (and counted among the run's empty
        // values) while the other terms stay.
        const Decimal q = !s.isNull(c.qty) ? s.number(c.qty)
                                           : s.number(sale) - s.number(returned) + s.number(given);
        const Decimal a =
            !s.isNull(c.amt) ? s.number(c.amt) : s.number(saleAmt) - s.number(returnedAmt);
        frame.rules().post(r, 0, 0, q, a);
    });
}

host::Status SettlementEngine::collectIssues() {
    PassFrame frame(*this, Pass::Issues);
    return flowPass(frame);
}

host::Status SettlementEngine::collectTransfers() {
    PassFrame frame(*this, Pass::Transfers);
    return flowPass(frame);
}

host::Status SettlementEngine::collectChecks() {
    PassFrame frame(*this, Pass::Checks);
    return flowPass(frame);
}

// Point-of-sale price differences (daily): per warehouse, item and day the
// sum of (price sold at - regular price) x quantity, returns ("B") the other
// way, "C" lines as 0, written into other3 as text "0.0000". The lines are
// summed here, exactly, rather than by the database's floating-point SUM.
host::Status SettlementEngine::collectPriceDifferences() {
    PassFrame frame(*this, Pass::PointOfSale);
    static constexpr const char* kLines =
        "SELECT branch_no, item_no, sell_way, sale_price, source_price, sale_qnty, oper_date "
        "  FROM pos_t_saleflow "
        " WHERE oper_date BETWEEN :adt_from AND :adt_to AND source_price <> sale_price";
    const settle::DayRange range = frame.range();
    host::db::Params params{{"adt_from", host::Value(range.from())},
                            {"adt_to", host::Value(range.to())}};
    // The lines of one warehouse, item and day are summed first; other3 then
    // gets its old value (0 when empty) plus the sum. A group whose lines all
    // lack a figure has no sum and leaves other3 as it was.
    host::FlatMap<Num> sums;  // buffer row -> sum of its lines, rows in the order first met
    host::Status read = frame.each(
        "st_d_jxc_settle_posdct", params,
        [&](SourceRows& s) {
            const std::string_view branch = s.text(0), item = s.text(1), day = dayOf(s.text(6));
            const std::string_view way = s.text(2);
            Num product;
            if (s.isNull(5)) {
                // A line without a quantity adds nothing (a group of such
                // lines only leaves other3 null) and is counted among the
                // run's empty values.
                (void)s.number(5);
            } else if (!s.isNull(3) && !s.isNull(4)) {
                const Decimal diff = s.number(3) - s.number(4);
                const Decimal m = way == "B" ? -diff : (way == "C" ? Decimal(0) : diff);
                product = m * s.number(5);
            }
            frame.rowFor(branch, item, day);
            const size_t idx = static_cast<size_t>(buffer_.find(branch, item, day));
            Num& sum = *sums.tryEmplace(idx).first;
            if (product) sum = sum ? Num(*sum + *product) : product;
        },
        kLines);
    if (!read) return read;
    for (const auto& [idx, sum] : sums) {
        if (!sum) continue;
        ResultRow& r = buffer_[static_cast<size_t>(idx)];
        Decimal old(0);
        if (r.other3) {
            if (auto d = Decimal::parse(*r.other3)) old = *d;
        }
        r.other3 = (old + *sum).rounded(4).toString(4);
    }
    return {};
}

}  // namespace settlement
