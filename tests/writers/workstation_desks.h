#pragma once
// One workstation's window on a stored thing that several tests open from
// more than one process or after its database file changed: a purchase
// receipt (the document form), a count sheet, the stock targets of a class.
// Each is its module's window fixture on a database file of the test's own,
// either making the database or joining one another workstation made.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "replenishment/ic_w_stock_target_form.h"
#include "tests/documents/form_fixture.h"
#include "tests/replenishment/replenishment_fixture.h"
#include "tests/stockcheck/check_fixture.h"

namespace writers_test {

using host::Value;

// A stored value and what it must read.
struct Stored {
    const char* query;
    const char* value;
};

// One workstation's window on the thing both edit, whatever module it is.
class Desk {
  public:
    virtual ~Desk() = default;
    virtual void setUp() = 0;
    virtual void tearDown() = 0;
    // The stored thing both workstations open (the seeding workstation only).
    virtual void store() = 0;
    // Opens the window on it: what it reads now is what its save compares.
    virtual void open() = 0;
    // Types `text` into `column` of the line of `key` (an item code; for a
    // stock target "warehouse/item"), as the operator does.
    virtual void type(const std::string& key, const char* column, const char* text) = 0;
    // Types `text` into `column` of the header, as the operator does. Count
    // sheets and stock documents only.
    virtual void typeHeader(const char* column, const char* /*text*/) {
        ADD_FAILURE() << "no header to type " << column << " into";
    }
    // Deletes the line of `key`, as the operator does.
    virtual void remove(const std::string& key) = 0;
    // The window's save: 1 saved, anything else not.
    virtual int save() = 0;
    // The window's 删单, confirmed: 1 deleted, anything else not. Count
    // sheets and stock documents only.
    virtual int deleteDocument() { return -1; }
    // The window's approval: 1 approved, anything else not. Count sheets and
    // stock documents only.
    virtual int approve() { return -1; }
    // True when the window holds a new document (nothing stored yet).
    virtual bool newDocument() { return false; }
    virtual std::string lastMessage() = 0;
    virtual host::db::Transaction& database() = 0;
    // What the stored data must keep whatever the outcome: "" when it holds,
    // else what is wrong.
    virtual std::string inconsistency() = 0;
    // The table whose rows the window's save writes first.
    virtual const char* table() const = 0;
};

// A module's window fixture `Fixture` as a desk on the database file `path`;
// `seeds`: it makes the database (schema, master data), else it joins it.
template <class Fixture>
class DeskOn : public Fixture, public Desk {
  public:
    DeskOn(std::string path, bool seeds) : path_(std::move(path)), seeds_(seeds) {}
    void TestBody() override {}
    void setUp() override { Fixture::SetUp(); }
    void tearDown() override { Fixture::TearDown(); }
    host::db::Transaction& database() override { return *this->sqlca_; }
    std::string lastMessage() override { return Fixture::lastMessage(); }

  protected:
    std::string databasePath() const override { return path_; }
    bool seedsDatabase() const override { return seeds_; }

    // The row of `grid` whose `column` holds `value` (and `column2`
    // `value2`, when given); 0 when none.
    static long rowWith(const host::dataview::ResultGrid& grid, const char* column,
                        const std::string& value, const char* column2 = nullptr,
                        const std::string& value2 = {}) {
        for (long r = 1; r <= grid.rowCount(); ++r) {
            if (grid.getItemString(r, column) != value) continue;
            if (column2 && grid.getItemString(r, column2) != value2) continue;
            return r;
        }
        return 0;
    }

