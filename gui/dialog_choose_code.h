#pragma once
// The generic choice dialog "pub_w_choose_code" of gfunc.pub_f_choose_code:
// the request's rows in a table (filtered, with the request's headings), a
// search box, one row or several (multiple choice) picked with OK or a
// double-click. The answer: the picked rows as the host leaves them
// ("key^field^..." joined by "|"), "" when cancelled.

#include <QDialog>
#include <functional>
#include <memory>

#include "gui/dialog_registry.h"
#include "host/app/choose_code_list.h"

class QLineEdit;
class QTableWidget;

namespace gui {

class ChooseCodeDialog : public QDialog {
  public:
    ChooseCodeDialog(host::app::ChooseCodeRequest request,
                     const std::function<host::DateTime()>& now, QWidget* parent = nullptr);
    // The answer for the rows picked now.
    [[nodiscard]] std::string answer() const;
    host::app::ChooseCodeList& list() { return *list_; }
    [[nodiscard]] QTableWidget* table() const { return table_; }

  private:
    void fill();

    std::unique_ptr<host::app::ChooseCodeList> list_;
    QLineEdit* search_ = nullptr;
    QTableWidget* table_ = nullptr;
};

// Registers "pub_w_choose_code"; `now` is the clock the list's filter reads.
void registerChooseCodeDialog(DialogRegistry& dialogs, std::function<host::DateTime()> now);

}  // namespace gui
