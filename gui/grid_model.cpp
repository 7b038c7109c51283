/*
 * Presents a GridControl's result grid as a Qt table model. columns_ maps each model column to a
 * grid column (computed fields numbered after the data columns), and a totals row can follow the
 * rows_ data rows; model rows are 0-based where the grid's are 1-based. refresh() resets the model
 * only when the signature or the row count changed, otherwise it repaints in place. Edits go to
 * the control through typeIn, or are held in a single slot between holdEdits(true) and
 * applyHeldEdit().
 */
#include "gui/grid_model.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "gui/qt_text.h"
#include "host/dataview/definition.h"
#include "host/dataview/result_grid.h"
#include "host/dataview/shown_text.h"
#include "host/ui/grid_control.h"
#include "host/value/ascii.h"

namespace gui {

using host::dataview::Column;
using host::dataview::Definition;
using host::dataview::EditKind;
using host::dataview::ResultGrid;

// A Text object named "<column>_t" (suffix in any case) is the label of a data or computed column:
// "qty_T" labels "qty". The size check keeps the base at least one character long.
bool isLabelObject(const Definition& definition, const host::dataview::DisplayObject& object) {
    const std::string& n = object.name;
    if (object.kind != host::dataview::ObjectKind::Text || n.size() < 3 ||
        host::asciiLower(n.substr(n.size() - 2)) != "_t")
        return false;
    const std::string base = n.substr(0, n.size() - 2);
    return definition.columnIndex(base) >= 0 || definition.computedIndex(base) >= 0;
}

GridModel::GridModel(host::ui::GridControl& control, QObject* parent)
    : QAbstractTableModel(parent), control_(&control) {
    // Order matters: buildColumns fills columns_ and the totals, which signature() encodes.
    retrieveChildren();
    buildColumns();
    signature_ = signature();
    rows_ = gridRows();
}

// Null once detached, when the control holds no grid, or when the grid has no definition; every
// accessor checks it first.
ResultGrid* GridModel::grid() const {
    if (!control_ || !control_->hasGrid()) return nullptr;
    ResultGrid& g = control_->grid();
    return g.hasDefinition() ? &g : nullptr;
}

void GridModel::detach() {
    // Inside a reset, so views see zero rows and columns once control_ is null.
    beginResetModel();
    control_ = nullptr;
    columns_.clear();
    totals_.clear();
    otherTotals_.clear();
    rows_ = 0;
    endResetModel();
}

long GridModel::gridRows() const {
    const ResultGrid* g = grid();
    return g ? g->rowCount() : 0;
}

void GridModel::retrieveChildren() {
    // A drop-down column shows the display column of its child list, which
    // needs the list's rows: lists without arguments are read once here.
    ResultGrid* g = grid();
    if (!g) return;
    const Definition& d = g->definition();
    for (const Column& c : d.columns) {
        if (c.edit.kind != EditKind::DropDown) continue;
        ResultGrid* child = g->getChild(c.name).valueOr(nullptr);
        if (child && child->hasDefinition() && child->rowCount() == 0 &&
            child->definition().arguments.empty() && child->transaction())
            child->retrieve();
    }
}

void GridModel::buildColumns() {
    // formats_ and numbers_ run parallel to columns_, one entry per model column.
    columns_.clear();
    formats_.clear();
    numbers_.clear();
    totals_.clear();
    otherTotals_.clear();
    ResultGrid* g = grid();
    if (!g) return;
    columns_ = host::dataview::shownColumns(*g);
    // Once per column: a number column's places depend on all its rows.
    for (int c : columns_) {
        formats_.push_back(host::dataview::shownFormat(*g, c));
        numbers_.push_back(host::dataview::numberFormat(*g, c));
    }
    // underColumn holds one entry per model column, negative where no total stands under it; apart
    // holds the totals with no column of their own.
    auto placement = host::dataview::placeTotals(*g, columns_);
    if (placement.empty()) return;
    totals_ = std::move(placement.underColumn);
    otherTotals_ = std::move(placement.apart);
}

std::string GridModel::signature() const {
    const ResultGrid* g = grid();
    if (!g) return {};
    std::string s = g->definition().name;
    // Rows read anew are new rows: the view takes their widths from their
    // texts again, as after any reset.
    s += "@" + std::to_string(control_->retrievals());
    // Any change in definition, retrieval count, shown columns or totals placement changes the
    // string, e.g. "d_order@2|0|1|4#-1,5,-1,;6;", and forces a reset.
    for (int c : columns_) s += "|" + std::to_string(c);
    s += "#";
    for (int t : totals_) s += std::to_string(t) + ",";
    for (int t : otherTotals_) s += std::to_string(t) + ";";
    return s;
}

void GridModel::refresh() {
    if (!control_) return;
    retrieveChildren();
    std::vector<int> oldColumns = columns_;
    buildColumns();
    const std::string sig = signature();
    const long rows = gridRows();
    // A new layout or row count needs a reset; otherwise a repaint of all cells and headers is
    // enough.
    if (sig != signature_ || rows != rows_) {
        beginResetModel();
        signature_ = sig;
        rows_ = rows;
        endResetModel();
        return;
    }
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    // The max keeps the range valid when no column is shown.
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

int GridModel::gridColumn(int modelColumn) const {
    if (modelColumn < 0 || modelColumn >= static_cast<int>(columns_.size())) return -1;
    return columns_[modelColumn];
}

int GridModel::modelColumn(int gridColumn) const {
    auto it = std::find(columns_.begin(), columns_.end(), gridColumn);
    return it == columns_.end() ? -1 : static_cast<int>(it - columns_.begin());
}

std::string GridModel::columnName(int modelColumn) const {
    const ResultGrid* g = grid();
    int c = gridColumn(modelColumn);
    return g && c >= 0 ? g->columnName(c) : std::string();
}

bool GridModel::isTotalsRow(int modelRow) const {
    // The totals row sits right after the data: with rows_ = 10 it is model row 10.
    return hasTotalsRow() && modelRow == rows_;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !grid()) return 0;
    return static_cast<int>(rows_) + (hasTotalsRow() ? 1 : 0);
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString GridModel::label(int gridCol) const {
    const ResultGrid* g = grid();
    if (!g) return {};
    const std::string name = g->columnName(gridCol);
    // Describe answers "!" or "?" when it has no such text; only a real answer overrides the
    // definition's label.
    std::string modified = g->describe(name + "_t.text");
    if (modified != "!" && modified != "?" && !modified.empty()) return toQ(modified);
    const Definition& d = g->definition();
    const int n = g->columnCount();
    // A column without a label shows none: its name is the heading's tooltip.
    std::string text = gridCol < n ? d.columns[gridCol].label : d.computed[gridCol - n].label;
    // Labels of free-form fields end in a colon; a heading does not need it.
    QString q = toQ(text);
    while (q.endsWith(':') || q.endsWith(QChar(0xFF1A))) q.chop(1);
    return q;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal) {
        // The column's name for whoever maintains the definitions.
        const ResultGrid* g = grid();
        const int c = gridColumn(section);
        return g && c >= 0 ? QVariant(toQ(g->columnName(c))) : QVariant();
    }
    if (role == Qt::ToolTipRole && orientation == Qt::Vertical && isTotalsRow(section) &&
        !otherTotals_.empty())
        return otherTotalsText();
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        int c = gridColumn(section);
        return c >= 0 ? QVariant(label(c)) : QVariant();
    }
    if (isTotalsRow(section)) return QStringLiteral("合计");
    return section + 1;
}

