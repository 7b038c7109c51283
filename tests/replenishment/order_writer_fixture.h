#pragma once
// The purchase order writer without a window, over a fresh database with six
// items (I003 without price and unit, I004 at 0.1, I005 at a price whose
// amounts outgrow what the database keeps exactly): orders and lines made as
// the order roads make them, the writer run with numbers drawn as the
// windows draw them, and the rows it wrote.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/services/sheet_numbers.h"
#include "replenishment/purchase_order_writer.h"
#include "tests/support/schema_fixture.h"

namespace replenishment::testing {

using host::Decimal;
using host::Value;

inline Decimal dec(const char* text) {
    return *Decimal::parse(text);
}

inline PurchaseLine line(long row, const char* supplier, const char* branch, const char* item,
                         std::optional<Decimal> qty, bool ticked = true, const char* stock = "0",
                         const char* advice = "0") {
    PurchaseLine l;
    l.row = row;
    l.supplier = supplier;
    l.branch = branch;
    l.item = item;
    l.quantity = qty;
    l.ticked = ticked;
    l.stock = dec(stock);
    l.advice = dec(advice);
    return l;
}

class PurchaseOrderWriterTest : public testing_support::SchemaTest {
  protected:
    void SetUp() override {
        SchemaTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(tx_->executeScript(
                      "INSERT INTO bi_t_item_info (item_no, item_name, unit_no, price) VALUES "
                      "('I001', '橙汁', '瓶', 2), ('I002', '苹果汁', '瓶', 5), "
                      "('I003', '梨汁', NULL, NULL), ('I004', '矿泉水', '瓶', 0.1), "
                      "('I005', '整车货', '车', 12345678.9012), ('I006', '散货', '斤', 1);"),
                  host::db::kSqlOk)
            << tx_->sqlerrtext();
        ASSERT_EQ(tx_->commit(), host::db::kSqlOk);
    }

    host::Result<std::optional<WrittenOrder>> write(const PurchaseOrder& order,
                                                    const std::vector<PurchaseLine>& lines) {
        PurchaseOrderWriter writer(*tx_, [this] {
            ++drawn_;
            return host::services::SheetNumbers(*tx_).draw("PO", *host::Date::parse("2026-03-31"));
        });
        return writer.write(order, lines);
    }

    static PurchaseOrder order(OrderRoad road, const char* supplier, const char* branch) {
        PurchaseOrder o;
        o.road = road;
        o.supplier = supplier;
        o.branch = branch;
        o.operId = "0001";
        o.madeAt = *host::DateTime::parse("2026-03-31 10:30:00");
        return o;
    }

    std::string rows(const std::string& query) {
        auto cursor = tx_->declare(query);
        EXPECT_EQ(cursor.open(), host::db::kSqlOk) << tx_->sqlerrtext();
        std::string out;
        std::vector<Value> row;
        while (cursor.fetch(row) == host::db::kSqlOk) {
            for (size_t i = 0; i < row.size(); ++i)
                out += (i ? "|" : "") + (row[i].isNull() ? std::string("null")
                                         : row[i].isNumber()
                                             ? row[i].toDecimal()->normalized().toString()
                                             : row[i].toString());
            out += "\n";
        }
        cursor.close();
        return out;
    }

    int drawn_ = 0;
};

}  // namespace replenishment::testing
