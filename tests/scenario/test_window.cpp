/*
 * Defines two YAML data views and three windows for the scenario runner's tests, and registers
 * them by name. TestWindow binds its grid to sc_d_test_lines, fetches the rows on open and keeps
 * st_total at the sum of qty. Its user events save the lines, recount, open the sc_w_ask response
 * window, run a three-step yielding pass and open the code-choice dialog over its lines. AskWindow
 * returns its field on OK or "esc" on Escape, and RefusingWindow closes itself as it opens.
 * addTestViews must fill the view registry before sc_w_test opens, because onOpen throws when the
 * grid's definition cannot be found.
 */
#include "tests/scenario/test_window.h"

#include <stdexcept>

#include "host/app/choose_code.h"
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
#include "host/ui/keys.h"
#include "host/ui/text_controls.h"
#include "host/ui/toolbar.h"
#include "host/ui/window_registry.h"

namespace scenario::testing {

using namespace host;
using namespace host::ui;

namespace {

// Only qty carries a validation rule, which rejects negative numbers, and a tab position. The
// update section writes all three columns back to sc_test_lines and finds each row by item_no.
// cb_detail is the grid button whose click the buttonclicked handler reports.
const char* kLinesView = R"(name: sc_d_test_lines
sql: select item_no, qty, amt from sc_test_lines order by item_no
columns:
  - name: item_no
    db: sc_test_lines.item_no
    type: char(13)
  - name: qty
    db: sc_test_lines.qty
    type: decimal(4)
    tab: 10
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

// A report over the test lines: the lines whose code matches a pattern,
// their quantity and amount, and the total amount.
const char* kReportView = R"YAML(name: sc_d_report_lines
title: 测试明细表
style: report
arguments:
  - {name: as_item, type: string}
sql: select item_no, qty, amt from sc_test_lines where item_no like :as_item order by item_no
columns:
  - {name: item_no, db: sc_test_lines.item_no, type: char(13), label: 编码}
  - {name: qty, db: sc_test_lines.qty, type: decimal(4), label: 数量}
  - {name: amt, db: sc_test_lines.amt, type: decimal(2), label: 金额}
totals:
  - {name: c_total, expression: "sum(amt for all)", column: amt}
objects:
  - {name: t_total, kind: text, text: 合计：, band: summary, column: item_no}
)YAML";

// Every handler is set in the constructor. The controls are fields, so they exist before it runs.
// They are created by add<> in declaration order after the Window base, and default member
// initialisers run before a constructor body.
class TestWindow : public Window {
  public:
    // The name passed to Window must equal the one addTestWindows registers, or the runner cannot
    // tie the class to its name.
    explicit TestWindow(Context& context) : Window(context, "sc_w_test") {
        // The handler's return value decides whether the host accepts the typed text: 0 accepts
        // it, 1 refuses it.
        dw_2.onItemChanged = [this](long row, const std::string& column, const std::string& text) {
            return itemChanged(row, column, text);
        };
        // Reports the button name and row, so a click on cb_detail in row 2 shows "cb_detail 2".
        dw_2.onButtonClicked = [this](long row, const std::string& button) {
            st_status.setText(button + " " + std::to_string(row));
        };
        cb_ok.onClicked = [this] { st_status.setText("确定"); };
        cbx_all.onClicked = [this] { st_status.setText(cbx_all.checked() ? "全部" : "部分"); };
        // Keeps the chosen item's text in is_kind, which variable() exposes to scenarios.
        ddlb_kind.onSelectionChanged = [this](int index) { is_kind = ddlb_kind.itemText(index); };
        sle_note.onModified = [this] { is_note = sle_note.text(); };
        events().on("ue_save", [this] { save(); });
        events().on("ue_recount", [this] { recount(); });
        events().on("ue_ask", [this] {
            // The current total goes to the response window as its string parameter, and AskWindow
            // presets its field with it. With lines of qty 5 and 3 the field starts at "8". A null
            // return, as when the window is closed without closeWithReturn, shows "(none)".
            const Value v = openResponse("sc_w_ask", Message(st_total.text()));
            st_status.setText(v.isNull() ? "(none)" : v.toString());
        });
        events().on("ue_pass", [this] { pass(); });
        events().on("ue_choose", [this] { choose(); });
        setTitle("测试窗口");
        // The toolbar buttons are numbered 1 and 2 and each fires the named user event. Button 2
        // starts disabled, which the control-state scenario expects.
        uo_1.addButton(1, "保存", "ue_save");
        uo_1.addButton(2, "询问", "ue_ask");
        uo_1.setEnabled(2, false);
    }