QVariant GridModel::totalsData(int column, int role) const {
    const ResultGrid* g = grid();
    // No rows, no totals: the values come from the grid's first row.
    if (!g || rows_ == 0) return {};
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
    }
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    if (totals_.empty() || column < 0 || column >= static_cast<int>(totals_.size()) ||
        totals_[column] < 0)
        return {};
    const QString text = toQ(host::dataview::totalTextIn(
        g->getItem(1, totals_[column]), host::dataview::shownFormat(*g, totals_[column]),
        numbers_[static_cast<size_t>(column)]));
    if (role == Qt::DisplayRole) return text;
    const int n = g->columnCount();
    // The tooltip is the computed field's label, so totals_ entries are computed indices at or
    // above n.
    const std::string& lbl = g->definition().computed[totals_[column] - n].label;
    return lbl.empty() ? QVariant() : QVariant(toQ(lbl));
}

QString GridModel::otherTotalsText() const {
    const ResultGrid* g = grid();
    if (!g || rows_ == 0) return {};
    QStringList parts;
    const int n = g->columnCount();
    for (int t : otherTotals_) {
        const QString lbl = toQ(g->definition().computed[t - n].label);
        const QString value = toQ(host::dataview::totalText(*g, t, -1));
        parts << (lbl.isEmpty() ? value : lbl + QStringLiteral("：") + value);
    }
    // Joined as "label：value" pairs two spaces apart, for the totals row's header tooltip.
    return parts.join(QStringLiteral("  "));
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    const ResultGrid* g = grid();
    if (!g || !index.isValid()) return {};
    if (isTotalsRow(index.row())) return totalsData(index.column(), role);
    const int c = gridColumn(index.column());
    if (c < 0) return {};
    // Grid rows count from 1.
    const long row = index.row() + 1;
    const int n = g->columnCount();
    const std::string name = g->columnName(c);
    // Computed fields have no Column and behave as plain edit fields.
    const Column* column = c < n ? &g->definition().columns[c] : nullptr;
    const EditKind kind = column ? column->edit.kind : EditKind::Edit;
    switch (role) {
        case Qt::DisplayRole:
            // A check box shows only its check state, never its stored text.
            if (kind == EditKind::CheckBox) return {};
            return toQ(host::dataview::shownText(*g, row, c, formats_[index.column()]));
        case Qt::EditRole:
            return toQ(g->getItemString(row, name));
        case Qt::ForegroundRole: {
            // The column's colour expression: r + 256*g + 65536*b.
            const std::optional<long> rgb = g->textColor(c, row);
            if (!rgb) return {};
            // E.g. 33023 = 255 + 256*128 gives red 255, green 128, blue 0.
            return QColor(static_cast<int>(*rgb & 0xFF), static_cast<int>((*rgb >> 8) & 0xFF),
                          static_cast<int>((*rgb >> 16) & 0xFF));
        }
        case Qt::CheckStateRole:
            if (kind != EditKind::CheckBox) return {};
            return g->getItemString(row, name) == column->edit.onValue ? Qt::Checked
                                                                       : Qt::Unchecked;
        case Qt::TextAlignmentRole: {
            bool numeric = column ? column->type.isNumeric() : false;
            // A computed field's alignment follows the value type in that row.
            if (!column) {
                host::Value v = g->getItem(row, c);
                numeric =
                    v.type() == host::ValueType::Decimal || v.type() == host::ValueType::Integer;
            }
            return numeric && kind == EditKind::Edit ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                     : int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        case EditKindRole:
            return static_cast<int>(kind);
        // Each choice is a [display, stored] string pair: from the code list for code-table and
        // radio columns, from every row of the child list for drop-downs.
        case ChoicesRole: {
            if (!column) return {};
            QVariantList list;
            if (kind == EditKind::CodeTable || kind == EditKind::Radio) {
                for (const auto& code : column->edit.codes)
                    list << QVariant(QStringList{toQ(code.display), toQ(code.value)});
            } else if (kind == EditKind::DropDown) {
                // getChild is reached only through a non-const grid.
                auto* self = const_cast<ResultGrid*>(g);
                ResultGrid* child = self->getChild(name).valueOr(nullptr);
                if (child && child->hasDefinition()) {
                    for (long r = 1; r <= child->rowCount(); ++r)
                        list << QVariant(
                            QStringList{toQ(child->getItemString(r, column->edit.displayColumn)),
                                        toQ(child->getItemString(r, column->edit.dataColumn))});
                }
            }
            return list;
        }
        default:
            return {};
    }
}

int GridModel::tabOrder(int modelColumn) const {
    const ResultGrid* g = grid();
    const int c = gridColumn(modelColumn);
    if (!g || c < 0 || c >= g->columnCount()) return 0;
    // A missing or non-numeric sequence, such as "!", gives 0.
    return std::atoi(g->describe(g->columnName(c) + ".tabsequence").c_str());
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    const ResultGrid* g = grid();
    if (!g || !index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The totals row can neither be selected nor edited.
    if (isTotalsRow(index.row())) return Qt::ItemIsEnabled;
    const int c = gridColumn(index.column());
    if (c < 0 || c >= g->columnCount()) return f;  // computed fields are shown only
    if (control_->readOnly() || g->readOnly()) return f;
    // Protection is asked per grid row, hence the +1.
    if (g->columnProtected(c, index.row() + 1)) return f;
    const std::string tab = g->describe(g->columnName(c) + ".tabsequence");
    // Sequence 0 keeps the column out of typing, as does a describe failure.
    if (tab == "0" || tab == "!") return f;
    if (g->definition().columns[c].edit.kind == EditKind::CheckBox)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    editRefused_ = false;
    ResultGrid* g = grid();
    if (!g || !index.isValid() || isTotalsRow(index.row())) return false;
    const int c = gridColumn(index.column());
    if (c < 0 || c >= g->columnCount()) return false;
    const Column& column = g->definition().columns[c];
    std::string text;
    // A check box stores its on or off value rather than the check state.
    if (role == Qt::CheckStateRole && column.edit.kind == EditKind::CheckBox) {
        const bool on = value.toInt() == Qt::Checked;
        text = on ? column.edit.onValue : column.edit.offValue;
    } else if (role == Qt::EditRole) {
        text = fromQ(value.toString());
        // Nothing typed over an unchanged value: no item-changed.
        if (text == g->getItemString(index.row() + 1, column.name)) return false;
    } else {
        return false;
    }
    if (holding_) {
        // One slot: a later edit replaces an earlier one, and success is reported before typeText
        // has run.
        held_ = HeldEdit{index.row() + 1, column.name, std::move(text)};
        return true;
    }
    return typeIn(index.row() + 1, column.name, text);
}

void GridModel::holdEdits(bool on) {
    holding_ = on;
    // Switching holding on drops a stale edit; switching it off keeps the held one for
    // applyHeldEdit.
    if (on) held_.reset();
}

bool GridModel::applyHeldEdit() {
    // Nothing held counts as applied.
    if (!held_) return true;
    const HeldEdit edit = std::move(*held_);
    // Cleared before typeIn, so an edit made while it runs is not lost or applied twice.
    held_.reset();
    typeIn(edit.row, edit.column, edit.text);
    return !editRefused_;
}

bool GridModel::typeIn(long row, const std::string& column, const std::string& text) {
    editRefused_ = false;
    if (!control_) return false;
    lastTypeResult_ = control_->typeText(row, column, text);
    // 0 means stored; 1 or a negative answer is a refusal. Any other answer makes typeIn return
    // false without setting editRefused_.
    editRefused_ = lastTypeResult_ == 1 || lastTypeResult_ < 0;
    // Item-changed may have set other columns and the totals: repaint all.
    // Rows added or removed reset the model once the editor has closed.
    if (!control_) return false;
    if (gridRows() == rows_) {
        emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
    } else {
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    }
    return lastTypeResult_ == 0;
}

}  // namespace gui
