/*
 * Shows a ChooseCodeList as a modal table. The constructor builds a search box, a table with the
 * list's headings and OK and Cancel buttons, then fills the table once. Each change of the search
 * text filters the list again and refills the table. answer() turns the selected table rows into
 * indexes for the list, and the list builds the host's answer string from them. The registered
 * factory runs the dialog and returns that answer, or "" when it is cancelled or when objectParm
 * holds no ChooseCodeRequest.
 */
#include "gui/dialog_choose_code.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <any>
#include <set>
#include <utility>

#include "gui/qt_text.h"

namespace gui {

ChooseCodeDialog::ChooseCodeDialog(host::app::ChooseCodeRequest request,
                                   const std::function<host::DateTime()>& now, QWidget* parent)
    : QDialog(parent), list_(std::make_unique<host::app::ChooseCodeList>(std::move(request), now)) {
    setWindowTitle(toQ(list_->request().title));
    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("查找:"), this));
    search_ = new QLineEdit(this);
    searchRow->addWidget(search_);
    layout->addLayout(searchRow);

    table_ = new QTableWidget(this);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only a request marked multiple lets the operator select several rows; otherwise one row at
    // most.
    table_->setSelectionMode(list_->request().multiple ? QAbstractItemView::ExtendedSelection
                                                       : QAbstractItemView::SingleSelection);
    table_->verticalHeader()->setVisible(false);
    const auto& columns = list_->columns();
    table_->setColumnCount(static_cast<int>(columns.size()));
    QStringList headings;
    for (size_t c = 0; c < columns.size(); ++c) headings << toQ(list_->heading(c));
    table_->setHorizontalHeaderLabels(headings);
    layout->addWidget(table_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click first selects the clicked row, so accepting here answers with that row.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    // search() comes before fill() because fill() reads list_->shown(), which the search changes.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        list_->search(fromQ(text));
        fill();
    });
    fill();
    resize(720, 420);
}

void ChooseCodeDialog::fill() {
    const auto& shown = list_->shown();
    // The row count follows the shown rows; rows past the new count are dropped, and setItem
    // replaces the item already in a kept cell.
    table_->setRowCount(static_cast<int>(shown.size()));
    for (size_t r = 0; r < shown.size(); ++r) {
        const auto& row = list_->row(r);
        for (size_t c = 0; c < row.size(); ++c) {
            table_->setItem(static_cast<int>(r), static_cast<int>(c),
                            new QTableWidgetItem(toQ(list_->cellText(row, c))));
        }
    }
    // A width of 0 or less keeps the table's own column width; for example, a host width of 400
    // becomes 100 pixels.
    for (size_t c = 0; c < list_->columns().size(); ++c) {
        // The host's widths are in its own units; a quarter of them in pixels.
        if (list_->width(c) > 0) table_->setColumnWidth(static_cast<int>(c), list_->width(c) / 4);
    }
    // The first row is preselected, so OK without a click answers with it; an empty result selects
    // nothing.
    if (!shown.empty()) table_->selectRow(0);
}

std::string ChooseCodeDialog::answer() const {
    // The set sorts the selected row numbers ascending and drops duplicates, so the list gets
    // indexes in table order.
    std::set<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.insert(index.row());
    std::vector<size_t> picked(rows.begin(), rows.end());
    return list_->answer(picked);
}

void registerChooseCodeDialog(DialogRegistry& dialogs, std::function<host::DateTime()> now) {
    dialogs.add(
        host::app::kChooseCodeDialog,
        [now = std::move(now)](QWidget* parent, const host::ui::Message& param) -> host::Value {
            const auto* request = std::any_cast<host::app::ChooseCodeRequest>(&param.objectParm);
            // An objectParm of any other type answers "" as a cancel does, and no dialog is shown.
            if (!request) return host::Value("");
            // The dialog gets a copy of the request, because the constructor takes it by value and
            // *request is const.
            ChooseCodeDialog dialog(*request, now, parent);
            if (dialog.exec() != QDialog::Accepted) return host::Value("");
            return host::Value(dialog.answer());
        });
}

}  // namespace gui