    Toolbar& uo_1 = add<Toolbar>("uo_1");
    GridControl& dw_2 = add<GridControl>("dw_2");
    CommandButton& cb_ok = add<CommandButton>("cb_ok", "确定");
    CommandButton& cb_off = add<CommandButton>("cb_off", "停用");
    CheckBox& cbx_all = add<CheckBox>("cbx_all", "全部");
    DropDownListBox& ddlb_kind = add<DropDownListBox>("ddlb_kind");
    SingleLineEdit& sle_note = add<SingleLineEdit>("sle_note");
    StaticText& st_status = add<StaticText>("st_status");
    StaticText& st_total = add<StaticText>("st_total");

    // Set only by the temporary cb_ok handler that pass() installs, and cleared at the start of
    // each pass.
    bool stopped_ = false;
    std::string is_kind;
    std::string is_note;
    std::string is_param;

    // Lets scenarios read the three instance strings by name. Any other name gives nullopt, so
    // callers can tell an unknown variable from an empty one.
    std::optional<Value> variable(std::string_view name) const override {
        if (name == "is_kind") return Value(is_kind);
        if (name == "is_note") return Value(is_note);
        if (name == "is_param") return Value(is_param);
        return std::nullopt;
    }

  protected:
    // Runs after construction with the opener's message. The drop-down list gets exactly two
    // items, and the grid is filled before recount, so st_total already holds the fetched total
    // when the first step runs.
    void onOpen(const Message& param) override {
        is_param = param.stringParm;
        cb_off.setEnabled(false);
        ddlb_kind.addItem("采购");
        ddlb_kind.addItem("退货");
        if (!dw_2.setDefinition("sc_d_test_lines"))
            throw std::runtime_error("no view sc_d_test_lines");
        dw_2.retrieve();
        recount();
    }

  private:
    // Only qty changes are handled. Any other column is accepted unchanged with 0.
    int itemChanged(long row, const std::string& column, const std::string& text) {
        if (column != "qty") return 0;
        // A zero quantity needs confirmation. Any answer other than 1 from the Yes/No box returns
        // 1, which refuses the text and leaves amt and the total untouched.
        if (Value(text).toDecimal() == Decimal(0) &&
            messageBox("第[" + std::to_string(row) + "]行数量为零,确定吗?", Icon::Question,
                       Buttons::YesNo, 2) != 1)
            return 1;
        // amt is computed from the typed text, not from the cell, because the host stores the text
        // only after this handler accepts it. Raising itemchanged on row 2 with 9 sets amt to 18
        // while qty keeps 3.
        dw_2.grid().setItem(row, "amt", multiply(Value(text), Value(2)));
        // The recount is posted rather than called, so it runs after the host has stored the new
        // qty and the sum sees it.
        post("ue_recount");
        return 0;
    }

    // Three steps, yielding before each; a click on cb_ok stops it.
    void pass() {
        // cb_ok's usual handler is swapped for one that only sets the flag. A click that a
        // scenario makes during a yield then stops the loop instead of writing to st_status.
        stopped_ = false;
        cb_ok.onClicked = [this] { stopped_ = true; };
        context().ui().progressInit("处理中", 3);
        // The check comes after each yield and before the step. With a click at the second yield,
        // the progress shows init, step 1 and stop.
        for (long i = 1; i <= 3; ++i) {
            yield();
            if (stopped_) break;
            context().ui().progressStep(i, "第" + std::to_string(i) + "步");
        }
        // Stop is sent on every exit, whether the loop was stopped or finished, and cb_ok's usual
        // handler is restored afterwards.
        context().ui().progressStop();
        cb_ok.onClicked = [this] { st_status.setText("确定"); };
    }

    // Offers the grid's rows as item_no and qty pairs in the grid's order, with multiple picks
    // allowed. The title doubles as the message's string parameter, and the dialog's returned
    // value is shown as text in st_status.
    void choose() {
        app::ChooseCodeRequest request;
        request.title = "选择商品";
        request.keyColumn = "item_no";
        request.multiple = true;
        request.columns = {"item_no", "qty"};
        for (long r = 1; r <= dw_2.grid().rowCount(); ++r)
            request.rows.push_back(
                {dw_2.grid().getItem(r, "item_no"), dw_2.grid().getItem(r, "qty")});
        Message param(request.title);
        param.objectParm = request;
        st_status.setText(context().ui().openDialog(app::kChooseCodeDialog, param).toString());
    }

