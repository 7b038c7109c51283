// The average-sales suggestion over the figures operators meet: 1 to 100
// pieces sold over day counts of 1 to 60 and purchase cycles of 1 to 30. The
// suggestion is the exact value, sales x cycle / days less the stock, rounded
// once: the grid shows it rounded to two places, and "实际数=建议数" orders its
// next whole quantity, never one unit more for an average held to six places.

#include <gtest/gtest.h>

#include <string>

#include "host/dataview/result_grid.h"
#include "host/dataview/shown_text.h"
#include "host/expr/format.h"
#include "replenishment/st_w_auto_purchase.h"
#include "tests/replenishment/replenishment_fixture.h"

namespace replenishment::testing {
namespace {

class AutoPurchaseSuggestionTest : public ReplenishmentTest {};

TEST_F(AutoPurchaseSuggestionTest, TheSuggestionIsTheExactValueRoundedOnce) {
    // Items A001 .. A100 of supplier S01, item k selling k pieces on the end
    // date in warehouse 000001, without stock.
    std::string items, days;
    for (int k = 1; k <= 100; ++k) {
        char no[8];
        std::snprintf(no, sizeof no, "A%03d", k);
        items += std::string(k > 1 ? "," : "") + "('" + no + "', '商品', '01', 'S01', 1)";
        days += std::string(k > 1 ? "," : "") + "('000001', '" + no + "', '2026-03-31', " +
                std::to_string(k) + ")";
    }
    sql("INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
        "('S01', 'S', '甲供应商');"
        "INSERT INTO bi_t_item_info (item_no, item_name, item_clsno, sup_no, price) VALUES " +
        items +
        ";"
        "INSERT INTO ic_t_jxc_daysum (branch_no, item_no, oper_date, out_qty) VALUES " +
        days + ";");
    auto& w = open<st_w_auto_purchase>();
    ASSERT_TRUE(w.rb_sale.click());
    int checked = 0, failures = 0, sixPlacesOverOrder = 0;
    std::string firstFailure;
    for (int d = 1; d <= 60; ++d) {
        w.em_bhdays.setText(std::to_string(d));
        ui_.answerMessageBox(1);
        w.cb_retrieve.click();
        host::dataview::ResultGrid& g = w.dw_1.grid();
        ASSERT_EQ(g.rowCount(), 100) << "days " << d;
        const int advice = g.columnIndex("advice_qty");
        for (int c = 1; c <= 30; ++c) {
            w.em_cycle.setText(std::to_string(c));
            w.em_cycle_modified();
            w.cbx_actqty.setChecked(true);
            w.cbx_actqty_clicked();
            for (long r = 1; r <= g.rowCount(); ++r) {
                const int k = static_cast<int>(g.getItem(r, "sale_qty").toInteger().value_or(0));
                const Decimal exact2 = *Decimal::divide(Decimal(k * c), Decimal(d), 2);
                const std::string shown = host::expr::formatNumber(exact2, "#,##0.00");
                const int64_t order = (k * c + d - 1) / d;
                const std::string gotShown = host::dataview::shownText(g, r, advice);
                const auto gotOrder = g.getItem(r, "actual_qty").toInteger();
                ++checked;
                if (gotShown != shown || gotOrder != order) {
                    if (failures++ == 0)
                        firstFailure = std::to_string(k) + " sold in " + std::to_string(d) +
                                       " days, cycle " + std::to_string(c) + ": shown " + gotShown +
                                       ", ordered " + std::to_string(gotOrder.value_or(-1));
                }
                // What the average held to six places would have ordered.
                const Decimal average = *Decimal::divide(Decimal(k), Decimal(d), 6);
                const Decimal old = average * Decimal(c);
                Decimal oldOrder = old.rounded(0);
                if (oldOrder < old) oldOrder = oldOrder + Decimal(1);
                if (oldOrder != Decimal(order)) ++sixPlacesOverOrder;
            }
        }
        // The average itself is shown to its six places.
        if (d == 3) {
            EXPECT_EQ(plain(g.getItem(2, "price_4wk")), "0.666667");
        }
    }
    EXPECT_EQ(checked, 100 * 60 * 30);
    EXPECT_EQ(failures, 0) << firstFailure;
    // The cases the six-place average gets wrong (3,401 of them) are among
    // those checked.
    EXPECT_GT(sixPlacesOverOrder, 3000);
}

}  // namespace
}  // namespace replenishment::testing
