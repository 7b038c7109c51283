#include "tests/scenario/test_window.h"

#include <stdexcept>

#include "host/app/host.h"
#include "host/dataview/definition_loader.h"
#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/ui/buttons.h"
#include "host/ui/choice_controls.h"
#include "host/ui/clock.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/grid_control.h"
#include "host/ui/text_controls.h"
#include "host/ui/window_registry.h"

namespace scenario::testing {

using namespace host;
using namespace host::ui;

namespace {

const char* kLinesView = R"(name: sc_d_test_lines
sql: select item_no, qty, amt from sc_test_lines order by item_no
columns:
  - name: item_no
    db: sc_test_lines.item_no
    type: char(13)
  - name: qty
    db: sc_test_lines.qty
    type: decimal(4)
    validation: number(gettext()) >= 0
    validation_message: 数量不能为负数！
  - name: amt
    db: sc_test_lines.amt
    type: decimal(2)
objects:
  - {name: cb_detail, kind: button, text: 明细, band: detail}
update:
  table: sc_test_lines
  updatable: [item_no, qty, amt]
  keys: [item_no]
)";

class TestWindow : public Window {
public:
    explicit TestWindow(Context& context) : Window(context, "sc_w_test") {
        dw_2.onItemChanged = [this](long row, const std::string& column, const std::string& text) {
            return itemChanged(row, column, text);
        };
        dw_2.onButtonClicked = [this](long row, const std::string& button) {
            st_status.setText(button + " " + std::to_string(row));
        };
        cb_ok.onClicked = [this] { st_status.setText("确定"); };
        cbx_all.onClicked = [this] { st_status.setText(cbx_all.checked() ? "全部" : "部分"); };
        ddlb_kind.onSelectionChanged = [this](int index) { is_kind = ddlb_kind.itemText(index); };
        sle_note.onModified = [this] { is_note = sle_note.text(); };
        events().on("ue_save", [this] { save(); });
        events().on("ue_recount", [this] { recount(); });
    }

    GridControl& dw_2 = add<GridControl>("dw_2");
    CommandButton& cb_ok = add<CommandButton>("cb_ok", "确定");
    CommandButton& cb_off = add<CommandButton>("cb_off", "停用");
    CheckBox& cbx_all = add<CheckBox>("cbx_all", "全部");
    DropDownListBox& ddlb_kind = add<DropDownListBox>("ddlb_kind");
    SingleLineEdit& sle_note = add<SingleLineEdit>("sle_note");
    StaticText& st_status = add<StaticText>("st_status");
    StaticText& st_total = add<StaticText>("st_total");

    std::string is_kind;
    std::string is_note;
    std::string is_param;

    std::optional<Value> variable(std::string_view name) const override {
        if (name == "is_kind") return Value(is_kind);
        if (name == "is_note") return Value(is_note);
        if (name == "is_param") return Value(is_param);
        return std::nullopt;
    }

protected:
    void onOpen(const Message& param) override {
        is_param = param.stringParm;
        cb_off.setEnabled(false);
        ddlb_kind.addItem("采购");
        ddlb_kind.addItem("退货");
        if (!dw_2.setDefinition("sc_d_test_lines")) throw std::runtime_error("no view sc_d_test_lines");
        dw_2.retrieve();
        recount();
    }

private:
    int itemChanged(long row, const std::string& column, const std::string& text) {
        if (column != "qty") return 0;
        if (Value(text).toDecimal() == Decimal(0) &&
            messageBox("第[" + std::to_string(row) + "]行数量为零,确定吗?", Icon::Question, Buttons::YesNo, 2) != 1)
            return 1;
        dw_2.grid().setItem(row, "amt", multiply(Value(text), Value(2)));
        post("ue_recount");
        return 0;
    }

    void recount() {
        Value total(Decimal(0));
        for (long r = 1; r <= dw_2.grid().rowCount(); ++r) total = host::add(total, dw_2.grid().getItem(r, "qty"));
        st_total.setText(total.toString());
    }

    void save() {
        db::Transaction& tx = context().sqlca();
        db::UnitOfWork unit(tx);
        const app::Host& h = context().host();
        if (dw_2.update() != 1 ||
            tx.execute("INSERT INTO sc_test_saved (note, line_count, oper_id, saved_at) "
                       "VALUES (:note, :n, :oper, :at)",
                       {{"note", Value(is_note)},
                        {"n", Value(static_cast<int64_t>(dw_2.grid().rowCount()))},
                        {"oper", Value(h.gvar.operinfo.operid)},
                        {"at", Value(context().clock().now())}}) != 0 ||
            unit.commit() != 0) {
            const std::string why = tx.sqlerrtext();
            tx.rollback();
            unit.release();
            messageBox("保存失败：" + why, Icon::StopSign);
            return;
        }
        dw_2.grid().resetUpdate();
        messageBox("保存成功");
    }
};

// Closes itself in its open event, as a window does after a refused check.
class RefusingWindow : public Window {
public:
    explicit RefusingWindow(Context& context) : Window(context, "sc_w_refuse") {}

protected:
    void onOpen(const Message&) override {
        messageBox("您没有使用该窗口的权限", Icon::Exclamation);
        close();
    }
};

}  // namespace

void addTestViews(host::dataview::Registry& registry) {
    std::string error;
    auto def = dataview::loadDefinitionText(kLinesView, "sc_d_test_lines.yaml", &error);
    if (!def) throw std::runtime_error("test view: " + error);
    registry.add(def);
}

void addTestWindows(host::ui::WindowRegistry& registry) {
    registry.add<TestWindow>("sc_w_test");
    registry.add<RefusingWindow>("sc_w_refuse");
}

}  // namespace scenario::testing
