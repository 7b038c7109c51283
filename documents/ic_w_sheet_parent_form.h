#pragma once
// ic_w_sheet_parent_form: the inventory document form. One window class
// enters, saves, approves and deletes the stock documents of eight kinds
// (purchase receipt "PI", gift receipt "GI", return to supplier "RO",
// customer return "RI", loss "JO", requisition "KO", other document "OO",
// transfer "IO"), kept in ic_t_inout_store_master and ic_t_inout_store_detail.
//
// The host opens it with "sheet number/kind"; an empty sheet number (or "''")
// starts a new document. The kind fixes, once at opening, the header and line
// views, the document name and every later rule (see sheet_kinds.h).
//
// Host commands handled: ue_new (extends the ancestor's), ue_save (through
// wf_save_sheet), ue_approve, ue_delsheet. While the host writes the header
// row, the header grid's update-start completes it (wf_master_default) and
// checks the required fields.
//
// Where the form is stricter than a plain sheet:
//   - a kind code outside the table is refused with a message and the window
//     closes; so does a window the operator has no right to (wf_oper_grant
//     not 1);
//   - a save counts as done only when the host's wf_save answers 1;
//   - approval never approves a stored version other than the one shown:
//     pending changes are saved first (a failed save refuses the approval
//     with a message), a document changed or deleted elsewhere since it was
//     read is refused with a message, and the approving operator's stamp is
//     written in the same unit of work as the approval;
//   - the header's totals, dates, operator and movement codes are filled at
//     every save even when the line grid has no current row (no lines: 0);
//   - a line whose quantity or price is below 0, however it came there, is
//     neither saved nor approved (a message names the line).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/document_store.h"
#include "documents/line_entry.h"
#include "documents/line_port.h"
#include "documents/rule_services.h"
#include "documents/sheet_kinds.h"
#include "host/app/item_lookup_dialogs.h"
#include "host/app/sheet_window.h"

namespace documents {

// Operator texts of the form.
namespace form_text {
inline constexpr const char* kWarehousesEmpty = "‘调出仓库’和‘调入仓库’两者不能为空!";
inline constexpr const char* kWarehousesSame = "‘调出仓库’不能和‘调入仓库’相同!";
inline constexpr const char* kApprovedMark = "已审核";
inline constexpr const char* kNotSavedNoApproval = "单据有未保存的修改，保存没有成功，不能审核！";
// "单据类型[XX]无效，不能打开单据！"
std::string unknownKind(std::string_view kind);
// "您没有打开[验收入库单]的权限！"
std::string noRight(std::string_view sheetName);
// "读取系统变量[POPI_CHECKITEM]失败，单据没有打开：" and the reason.
std::string unreadVariable(std::string_view name, const host::Status& failure);
// "第[r]行数量为零,确定保存吗?..."
std::string zeroQuantityQuestion(long row);
// "第[r]行的数量不能为负数！" (`what`: 数量, 单价)
std::string negativeLine(long row, std::string_view what);
}  // namespace form_text

class ic_w_sheet_parent_form : public host::app::pub_w_sheetno_input {
  public:
    static constexpr const char* kClassName = "ic_w_sheet_parent_form";
    // The window's own title, replaced by the document name at opening.
    static constexpr const char* kWindowTitle = "库存单据";

    explicit ic_w_sheet_parent_form(host::ui::Context& context);

    // "YES" when new lines must name items of the header's supplier (system
    // variable "POPI_CHECKITEM" as it stood at opening).
    std::string is_popi_checkitem;

    // The kind fixed at opening; nullptr before (or for a refused kind).
    [[nodiscard]] const SheetKind* kind() const { return kind_; }
    // The control that holds the input focus ("dw_1", "dw_2"), "" when none.
    [[nodiscard]] const std::string& focusedControl() const { return focus_; }

    // The save entry point: the kind's checks, then the host's wf_save.
    // 1 saved, -1 not saved.
    int wf_save_sheet() override;
    // Fills the computed header columns of header row `al_row`: totals and
    // tax from the lines, dates (ini "sheet_moddate"), operator, movement
    // letter and direction. -1 (nothing changed) for a row below 1.
    int wf_master_default(long al_row);
    // At opening the rows were prepared before the header check; afterwards
    // (a new document) the ancestor's preparation runs.
    void wf_open_init() override;
    // The deletion's test: the stored document against the header and lines
    // as retrieved, compared as the approval compares them (DocumentStore).
    host::Result<bool> wf_stored_as_retrieved() override;
    // The header columns wf_master_default writes at every save.
    [[nodiscard]] std::vector<std::string> stampedBySave() const override;

