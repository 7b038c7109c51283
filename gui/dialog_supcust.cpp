/*
 * A single-selection search dialog over suppliers or customers. The request's flag chooses the
 * label and is passed to every searchSupcust query. Each change of the search text runs refresh(),
 * which replaces rows_ and the table and selects the first row. answer() maps the current row
 * through supcustAnswer. The registered factory runs the dialog modally and returns "" on cancel,
 * when objectParm is not a SupcustChooseRequest, or when no row is current.
 */
#include "gui/dialog_supcust.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <any>

#include "gui/choice_unread.h"
#include "gui/qt_text.h"

namespace gui {

SupcustDialog::SupcustDialog(host::db::Transaction& sqlca, host::app::SupcustChooseRequest request,
                             QWidget* parent)
    : QDialog(parent), sqlca_(sqlca), request_(std::move(request)) {
    setWindowTitle(toQ(request_.title));
    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    // The flag "C" selects the customer label; any other flag selects the supplier label.
    searchRow->addWidget(new QLabel(request_.flag == "C" ? QStringLiteral("客户编码或名称:")
                                                         : QStringLiteral("供应商编码或名称:"),
                                    this));
    search_ = new QLineEdit(this);
    searchRow->addWidget(search_);
    layout->addLayout(searchRow);
    table_ = new QTableWidget(this);
    table_->setColumnCount(4);
    table_->setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("名称"),
                                       QStringLiteral("联系人"), QStringLiteral("电话")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One partner at most; answer() reads the current row, not the selection.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click makes the clicked row current, so accepting answers with it.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    connect(search_, &QLineEdit::textChanged, this, [this] { refresh(); });
    // The first query runs with empty search text, before the operator types anything.
    refresh();
    resize(560, 380);
}

void SupcustDialog::refresh() {
    auto found = host::app::searchSupcust(sqlca_, request_.flag, fromQ(search_->text()));
    // A failed search empties the table and reports the status, so answer() then gives "".
    rows_ = found ? std::move(*found) : std::vector<host::app::SupcustRow>();
    if (!found) sayUnread(this, found.status());
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (size_t r = 0; r < rows_.size(); ++r) {
        const auto& row = rows_[r];
        const std::string cells[] = {row.supcust_no, row.sup_name, row.sup_man, row.sup_tel};
        for (int c = 0; c < 4; ++c) {
            table_->setItem(static_cast<int>(r), c, new QTableWidgetItem(toQ(cells[c])));
        }
    }
    // Selecting row 0 also makes it current, so OK right after a search answers with the first
    // match.
    if (!rows_.empty()) table_->selectRow(0);
}

std::string SupcustDialog::answer() const {
    const int r = table_->currentRow();
    // currentRow() is -1 for an empty table; the answer is then "", even when the dialog was
    // accepted.
    if (r < 0 || r >= static_cast<int>(rows_.size())) return {};
    return host::app::supcustAnswer(rows_[static_cast<size_t>(r)]);
}

void registerSupcustDialog(DialogRegistry& dialogs, host::db::Transaction& sqlca) {
    dialogs.add(host::app::kSupcustChooseDialog,
                [&sqlca](QWidget* parent, const host::ui::Message& param) -> host::Value {
                    const auto* request =
                        std::any_cast<host::app::SupcustChooseRequest>(&param.objectParm);
                    if (!request) return host::Value("");
                    SupcustDialog dialog(sqlca, *request, parent);
                    if (dialog.exec() != QDialog::Accepted) return host::Value("");
                    // An accepted dialog can still answer "" when no row is current.
                    return host::Value(dialog.answer());
                });
}

}  // namespace gui
