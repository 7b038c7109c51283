#pragma once
// The item choice "bi_w_item_choose": the operator searches the item master
// by code, bar code, custom code, name or mnemonic (optionally only the
// supplier's items), picks one or several items, and OK adds them to the grid
// handed over in the pub_s_dwobject. The answer: the added item codes joined
// by "|", "" when none was added.
//
// By keyboard: the dialog opens in the search field; Enter there takes the
// one item the search leaves, or goes down into the list when it leaves
// several (Down does too); Enter in the list takes the rows picked. OK with
// nothing picked never closes the dialog on nothing: it takes the list's
// current row, else stays open in the list.

#include <QDialog>

#include "gui/dialog_registry.h"
#include "host/app/item_choose.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace host::db {
class Transaction;
}

namespace gui {

class ItemChooseDialog : public QDialog {
  public:
    ItemChooseDialog(host::db::Transaction& sqlca, host::app::pub_s_dwobject target,
                     QWidget* parent = nullptr);
    // The codes of the picked rows, in table order.
    [[nodiscard]] std::vector<std::string> picked() const;
    // Adds the picked items to the target grid; the dialog's answer.
    std::string addPicked();
    [[nodiscard]] QLineEdit* searchBox() const { return search_; }
    [[nodiscard]] QComboBox* searchBy() const { return by_; }
    [[nodiscard]] QTableWidget* list() const { return table_; }
    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refresh();
    // Into the list, on its first row (picked).
    void enterList();

    host::db::Transaction& sqlca_;
    host::app::pub_s_dwobject target_;
    std::vector<host::app::ItemRow> rows_;
    QComboBox* by_ = nullptr;
    QLineEdit* search_ = nullptr;
    QCheckBox* supplierOnly_ = nullptr;
    QTableWidget* table_ = nullptr;
};

void registerItemChooseDialog(DialogRegistry& dialogs, host::db::Transaction& sqlca);

}  // namespace gui