    // Starts from a decimal zero, so an empty grid shows zero's text. Each row's qty is added with
    // host::add, e.g. 5 + 3 gives 8.
    void recount() {
        Value total(Decimal(0));
        for (long r = 1; r <= dw_2.grid().rowCount(); ++r)
            total = host::add(total, dw_2.grid().getItem(r, "qty"));
        st_total.setText(total.toString());
    }

    // The inner block bounds the unit of work, so commit or rollback happens before any message
    // box opens.
    void save() {
        db::Transaction& tx = context().sqlca();
        bool saved = false;
        std::string why;
        {
            // The conditions are evaluated in order and stop at the first failure. When the grid
            // update does not return 1, the insert and the commit are skipped, and the error text
            // is taken from the shared transaction.
            db::UnitOfWork unit(tx);
            const app::Host& h = app::Host::of(context());
            if (!unit.started() || dw_2.update() != 1 ||
                tx.execute("INSERT INTO sc_test_saved (note, line_count, oper_id, saved_at) "
                           "VALUES (:note, :n, :oper, :at)",
                           {{"note", Value(is_note)},
                            {"n", Value(static_cast<int64_t>(dw_2.grid().rowCount()))},
                            {"oper", Value(h.gvar.operinfo.operid)},
                            {"at", Value(context().clock().now())}}) != host::db::kSqlOk ||
                !unit.commit())
                why = tx.sqlerrtext();  // the unit rolls back as it ends
            else
                saved = true;
        }
        // A failed save leaves the grid's update flags as they were, so the same changes are sent
        // again on the next ue_save.
        if (!saved) {
            messageBox("保存失败：" + why, Icon::StopSign);
            return;
        }
        // The flags are reset only after a successful commit, so the grid counts the saved rows as
        // unchanged from then on.
        dw_2.grid().resetUpdate();
        messageBox("保存成功");
    }
};

// Closes itself in its open event, as a window does after a refused check.
class RefusingWindow : public Window {
  public:
    // Its name matches the registry entry sc_w_refuse.
    explicit RefusingWindow(Context& context) : Window(context, "sc_w_refuse") {}

  protected:
    // Shows its message, then closes during its own open event, so a scenario sees the message but
    // never an open window of this class.
    void onOpen(const Message&) override {
        messageBox("您没有使用该窗口的权限", Icon::Exclamation);
        close();
    }
};

// A response window: a field preset with the opener's text; OK (the
// default button, Enter) returns the field, Esc returns "esc".
class AskWindow : public Window {
  public:
    // Declared as a response window, so the opener's openResponse receives whatever
    // closeWithReturn passes, or null when it closes without one.
    explicit AskWindow(Context& context) : Window(context, "sc_w_ask", WindowKind::Response) {
        setTitle("输入");
        // The default flag lets Enter fire cb_ok, so "key enter" returns the field's text.
        cb_ok.setDefault(true);
        cb_ok.onClicked = [this] { closeWithReturn(Value(sle_value.text())); };
    }
    SingleLineEdit& sle_value = add<SingleLineEdit>("sle_value");
    CommandButton& cb_ok = add<CommandButton>("cb_ok", "确定");

  protected:
    // The field starts with the opener's text, which is "8" when TestWindow passes its total.
    void onOpen(const Message& param) override { sle_value.setText(param.stringParm); }
    // Returns 1 once Escape has closed the window with "esc", and 0 for any other key.
    long onKey(int keyCode) override {
        if (keyCode != keys::Escape) return 0;
        closeWithReturn(Value(std::string("esc")));
        return 1;
    }
};

}  // namespace

// Both texts are parsed under the source name "test.yaml" and added in order. A parse failure
// throws with the loader's message, after earlier views have already been added.
void addTestViews(host::dataview::Registry& registry) {
    for (const char* text : {kLinesView, kReportView}) {
        auto def = dataview::loadDefinition(text, "test.yaml");
        if (!def) throw std::runtime_error("test view: " + def.message());
        registry.add(*def);
    }
}

// Each name must equal the one the class passes to Window. sc_w_ask is also the name TestWindow
// opens with openResponse.
void addTestWindows(host::ui::WindowRegistry& registry) {
    registry.add<TestWindow>("sc_w_test");
    registry.add<RefusingWindow>("sc_w_refuse");
    registry.add<AskWindow>("sc_w_ask");
}

}  // namespace scenario::testing
