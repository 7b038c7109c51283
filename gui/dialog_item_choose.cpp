/*
 * Builds the item-choice dialog around a search row and a seven-column table. The search row has a
 * kind of search, the text and a supplier-only box, and any change in these three runs refresh().
 * refresh() queries host::app::searchItems and replaces rows_ and the table contents. Down in the
 * search box moves into the list through eventFilter(), and accept() closes with a picked row
 * only. After exec() succeeds, the registered factory calls addPicked(), which passes the picked
 * item codes to host::app::addChosenItems for the target grid and returns its answer.
 */
#include "gui/dialog_item_choose.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <any>
#include <set>

#include "gui/choice_unread.h"
#include "gui/qt_text.h"

namespace gui {

using host::app::ItemSearchBy;

ItemChooseDialog::ItemChooseDialog(host::db::Transaction& sqlca, host::app::pub_s_dwobject target,
                                   QWidget* parent)
    : QDialog(parent), sqlca_(sqlca), target_(std::move(target)) {
    setWindowTitle(QStringLiteral("选择商品"));
    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    by_ = new QComboBox(this);
    // Each entry's item data is its ItemSearchBy value as an int; refresh() casts it back.
    by_->addItem(QStringLiteral("商品编码"), static_cast<int>(ItemSearchBy::Code));
    by_->addItem(QStringLiteral("条码"), static_cast<int>(ItemSearchBy::BarCode));
    by_->addItem(QStringLiteral("自编码"), static_cast<int>(ItemSearchBy::SubCode));
    by_->addItem(QStringLiteral("名称"), static_cast<int>(ItemSearchBy::Name));
    by_->addItem(QStringLiteral("助记码"), static_cast<int>(ItemSearchBy::Mnemonic));
    searchRow->addWidget(by_);
    search_ = new QLineEdit(this);
    searchRow->addWidget(search_, 1);
    supplierOnly_ = new QCheckBox(QStringLiteral("只选本供应商商品"), this);
    // The box appears only when the target has a border value; it starts unchecked, so the first
    // query passes no supplier.
    supplierOnly_->setVisible(!target_.border.empty());
    searchRow->addWidget(supplierOnly_);
    layout->addLayout(searchRow);

    table_ = new QTableWidget(this);
    // The count 7 must match the cells array and the loop bound in refresh().
    table_->setColumnCount(7);
    table_->setHorizontalHeaderLabels({QStringLiteral("商品编码"), QStringLiteral("自编码"),
                                       QStringLiteral("商品名称"), QStringLiteral("规格"),
                                       QStringLiteral("单位"), QStringLiteral("进价"),
                                       QStringLiteral("零售价")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets the operator pick several items for one addition.
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    // Each of these three signals runs a complete new query; nothing is filtered locally.
    connect(search_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(by_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(supplierOnly_, &QCheckBox::toggled, this, [this] { refresh(); });
    // The first fill runs with empty search text, before the key filter is installed and the focus
    // is set.
    refresh();
    resize(760, 460);
    // Without the filter, eventFilter() never sees the search box's Down key.
    search_->installEventFilter(this);
    search_->setFocus();
}

void ItemChooseDialog::enterList() {
    // With no rows the focus stays where it is.
    if (rows_.empty()) return;
    // An existing selection is kept; only when there is no current row or no selection does row 0
    // become selected.
    if (table_->currentRow() < 0 || table_->selectionModel()->selectedRows().isEmpty())
        table_->selectRow(0);
    table_->setFocus(Qt::TabFocusReason);
}

bool ItemChooseDialog::eventFilter(QObject* watched, QEvent* event) {
    // The cast follows from the KeyPress check. Down is taken only when there are rows; otherwise
    // the line edit handles it.
    if (watched == search_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && !rows_.empty()) {
        enterList();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ItemChooseDialog::accept() {
    // For example, with three rows, nothing selected and focus in the search box, the last branch
    // moves the focus to row 0 of the list and the dialog stays open.
    if (picked().empty()) {
        // One item left by the search is the one meant; among several the
        // operator picks in the list.
        if (rows_.size() == 1) {
            table_->selectRow(0);
        } else if (table_->hasFocus() && table_->currentRow() >= 0) {
            // With the list focused and a current row but no selection, that current row is the
            // one picked.
            table_->selectRow(table_->currentRow());
        } else {
            enterList();
            return;
        }
    }
    QDialog::accept();
}

void ItemChooseDialog::refresh() {
    // The kind of search is read back from the combo entry's data, not from its position.
    const auto by = static_cast<ItemSearchBy>(by_->currentData().toInt());
    // The supplier is passed only while the box is checked; otherwise an empty string is passed.
    const std::string supplier = supplierOnly_->isChecked() ? target_.border : std::string();
    auto found = host::app::searchItems(sqlca_, by, fromQ(search_->text()), supplier);
    // A failed query empties rows_ and the table and reports the status; the dialog stays usable.
    rows_ = found ? std::move(*found) : std::vector<host::app::ItemRow>();
    if (!found) sayUnread(this, found.status());
    // The row count tracks rows_, which keeps the table row numbers valid as indexes into rows_ in
    // picked().
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (size_t r = 0; r < rows_.size(); ++r) {
        const auto& row = rows_[r];
        const std::string cells[] = {row.item_no,
                                     row.item_subno,
                                     row.item_name,
                                     row.item_size,
                                     row.unit_no,
                                     row.price.toString(2),
                                     row.sale_price.toString(2)};
        for (int c = 0; c < 7; ++c) {
            table_->setItem(static_cast<int>(r), c, new QTableWidgetItem(toQ(cells[c])));
        }
    }
}

// Selected rows are gathered into a set, which sorts them and removes duplicates. Numbers outside
// rows_ are skipped, so every code returned belongs to a row of the last query.
std::vector<std::string> ItemChooseDialog::picked() const {
    std::set<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.insert(index.row());
    std::vector<std::string> codes;
    for (int r : rows) {
        if (r >= 0 && r < static_cast<int>(rows_.size()))
            codes.push_back(rows_[static_cast<size_t>(r)].item_no);
    }
    return codes;
}

std::string ItemChooseDialog::addPicked() {
    // On failure the status is reported and the answer is "", the same as for a cancel.
    const host::Result<std::string> added = host::app::addChosenItems(target_, sqlca_, picked());
    if (!added) sayUnread(this, added.status());
    return added.valueOr(std::string());
}

void registerItemChooseDialog(DialogRegistry& dialogs, host::db::Transaction& sqlca) {
    dialogs.add(host::app::kItemChooseDialog,
                [&sqlca](QWidget* parent, const host::ui::Message& param) -> host::Value {
                    const auto* target =
                        std::any_cast<host::app::pub_s_dwobject>(&param.objectParm);
                    // An objectParm that is not a pub_s_dwobject answers "" and shows no dialog.
                    if (!target) return host::Value("");
                    ItemChooseDialog dialog(sqlca, *target, parent);
                    if (dialog.exec() != QDialog::Accepted) return host::Value("");
                    return host::Value(dialog.addPicked());
                });
}

}  // namespace gui
