#pragma once
// pub_w_entry_form: the host's entry form for an updatable data view
// definition that takes no retrieval arguments (e.g. ic_d_stock_init_form).
// The parameter is the definition's name; the form shows its rows in dw_1
// under the definition's title, with the base form's toolbar (new line,
// delete line, save, first / prior / next / last line, exit) and quick-find
// bar; the class tree is not used.
//
// A new line starts with the definition's initial values. The save refuses,
// naming the line, a line whose update key column is empty and two lines
// with the same key, before anything is written; untouched empty new lines
// are dropped. The rows are written in one unit of work (bi_w_base_parent_form);
// after the commit the form retrieves again, so columns read from other
// tables show for the new lines. Closing with unsaved changes asks first.
//
// A typed item or warehouse code of the updated table (a column bound to
// its item_no or branch_no) must be in the item master or the warehouse
// list ("商品[code]不存在！", "仓库[code]不存在！"); the line's columns read
// from that master table follow the code at once.
//
// The form opens only the definitions the host offers as entries (its menu
// entries, given at registration): another definition, a missing or unknown
// one, a read-only or an argument-taking one is refused with a message and
// the form closes, so that the class's right opens nothing else.

#include <string>
#include <vector>

#include "host/app/base_parent_form.h"

namespace host::app {

class pub_w_entry_form : public bi_w_base_parent_form {
  public:
    static constexpr const char* kClassName = "pub_w_entry_form";

    // `entries`: the names of the definitions it may open.
    pub_w_entry_form(ui::Context& context, std::vector<std::string> entries);

    // The key checks of the save: 1 passes, -1 refused (after the message).
    int wf_check_keys();
    // dw_1's item-changed: 0 accepts, 1 refuses the text (after a message).
    int dw_1_itemchanged(long row, const std::string& column, const std::string& text);

  protected:
    void onOpen(const ui::Message& param) override;
    long onCloseQuery() override;
    void ue_insert() override;
    void ue_save() override;
    void ue_enter_tab() override;
    int wf_check_save() override;

  private:
    // Why the definition cannot be entered here ("" when it can).
    std::string refusal(const std::string& name);
    void appendLine();
    [[nodiscard]] std::string keyLabel(const std::string& column) const;
    std::vector<std::string> entries_;
    // A new line the operator has not typed into.
    [[nodiscard]] bool untouched(long row) const;
};

}  // namespace host::app
