#include "gui/grid_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "gui/choice_delegate.h"
#include "gui/grid_model.h"
#include "gui/layout_objects.h"
#include "gui/qt_text.h"
#include "gui/window_view.h"
#include "host/dataview/result_grid.h"
#include "host/ui/grid_control.h"

namespace gui {

using host::dataview::ObjectKind;

namespace {

// Right button and key presses of the table reach the grid's events.
class GridTable : public QTableView {
  public:
    GridTable(host::ui::GridControl*& control, GridModel* model, QWidget* parent)
        : QTableView(parent), control_(control), model_(model) {}
    std::function<void()> afterInput;

    // The cell being edited goes to the grid, as leaving it would: false
    // when the grid refused the value (the cell keeps its value).
    bool finishEditing() {
        if (state() != EditingState) return true;
        return finishEditor(indexWidget(currentIndex()));
    }

    // Enter, Tab and Shift+Tab in a cell being edited: the typed value goes
    // to the grid and then - unless the grid refused it and keeps the cursor
    // in the cell - the key goes on as outside the editor: Enter moves on at
    // once, Tab to the next cell (or, at the end of the lines, as the grid's
    // key handling says). All of it before the next key is handled, so that
    // a key typed ahead reaches the cell the cursor has moved to.
    bool editorKey(QWidget* editor, int key) {
        if (!isOpen(editor)) return false;
        const bool stored = finishEditor(editor);
        if (!control_) return true;
        if (!stored) {
            if (afterInput) afterInput();
            return true;
        }
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        keyPressEvent(&press);
        return true;
    }

  protected:
    // Qt hands an editor's value over when the editor loses the focus or
    // the current cell moves away: it goes to the grid as finishEditor does.
    void commitData(QWidget* editor) override { finishEditor(editor); }

    // An editor that is still open closes without its value (Esc); one whose
    // value went to the grid has been closed already.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) override {
        if (isOpen(editor)) closeOpenEditor(editor);
    }

    // Keys go to the grid's key event first; a handled key goes no further.
    // Up and Down leave a cell being edited as Enter does: its value goes to
    // the grid first (a refused one keeps the cursor there).
    void keyPressEvent(QKeyEvent* event) override {
        if (state() == EditingState &&
            (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !finishEditing()) {
            event->accept();
            return;
        }
        const int code = WindowView::keyCode(event->key());
        if (code != 0 && control_ && state() != QAbstractItemView::EditingState) {
            const long handled = control_->pressKey(code);
            if (afterInput) afterInput();
            if (handled != 0) {
                event->accept();
                return;
            }
        }
        QTableView::keyPressEvent(event);
    }

    // Tab and Shift+Tab go to the next (previous) cell in the columns' tab
    // order, over the cells the operator can type into, on to the next row
    // (back to the previous one) at the end; as Qt goes where the grid has
    // no tab order.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if (action == MoveNext || action == MovePrevious) {
            const QModelIndex next = nextTabStop(action == MoveNext);
            if (next.isValid()) return next;
        }
        return QTableView::moveCursor(action, modifiers);
    }

    void mousePressEvent(QMouseEvent* event) override {
        QTableView::mousePressEvent(event);
        if (event->button() != Qt::RightButton || !control_) return;
        QModelIndex at = indexAt(event->position().toPoint());
        long row = at.isValid() && !model_->isTotalsRow(at.row()) ? at.row() + 1 : 0;
        control_->rightButtonDown(row, model_->columnName(at.column()));
        if (afterInput) afterInput();
    }

  private:
    [[nodiscard]] bool isOpen(const QWidget* editor) const {
        return editor && editor->parentWidget() == viewport() && !editor->isHidden();
    }

    // The editor closes first and its value goes to the grid after it, so
    // that a message box or dialog its checks bring up meets no open editor
    // (keys queued behind the box could otherwise close the same editor
    // again while the first commit still works with it). False when the
    // grid refused the value and keeps the cursor in the cell.
    bool finishEditor(QWidget* editor) {
        if (!isOpen(editor)) return true;
        model_->clearEditRefused();
        model_->holdEdits(true);
        QTableView::commitData(editor);
        model_->holdEdits(false);
        closeOpenEditor(editor);
        return model_->applyHeldEdit();
    }

    // The cell keeps the focus the editor had, so that what is typed or
    // scanned next lands there.
    void closeOpenEditor(QWidget* editor) {
        const QWidget* focus = window()->focusWidget();
        const bool editing = focus && (focus == editor || editor->isAncestorOf(focus));
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (editing) setFocus(Qt::OtherFocusReason);
    }