    LineEntry& lineEntry() { return lines_; }

    // The host's change of line `row` of dw_2 (its user event
    // ue_itemchanged, raised by name on the current cell) and the host's
    // import of one item, is_import_itemno x il_check_qty (the window event
    // ue_update_detail): the rules of LineArrivals (line_arrivals.h).
    void ue_itemchanged(long row, const std::string& column, const std::string& data);
    void ue_update_detail();

    // is_sheetno, is_sheettype, is_sheetcode, is_optype, is_sheetname,
    // is_tempname, is_popi_checkitem and the document amount id_sheet_amount,
    // for tests and scenarios.
    [[nodiscard]] std::optional<host::Value> variable(std::string_view name) const override;

  protected:
    void onOpen(const host::ui::Message& param) override;
    // The save's writes go through the store (DocumentStore::save).
    host::Result<std::string> saveSheetData(const host::app::SheetSaveRequest& request) override;
    void ue_new() override;
    void ue_approve() override;
    void ue_delsheet() override;

  private:
    long headerUpdateStart();
    void applyNewDefaults(long row);
    // The steps of opening (form_open.cpp): the parameter "sheet number/kind"
    // and the mode; the kind's header and line views; the host's date check
    // and the operator's right (false after telling why); the last settings
    // once the header row is there.
    void readOpenParameter(const host::ui::Message& param);
    void setKindViews();
    bool openingAllowed();
    void finishOpening();
    void showSourceButton(bool on);
    // Puts the input focus on the control ("dw_1", "dw_2").
    void setFocus(std::string control);
    [[nodiscard]] std::string appEnv(std::string_view key,
                                     std::string_view defaultValue = {}) const;
    [[nodiscard]] std::string upperKind() const;
    // A line whose quantity or price is below 0: true after the message,
    // with the cursor on it (nothing is saved or approved then).
    bool refuseNegativeLine();
    // A line holding a quantity, price or amount but no item: true after the
    // message, with the cursor on its item code (nothing is saved); lines
    // holding nothing are passed over (host/app/itemless_rows.h).
    bool refuseLineWithoutItem();
    // Changes the operator would lose sight of: any change of the lines, or of
    // a header column other than the operator stamp.
    [[nodiscard]] bool hasPendingChanges(long headerRow) const;
    // Approval steps 5 onwards: the store's approval (stock check, stored
    // copy, operator stamp and the host's approval in one unit of work), then
    // the approved look.
    bool approveStored(long headerRow, bool writeStamp);
    // What the lines shown take of the header's warehouse, per item.
    void stockTaken(DocumentApproval& request) const;

    // Registers ue_update_detail and dw_2's ue_itemchanged (form_lines.cpp).
    void installLineArrivals();

    // The line rules' port over this form: its grids, settings, dialogs and
    // the host's functions (form_lines.cpp).
    class FormLinePort : public LinePort {
      public:
        explicit FormLinePort(ic_w_sheet_parent_form& form) : form_(form) {}
        host::dataview::ResultGrid* lineGrid() override;
        host::dataview::ResultGrid* headerGrid() override;
        [[nodiscard]] long headerRow() const override;
        [[nodiscard]] std::string kindCode() const override;
        [[nodiscard]] bool supplierItemsOnly() const override;
        [[nodiscard]] std::string setting(std::string_view key) const override;
        [[nodiscard]] LineSettings settings() const override;
        [[nodiscard]] host::Date today() const override;
        int messageBox(const std::string& text, host::ui::Icon icon, host::ui::Buttons buttons,
                       int defaultButton) override;
        void appMessage(const std::string& text) override;
        host::services::ItemLookupPort& itemDialogs() override;
        void keepItem(const host::services::ItemInfo& item) override;
        void keepItemCode(const std::string& itemNo) override;
        bool acceptLineText() override;
        void showLine(long row) override;
        void setLineQuantity(long row, const host::Decimal& qty) override;
        [[nodiscard]] std::string writtenKindCode() const override;
        int checkStock(const std::string& branch, const std::string& item,
                       const host::Decimal& qty) override;
        void post(std::function<void()> work) override;
        void refreshDocumentAmount() override;

      private:
        ic_w_sheet_parent_form& form_;
        // The window's item dialogs, made at the first lookup.
        std::optional<host::app::WindowLookupPort> dialogs_;
    };

    const SheetKind* kind_ = nullptr;
    bool opening_ = false;
    std::string focus_;
    FormLinePort linePort_{*this};
    RuleServices services_{context()};
    LineEntry lines_{linePort_, services_};
};

}  // namespace documents