    std::string path_;
    bool seeds_;
};

// 删单 as the operator does it: Yes to the question, whatever is said after.
template <class Ui, class Delete>
int confirmedDeletion(Ui& ui, Delete remove) {
    ui.alwaysAnswer("确定要删除", 1);
    ui.allowDefaultAnswers(true);
    const int deleted = remove();
    ui.allowDefaultAnswers(false);
    ui.alwaysAnswer("", 0);
    return deleted;
}

inline constexpr const char* kReceipt = "PI2603140001";
inline constexpr const char* kCountSheet = "PD260314000001";

// A stored purchase receipt of two lines: I001 10 at 2.5 (25), I002 4 at 5
// (20), total 45.
class ReceiptDesk : public DeskOn<documents::testing::FormTest> {
  public:
    using DeskOn::DeskOn;
    void store() override {
        sql(std::string("INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, "
                        "supcust_no, branch_no, approve_flag, oper_id, oper_date, work_date, "
                        "total_amount, inout_amount) VALUES ('") +
            kReceipt +
            "', 'A', '+', 'S001', '000001', '0', '0009', '2026-03-01 09:00:00', "
            "'2026-03-01 09:00:00', 45, 45);"
            "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, valid_price, "
            "orgi_price, sub_amount) VALUES ('" +
            kReceipt + "', 'I001', 10, 2.5, 3, 25), ('" + kReceipt + "', 'I002', 4, 5, 8, 20);");
    }
    void open() override {
        auto& f = FormTest::open(std::string(kReceipt) + "/PI");
        ASSERT_TRUE(f.isOpen()) << FormTest::lastMessage();
    }
    void type(const std::string& key, const char* column, const char* text) override {
        const long r = rowWith(lines(), "item_no", key);
        ASSERT_GT(r, 0) << key;
        ASSERT_EQ(form_->dw_2.typeText(r, column, text), 0) << FormTest::lastMessage();
    }
    void typeHeader(const char* column, const char* text) override {
        ASSERT_EQ(form_->dw_1.typeText(1, column, text), 0) << FormTest::lastMessage();
    }
    void remove(const std::string& key) override {
        const long r = rowWith(lines(), "item_no", key);
        ASSERT_GT(r, 0) << key;
        form_->dw_2.setRow(r);
        form_->raiseEvent("ue_delete");
    }
    int save() override {
        ui_.allowDefaultAnswers(true);
        const int saved = form_->wf_save_sheet();
        ui_.allowDefaultAnswers(false);
        return saved;
    }
    int deleteDocument() override {
        return confirmedDeletion(ui_, [this] {
            return form_->wf_delete_sheet("ic_t_inout_store_detail", "ic_t_inout_store_master");
        });
    }
    int approve() override {
        ui_.allowDefaultAnswers(true);
        form_->raiseEvent("ue_approve");
        ui_.allowDefaultAnswers(false);
        return form_->dw_1.marked() ? 1 : 0;
    }
    bool newDocument() override { return form_->is_optype == "ADD"; }
    const char* table() const override { return "ic_t_inout_store_master"; }
    std::string inconsistency() override {
        // Every header total is the sum of its lines, every line amount its
        // quantity times its price.
        const std::string header = rows(
            "SELECT m.sheet_no, m.total_amount, m.inout_amount, "
            "(SELECT sum(d.sub_amount) FROM ic_t_inout_store_detail d "
            "WHERE d.sheet_no = m.sheet_no) FROM ic_t_inout_store_master m "
            "WHERE m.total_amount <> (SELECT sum(d.sub_amount) FROM ic_t_inout_store_detail d "
            "WHERE d.sheet_no = m.sheet_no) OR m.inout_amount <> m.total_amount");
        const std::string lineAmounts = rows(
            "SELECT sheet_no, item_no, in_qty, valid_price, sub_amount "
            "FROM ic_t_inout_store_detail WHERE sub_amount <> round(in_qty * valid_price, 4)");
        return header + lineAmounts;
    }
};

// A stored count sheet of warehouse 000002: I001 counted 4 of 5 in stock,
// I002 2 of 2.
class CountDesk : public DeskOn<stockcheck::testing::CheckTest> {
  public:
    using DeskOn::DeskOn;
    void setUp() override {
        DeskOn::setUp();
        host_->gvar.gs_prompt_after_save = "1";
    }
    void store() override {
        // Each line's difference as a save of the window leaves it.
        sql(std::string("INSERT INTO ic_t_check_master (sheet_no, approve_flag, oper_date, "
                        "oper_id, branch_no, meno, check_date) VALUES ('") +
            kCountSheet +
            "', '0', '2026-03-01 09:00:00', '0009', '000002', 'B1', '2026-03-01 09:00:00');"
            "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, sale_price, "
            "stock_qty, balance_qty) VALUES ('" +
            kCountSheet + "', 'I001', 4, 2, 3, 5, -1), ('" + kCountSheet +
            "', 'I002', 2, 5, 8, 2, 0);");
    }
    void open() override {
        auto& f = CheckTest::open(std::string(kCountSheet) + "/PD");
        ASSERT_TRUE(f.isOpen()) << CheckTest::lastMessage();
    }
    void type(const std::string& key, const char* column, const char* text) override {
        const long r = rowWith(lines(), "item_no", key);
        ASSERT_GT(r, 0) << key;
        ASSERT_EQ(form_->dw_2.typeText(r, column, text), 0) << CheckTest::lastMessage();
    }
    void typeHeader(const char* column, const char* text) override {
        ASSERT_EQ(form_->dw_1.typeText(1, column, text), 0) << CheckTest::lastMessage();
    }
    void remove(const std::string& key) override {
        const long r = rowWith(lines(), "item_no", key);
        ASSERT_GT(r, 0) << key;
        ASSERT_EQ(lines().deleteRow(r), 1);
    }
    int save() override {
        // A failed write asks whether to try again: no.
        ui_.alwaysAnswer("是否再试一次", 2);
        return form_->wf_save_sheet();
    }
    int deleteDocument() override {
        return confirmedDeletion(ui_, [this] {
            return form_->wf_delete_sheet("ic_t_check_detail", "ic_t_check_master");
        });
    }
    int approve() override {
        form_->raiseEvent("ue_approve");
        return form_->dw_1.marked() ? 1 : 0;
    }
    bool newDocument() override { return form_->is_optype == "ADD"; }
    const char* table() const override { return "ic_t_check_detail"; }
    std::string inconsistency() override {
        // Every line's difference is its count less its book stock.
        return rows(
            "SELECT sheet_no, item_no, real_qty, stock_qty, balance_qty FROM ic_t_check_detail "
            "WHERE balance_qty <> real_qty - stock_qty");
    }
};

// The stock targets of class 01 (食品): 000001 I001 5..20, 000002 I001
// 3..10, 000001 I002 1..4.
class TargetDesk : public DeskOn<replenishment::testing::ReplenishmentTest> {
  public:
    using DeskOn::DeskOn;
    void store() override {
        sql("INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty, "
            "display_flag) VALUES ('000001', 'I001', 5, 20, '1'), ('000002', 'I001', 3, 10, '1'), "
            "('000001', 'I002', 1, 4, '1');");
    }
    void open() override {
        form_ = &ReplenishmentTest::open<replenishment::ic_w_stock_target_form>();
        ASSERT_TRUE(form_->isOpen()) << ReplenishmentTest::lastMessage();
        const long root = form_->tv_1.children(0).front();
        form_->tv_1.select(form_->tv_1.children(root).front());  // 食品
        ASSERT_EQ(form_->dw_1.grid().rowCount(), 3);
    }
    void type(const std::string& key, const char* column, const char* text) override {
        const long r = row(key);
        ASSERT_GT(r, 0) << key;
        ASSERT_EQ(form_->dw_1.typeText(r, column, text), 0) << ReplenishmentTest::lastMessage();
    }
    void remove(const std::string& key) override {
        const long r = row(key);
        ASSERT_GT(r, 0) << key;
        form_->dw_1.setRow(r);
        form_->raiseEvent("ue_delete");
    }
    int save() override {
        ui_.allowDefaultAnswers(true);
        const int saved = form_->wf_save();
        ui_.allowDefaultAnswers(false);
        return saved;
    }
    const char* table() const override { return "ic_t_branch_stock_target"; }
    std::string inconsistency() override {
        return rows(
            "SELECT branch_no, item_no, min_qty, max_qty FROM ic_t_branch_stock_target "
            "WHERE min_qty > max_qty");
    }

  private:
    long row(const std::string& key) {
        const auto slash = key.find('/');
        return rowWith(form_->dw_1.grid(), "branch_no", key.substr(0, slash), "item_no",
                       key.substr(slash + 1));
    }
    replenishment::ic_w_stock_target_form* form_ = nullptr;
};

}  // namespace writers_test