    [[nodiscard]] QModelIndex nextTabStop(bool forward) const {
        const QModelIndex at = currentIndex();
        if (!at.isValid()) return {};
        // The columns with a tab order, in that order (then left to right).
        std::vector<std::pair<int, int>> stops;  // tab order, visual position -> column
        std::vector<int> columns;
        for (int c = 0; c < model_->columnCount(); ++c) {
            const int order = model_->tabOrder(c);
            if (order > 0 && !isColumnHidden(c))
                stops.emplace_back(order, horizontalHeader()->visualIndex(c));
        }
        if (stops.empty()) return {};
        std::sort(stops.begin(), stops.end());
        columns.reserve(stops.size());
        for (const auto& stop : stops)
            columns.push_back(horizontalHeader()->logicalIndex(stop.second));
        const int rows = static_cast<int>(model_->gridRows());
        auto editable = [this](int row, int column) {
            return (model_->flags(model_->index(row, column)) &
                    (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) != 0;
        };
        // Where the current column stands among the stops (a column that is
        // none stands before the first).
        const auto found = std::find(columns.begin(), columns.end(), at.column());
        int row = at.row();
        int i = found == columns.end() ? (forward ? -1 : static_cast<int>(columns.size()))
                                       : static_cast<int>(found - columns.begin());
        const int n = static_cast<int>(columns.size());
        for (int steps = 0; steps < n * 2 + 2; ++steps) {
            i += forward ? 1 : -1;
            if (i >= n) {
                i = 0;
                if (++row >= rows) return at;  // the last stop of the last row: stay
            } else if (i < 0) {
                i = n - 1;
                if (--row < 0) return at;
            }
            if (row >= 0 && row < rows && editable(row, columns[static_cast<size_t>(i)]))
                return model_->index(row, columns[static_cast<size_t>(i)]);
        }
        return {};
    }

    host::ui::GridControl*& control_;
    GridModel* model_;
};

}  // namespace

GridView::GridView(host::ui::GridControl& control, QWidget* parent)
    : GridPane(parent), control_(&control), model_(new GridModel(control, this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    buildObjects();
    if (title_) layout->addWidget(title_);
    if (buttons_) layout->addLayout(buttons_);

    auto* table = new GridTable(control_, model_, this);
    table_ = table;
    table_->setObjectName(toQ(control.name()));
    table_->setModel(model_);
    auto* delegate = new ChoiceDelegate(table_);
    delegate->onEditorKey = [table](QWidget* editor, int key) {
        return table->editorKey(editor, key);
    };
    table_->setItemDelegate(delegate);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->setDefaultSectionSize(24);
    table_->verticalHeader()->setMinimumWidth(36);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setMinimumSectionSize(48);
    layout->addWidget(table_, 1);
    table->afterInput = [this] {
        if (afterInput) afterInput();
    };

    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { currentMoved(current); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        table_->resizeColumnsToContents();
        applyColumnWidths(true);
        if (!filter_.isEmpty()) filterRows(filter_);
        if (!syncing_) sync();
    });
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& at) {
        if (!control_ || syncing_) return;
        long row = model_->isTotalsRow(at.row()) ? 0 : at.row() + 1;
        control_->click(row, model_->columnName(at.column()));
        if (afterInput) afterInput();
    });
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& at) {
        if (!control_) return;
        long row = model_->isTotalsRow(at.row()) ? 0 : at.row() + 1;
        control_->doubleClick(row, model_->columnName(at.column()));
        if (afterInput) afterInput();
    });
    table_->resizeColumnsToContents();
    applyColumnWidths(true);
    sync();
}

GridView::~GridView() = default;

std::vector<QWidget*> GridView::tabStops() const {
    std::vector<QWidget*> stops{table_};
    if (buttons_)
        for (int i = 0; i < buttons_->count(); ++i)
            if (QWidget* button = buttons_->itemAt(i)->widget()) stops.push_back(button);
    return stops;
}

QWidget* GridView::focusTarget() const {
    return table_;
}

bool GridView::commitEditing() {
    return static_cast<GridTable*>(table_)->finishEditing();
}

void GridView::applyColumnWidths(bool force) {
    if (!control_ || !control_->hasGrid() || !control_->grid().hasDefinition()) return;
    const auto& grid = control_->grid();
    for (int c = 0; c < model_->columnCount(); ++c) {
        const std::string name = model_->columnName(c);
        const std::string text = grid.describe(name + ".width");
        const int width = text.empty() || text.find_first_not_of("0123456789") != std::string::npos
                              ? 0
                              : std::stoi(text.substr(0, 6));
        auto it = appliedWidths_.find(name);
        if (width <= 0 || (!force && it != appliedWidths_.end() && it->second == width)) continue;
        table_->setColumnWidth(c, width);
        appliedWidths_[name] = width;
    }
}

