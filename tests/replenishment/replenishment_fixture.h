#pragma once
// The replenishment windows on the shared window fixture, with a frame of
// every window class of the application. Master data besides the base: a
// three-level class tree of two-character levels (01, 0101, 010101, 02) and
// one class of another code list, items I001 (class 0101), I002 (010101),
// I003 (02).

#include <memory>
#include <string>
#include <vector>

#include "app/register_windows.h"
#include "host/ui/window.h"
#include "tests/support/window_fixture.h"

namespace replenishment::testing {

using host::Decimal;
using host::Value;
using testing_support::at;
using testing_support::plain;
using testing_support::views;

class ReplenishmentTest : public testing_support::WindowTest {
  protected:
    ReplenishmentTest() : WindowTest({at("2026-03-31 10:30:00")}) {}

    std::string moduleData() const override {
        return "INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag) VALUES "
               "('01', '食品', '0'), ('0101', '饮料', '0'), ('010101', '果汁', '0'), ('02', "
               "'日用', "
               "'0'), "
               "('0102', '零食', '0'), ('1', '短码', '0'), ('03', '品牌甲', '1');"
               "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, unit_no, item_size, "
               "item_clsno, "
               "sup_no, price, sale_price) VALUES "
               "('I001', 'S1', '橙汁', '瓶', '1L', '0101', 'S01', 2, 3),"
               "('I002', 'S2', '苹果汁', '瓶', '2L', '010101', 'S01', 5, 8),"
               "('I003', 'S3', '毛巾', '条', '', '02', 'S02', 4, 6);";
    }
    void registerWindows(host::ui::WindowRegistry& registry) override {
        app::registerWindows(registry);
    }

    void TearDown() override {
        windows_.clear();
        WindowTest::TearDown();
    }

    // The grid's rows over `columns`, one line each.
    static std::string gridRows(const host::dataview::ResultGrid& g,
                                const std::vector<std::string>& columns) {
        std::string out;
        for (long r = 1; r <= g.rowCount(); ++r) {
            for (size_t i = 0; i < columns.size(); ++i)
                out += (i ? "|" : "") + plain(g.getItem(r, columns[i]));
            out += "\n";
        }
        return out;
    }

    template <class W>
    W& open(const std::string& param = {}) {
        auto w = std::make_unique<W>(context_);
        W& ref = *w;
        windows_.push_back(std::move(w));
        ref.open(host::ui::Message(param));
        return ref;
    }

    // Texts of the message boxes shown, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& b : ui_.messageBoxes()) out.push_back(b.shape.text);
        return out;
    }

    std::vector<std::unique_ptr<host::ui::Window>> windows_;
};

}  // namespace replenishment::testing
