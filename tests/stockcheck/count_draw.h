#pragma once
// What the count property tests share: the window fixture with the items
// they draw from, the approve-now question off, a drawing source, and
// reading a warehouse's stock back as text.

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "check_fixture.h"

namespace stockcheck::testing {

// A figure as the tests compare it: four places, no trailing zeros.
inline std::string shown(const Decimal& d) {
    return d.rounded(4).normalized().toString();
}

class CountDraw : public CheckTest {
  protected:
    explicit CountDraw(unsigned seed) : rng_(seed) {}

    void SetUp() override {
        CheckTest::SetUp();
        host_->gvar.gs_prompt_after_save = "1";
        sql("INSERT INTO bi_t_item_info (item_no, item_name, price, sale_price) VALUES "
            "('I003', '商品三', 1, 2), ('I004', '商品四', 4, 6), ('I005', '商品五', 0.64, 1.17);");
    }

    template <size_t N>
    const char* pick(const char* const (&choices)[N]) {
        return choices[rng_() % N];
    }
    bool chance(unsigned percent) { return rng_() % 100 < percent; }

    // Types one to three of `items` (drawn, each once) into new lines of the
    // open window's sheet, each counted one of `counts`; what was counted.
    template <size_t I, size_t C>
    std::map<std::string, Decimal> typeDrawnLines(const char* const (&items)[I],
                                                  const char* const (&counts)[C]) {
        std::vector<std::string> drawn(std::begin(items), std::end(items));
        std::shuffle(drawn.begin(), drawn.end(), rng_);
        drawn.resize(1 + rng_() % 3);
        std::map<std::string, Decimal> counted;
        for (const std::string& item : drawn) {
            const long r = lines().insertRow(0);
            form_->dw_2.setRow(r);
            const char* qty = pick(counts);
            EXPECT_EQ(form_->dw_2.typeText(r, "item_no", item), 0) << lastMessage();
            EXPECT_EQ(form_->dw_2.typeText(r, "real_qty", qty), 0) << lastMessage();
            counted[item] = dec(qty);
        }
        return counted;
    }

    // Each of `items`' stock in `branch` as "quantity@cost price" ("-": no
    // row), read from `table`.
    std::map<std::string, std::string> stockOf(const std::vector<std::string>& items,
                                               const std::string& branch,
                                               const char* table = "ic_t_branch_stock") {
        std::map<std::string, std::string> out;
        for (const std::string& item : items) out[item] = "-";
        host::db::Cursor c = sqlca_->declare(std::string("SELECT item_no, stock_qty, cost_price "
                                                         "FROM ") +
                                             table + " WHERE branch_no = :b");
        EXPECT_EQ(c.open({{"b", Value(branch)}}), host::db::kSqlOk);
        std::vector<Value> r;
        while (c.fetch(r) == host::db::kSqlOk)
            out[r[0].toString()] = shown(r[1].toDecimal().value_or(Decimal())) + "@" + plain(r[2]);
        c.close();
        return out;
    }
    // The item's stock in warehouse 000001; 0 without a row.
    Decimal quantity(const std::string& item) {
        const Value v = scalar(
            "SELECT stock_qty FROM ic_t_branch_stock WHERE branch_no = '000001' AND item_no = '" +
            item + "'");
        return v.isNull() ? Decimal() : v.toDecimal().value_or(Decimal());
    }

    std::mt19937 rng_;
};

}  // namespace stockcheck::testing
