#pragma once
// The count sheet window opened on a new sheet of warehouse 000001, with
// items for every road of the line lookup:
//
//   I001 商品一  price 2  sale 3   stock 10, cost 2.5
//   I002 商品二  price 5  sale 8   stock 4,  cost 0
//   I003 可口可乐 KKKL  S1  price 4  sale 6   stock 7,  cost null
//   I004 百事可乐 BSKL  S2  price 3  sale 5   stock 1,  cost -3
//   I005 雪碧     XB    S2  price 2  sale 4   (stock 9 in 000002 only)
//   I006 芬达     FD    S2  price 1  sale 2   no stock row
//   O'1  引号商品  A'B                         stock 2, cost 1
//   O'2  引号二    A'B
// Bar codes: B100 second code of I003; SH1 shared by I001 and I002; I006
// shared with I005; Q'1 shared by O'1 and O'2; C1 -> C2 -> C1 a cycle of
// second codes.
//
// The UI answers the item choice bi_w_item_choose by adding the queued codes
// through the dialog's own insertion (addChosenItems), as the real dialog does.

#include <deque>
#include <string>
#include <vector>

#include "check_fixture.h"
#include "host/app/choose_code.h"
#include "host/app/item_choose.h"
#include "host/app/item_input_form.h"
#include "host/services/text_helpers.h"
#include "stockcheck/item_check.h"
#include "stockcheck/repeated_items.h"

namespace stockcheck::testing {

// A UI port that forwards to the test's ScriptedUi and plays the item choice.
class ItemChooseUi : public host::ui::UiPort {
  public:
    ItemChooseUi(host::ui::ScriptedUi& ui, host::db::Transaction& sqlca) : ui_(ui), sqlca_(sqlca) {}

    // The next item choice picks these codes ({} : cancelled).
    void chooseItems(std::vector<std::string> codes) { choices_.push_back(std::move(codes)); }
    int itemChoices() const { return opened_; }
    host::app::pub_s_dwobject lastRequest;

    int messageBox(const host::ui::MessageBoxRequest& shape) override {
        return ui_.messageBox(shape);
    }
    host::Value openDialog(const std::string& name, const host::ui::Message& param) override {
        if (name != host::app::kItemChooseDialog) return ui_.openDialog(name, param);
        ++opened_;
        lastRequest = std::any_cast<host::app::pub_s_dwobject>(param.objectParm);
        std::vector<std::string> codes;
        if (!choices_.empty()) {
            codes = choices_.front();
            choices_.pop_front();
        }
        return host::Value(host::app::addChosenItems(lastRequest, sqlca_, codes).value());
    }
    host::Value openResponse(host::ui::Window& w) override { return ui_.openResponse(w); }
    std::optional<std::string> fileSaveDialog(const std::string& t, const std::string& d,
                                              const std::string& f) override {
        return ui_.fileSaveDialog(t, d, f);
    }
    void progressInit(const std::string& t, long m) override { ui_.progressInit(t, m); }
    void progressStep(long p, const std::string& t) override { ui_.progressStep(p, t); }
    void progressStop() override { ui_.progressStop(); }
    void setHourglass(bool on) override { ui_.setHourglass(on); }
    void processEvents() override { ui_.processEvents(); }
    int showPopupMenu(const std::vector<host::ui::MenuItem>& items) override {
        return ui_.showPopupMenu(items);
    }

  private:
    host::ui::ScriptedUi& ui_;
    host::db::Transaction& sqlca_;
    std::deque<std::vector<std::string>> choices_;
    int opened_ = 0;
};

struct LookupOutcome {
    std::string result;
    CheckItem item;
};

class LineTest : public CheckTest {
  protected:
    void SetUp() override {
        CheckTest::SetUp();
        sql("INSERT INTO bi_t_item_info (item_no, item_subno, item_name, py_str, unit_no, "
            "item_size, price, sale_price, item_subname, product_area, other1, other2, other3) "
            "VALUES "
            "('I003', 'S1', '可口可乐', 'KKKL', '瓶', '500ml', 4, 6, '可乐', '上海', 'n1', 'n2', "
            "'n3'),"
            "('I004', 'S2', '百事可乐', 'BSKL', '瓶', '600ml', 3, 5, NULL, NULL, NULL, NULL, NULL),"
            "('I005', 'S2', '雪碧', 'XB', '瓶', NULL, 2, 4, NULL, NULL, NULL, NULL, NULL),"
            "('I006', 'S2', '芬达', 'FD', '瓶', NULL, 1, 2, NULL, NULL, NULL, NULL, NULL),"
            "('O''1', 'A''B', '引号商品', 'YH', '个', NULL, 1, 1, NULL, NULL, NULL, NULL, NULL),"
            "('O''2', 'A''B', '引号二', 'YHE', '个', NULL, 1, 1, NULL, NULL, NULL, NULL, NULL);"
            "INSERT INTO bi_t_item_multi_barcode (item_barcode, item_no, bar_flag) VALUES "
            "('B100', 'I003', '1'), ('SH1', 'I001', '2'), ('SH1', 'I002', '2'), "
            "('I006', 'I005', '2'), ('C1', 'C2', '1'), ('C2', 'C1', '1'), "
            "('Q''1', 'O''1', '2'), ('Q''1', 'O''2', '2');"
            "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
            "('000001', 'I001', 10, 2.5), ('000001', 'I002', 4, 0), ('000001', 'I003', 7, NULL), "
            "('000001', 'I004', 1, -3), ('000002', 'I005', 9, 1), ('000001', 'O''1', 2, 1);");
        ui_.allowDefaultAnswers(false);
        chooseUi_ = std::make_unique<ItemChooseUi>(ui_, *sqlca_);
        context_.setUi(chooseUi_.get());
        host_->attachUi(chooseUi_.get());
        registry_.add<host::app::bi_w_item_input_form>(host::app::bi_w_item_input_form::kClassName);
    }

    ic_w_check_form& openNew() {
        auto& f = open("/PD");
        EXPECT_TRUE(f.isOpen());
        return f;
    }

    // Lines with these item codes ("" for a line without one), real_qty 3
    // each; the line grid's current row becomes the last.
    void lines(const std::vector<std::string>& codes) {
        for (const std::string& code : codes) {
            const long r = form_->dw_2.grid().insertRow(0);
            if (!code.empty()) form_->dw_2.grid().setItem(r, "item_no", Value(code));
            form_->dw_2.grid().setItem(r, "real_qty", Value(Decimal(3)));
        }
        form_->dw_2.setRow(form_->dw_2.grid().rowCount());
    }

    // The lookup for line `row` as one event of the window (posted work runs).
    LookupOutcome lookup(long row, const std::string& column, const std::string& data) {
        LookupOutcome out;
        form_->runEvent([&] { out.result = form_->wf_item_check(row, column, data, out.item); });
        return out;
    }

    std::string cell(long row, const char* column) { return plain(lines().getItem(row, column)); }
    using CheckTest::lines;

    // The choice request of the n-th generic choice dialog shown (0-based).
    host::app::ChooseCodeRequest chooseRequest(size_t n = 0) {
        size_t seen = 0;
        for (const auto& d : ui_.dialogs()) {
            if (d.name != host::app::kChooseCodeDialog) continue;
            if (seen++ == n) return std::any_cast<host::app::ChooseCodeRequest>(d.param.objectParm);
        }
        ADD_FAILURE() << "no choice dialog " << n;
        return {};
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& b : ui_.messageBoxes()) out.push_back(b.shape.text);
        return out;
    }

    std::unique_ptr<ItemChooseUi> chooseUi_;
};

}  // namespace stockcheck::testing
