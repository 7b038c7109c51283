/*
 * Shows a ReportLayout to Qt views as a flat table. When the layout has more than one heading row,
 * those rows come first, followed by one row per report line. setReport replaces the layout inside
 * a model reset and drops the line cache. lineAt copies a line from the layout, labels subtotal
 * and totals lines with labelledLine, and keeps the copy in a bounded map keyed by line index.
 * data() then picks text, alignment, bold type and tint from the line's kind and the column.
 */
#include "gui/report_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "gui/qt_text.h"
#include "host/dataview/report_export.h"

namespace gui {

using host::dataview::LineKind;

void ReportModel::setReport(host::dataview::ReportLayout layout) {
    beginResetModel();
    layout_ = std::move(layout);
    // Kept lines belong to the old layout's indices, so they must go with it.
    kept_.clear();
    endResetModel();
}

const host::dataview::ReportLine& ReportModel::lineAt(size_t index) const {
    if (auto kept = kept_.find(index); kept != kept_.end()) return kept->second;
    // At kLinesKept lines the whole map is emptied at once; a reference returned earlier stays
    // valid only until a later call empties it.
    if (kept_.size() >= kLinesKept) kept_.clear();
    host::dataview::ReportLine line = layout_.lines[index];
    // A subtotal says whose it is, the totals line 合计：, as in the
    // print and the exports.
    if (line.kind == LineKind::GroupTrailer || line.kind == LineKind::Summary)
        line = host::dataview::labelledLine(line, layout_);
    return kept_.emplace(index, std::move(line)).first->second;
}

int ReportModel::headingRows() const {
    // One heading row goes in the table's header; several become rows of their own.
    return layout_.headings.size() > 1 ? static_cast<int>(layout_.headings.size()) : 0;
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    // Heading rows come first, then lines: 2 heading rows over 10 lines give 12 rows.
    return parent.isValid() ? 0 : headingRows() + static_cast<int>(layout_.lines.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(layout_.columns.size());
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row();
    const size_t col = static_cast<size_t>(index.column());
    if (row < headingRows()) {
        if (role == Qt::DisplayRole) {
            // A heading's text stands only in the first column it spans: with spans 1, 3, 2,
            // columns 0, 1 and 4 show texts, and 2, 3 and 5 stay blank.
            size_t at = 0;
            for (const auto& h : layout_.headings[static_cast<size_t>(row)]) {
                if (at == col) return toQ(h.text);
                at += static_cast<size_t>(h.span);
            }
            return {};
        }
        if (role == Qt::TextAlignmentRole) return Qt::AlignCenter;
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    if (static_cast<size_t>(row - headingRows()) >= layout_.lines.size()) return {};
    const auto& line = lineAt(static_cast<size_t>(row - headingRows()));
    // A line with fewer cells than columns shows nothing in the remaining columns.
    if (col >= line.cells.size()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return toQ(line.cells[col].shown());
        case Qt::TextAlignmentRole:
            return layout_.columns[col].numeric ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::FontRole:
            // Every kind but a detail line is bold; only the three kinds below are also tinted.
            if (line.kind != LineKind::Detail) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::BackgroundRole:
            if (line.kind == LineKind::GroupHeader) return QBrush(QColor(0xE8, 0xF0, 0xFA));
            if (line.kind == LineKind::GroupTrailer) return QBrush(QColor(0xF3, 0xF6, 0xE8));
            if (line.kind == LineKind::Summary) return QBrush(QColor(0xFA, 0xEE, 0xD8));
            return {};
        default:
            return {};
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display texts come from the layout; the vertical header shows no text.
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        if (section < 0 || static_cast<size_t>(section) >= layout_.columns.size()) return {};
        return toQ(layout_.columns[static_cast<size_t>(section)].label);
    }
    return {};
}

}  // namespace gui
