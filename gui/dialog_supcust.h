#pragma once
// The supplier or customer choice "pub_w_choose_supcust" behind the sheets'
// wf_set_supcust: a search box over code and name and the partners of the
// requested sort; the answer "code^name" of the picked one, "" when
// cancelled.

#include <QDialog>

#include "gui/dialog_registry.h"
#include "host/app/supcust_choose.h"

class QLineEdit;
class QTableWidget;

namespace host::db {
class Transaction;
}

namespace gui {

class SupcustDialog : public QDialog {
  public:
    SupcustDialog(host::db::Transaction& sqlca, host::app::SupcustChooseRequest request,
                  QWidget* parent = nullptr);
    [[nodiscard]] std::string answer() const;
    [[nodiscard]] QLineEdit* searchBox() const { return search_; }

  private:
    void refresh();

    host::db::Transaction& sqlca_;
    host::app::SupcustChooseRequest request_;
    std::vector<host::app::SupcustRow> rows_;
    QLineEdit* search_ = nullptr;
    QTableWidget* table_ = nullptr;
};

void registerSupcustDialog(DialogRegistry& dialogs, host::db::Transaction& sqlca);

}  // namespace gui