void GridView::buildObjects() {
    if (!control_->hasGrid() || !control_->grid().hasDefinition()) return;
    const auto& def = control_->grid().definition();
    for (const auto& object : def.objects) {
        if (isLabelObject(def, object)) continue;
        if (object.kind == ObjectKind::Text && object.band == "header" && !title_) {
            title_ = makeTitleLabel(object, 1.3, this);
        } else if (object.kind == ObjectKind::Button) {
            if (!buttons_) buttons_ = new QHBoxLayout();
            QPushButton* button = makeObjectButton(object, this);
            const std::string name = object.name;
            connect(button, &QPushButton::clicked, this, [this, name] {
                if (!control_) return;
                control_->clickButton(control_->row(), name);
                if (afterInput) afterInput();
            });
            buttons_->addWidget(button);
        }
    }
    if (buttons_) buttons_->addStretch(1);
}

void GridView::detach() {
    control_ = nullptr;
    model_->detach();
}

void GridView::showReadOnly(bool on) {
    if (on == readOnly_) return;
    readOnly_ = on;
    table_->setEditTriggers(
        on ? QAbstractItemView::NoEditTriggers
           : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                 QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Read-only rows look like the window behind them, not like input.
    QPalette p = table_->palette();
    const QPalette normal = QApplication::palette(table_);
    p.setColor(QPalette::Base, on ? normal.color(QPalette::Window) : normal.color(QPalette::Base));
    p.setColor(QPalette::AlternateBase, on ? normal.color(QPalette::Window).darker(104)
                                           : normal.color(QPalette::AlternateBase));
    table_->setPalette(p);
}

int GridView::filterRows(const QString& text) {
    filter_ = text.trimmed();
    int shown = 0;
    for (int r = 0; r < model_->rowCount(); ++r) {
        bool keep = filter_.isEmpty() || model_->isTotalsRow(r);
        for (int c = 0; !keep && c < model_->columnCount(); ++c)
            keep = model_->index(r, c).data().toString().contains(filter_, Qt::CaseInsensitive);
        table_->setRowHidden(r, !keep);
        if (keep && !model_->isTotalsRow(r)) ++shown;
    }
    return shown;
}

bool GridView::findNext(const QString& text) {
    const QString wanted = text.trimmed();
    const int rows = static_cast<int>(model_->gridRows());
    if (wanted.isEmpty() || rows == 0) return false;
    const int start = std::max(0, table_->currentIndex().row());
    for (int step = 1; step <= rows; ++step) {
        const int r = (start + step) % rows;
        if (table_->isRowHidden(r)) continue;
        for (int c = 0; c < model_->columnCount(); ++c) {
            if (!model_->index(r, c).data().toString().contains(wanted, Qt::CaseInsensitive))
                continue;
            table_->setCurrentIndex(model_->index(r, c));
            table_->scrollTo(model_->index(r, c));
            return true;
        }
    }
    return false;
}

void GridView::currentMoved(const QModelIndex& current) {
    if (!control_ || syncing_ || !current.isValid() || model_->isTotalsRow(current.row())) return;
    const long row = current.row() + 1;
    const std::string column = model_->columnName(current.column());
    if (control_->row() != row) control_->setRow(row);
    if (!column.empty() && control_->column() != column) control_->setColumn(column);
    if (afterInput) afterInput();
}

void GridView::sync() {
    if (!control_) return;
    syncing_ = true;
    // A grid control that has no data view yet shows nothing.
    setVisible(control_->visible() && control_->hasGrid() && control_->grid().hasDefinition());
    setEnabled(control_->enabled());
    showReadOnly(control_->readOnly() || (control_->hasGrid() && control_->grid().readOnly()));
    model_->refresh();
    if (control_->hasGrid() && control_->grid().hasDefinition()) {
        auto& grid = control_->grid();
        if (title_) {
            std::string text = grid.describe(fromQ(title_->objectName()) + ".text");
            if (text != "!" && text != "?") title_->setText(toQ(text));
        }
        if (buttons_) {
            for (int i = 0; i < buttons_->count(); ++i) {
                auto* button = qobject_cast<QPushButton*>(buttons_->itemAt(i)->widget());
                if (!button) continue;
                std::string visible = grid.describe(fromQ(button->objectName()) + ".visible");
                button->setVisible(visible != "0");
                std::string text = grid.describe(fromQ(button->objectName()) + ".text");
                if (text != "!" && text != "?" && !text.empty()) button->setText(toQ(text));
            }
        }
    }
    applyColumnWidths(false);
    // The current cell follows the control.
    const long row = control_->row();
    if (row >= 1 && row <= model_->gridRows()) {
        int col = model_->modelColumn(
            control_->hasGrid() ? control_->grid().columnIndex(control_->column()) : -1);
        if (col < 0) col = std::max(0, table_->currentIndex().column());
        QModelIndex want = model_->index(static_cast<int>(row - 1), col);
        if (want.isValid() && table_->currentIndex() != want) {
            table_->selectionModel()->setCurrentIndex(want, QItemSelectionModel::ClearAndSelect);
            table_->scrollTo(want);
        }
    }
    syncing_ = false;
}

}  // namespace gui
