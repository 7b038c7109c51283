#pragma once
// ReportModel: a report layout as a table model. A single heading row is the
// table's header; several (the column group titles of a cross table above
// the labels) come first as rows of their own; group and total lines are bold on a tinted
// background, each subtotal and totals line labelled as the print and the
// exports label it (总店 小计：, 合计：); suppressed repeats are blank;
// numbers align right.

#include <QAbstractTableModel>

#include <cstddef>
#include <unordered_map>

#include "host/dataview/report_layout.h"

namespace gui {

class ReportModel : public QAbstractTableModel {
  public:
    explicit ReportModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setReport(host::dataview::ReportLayout layout);
    const host::dataview::ReportLayout& report() const { return layout_; }
    // Heading rows shown as the first rows of the table (0 when the header shows them).
    int headingRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    // The line at `index`, kept among the lines asked for lately: a view asks
    // for every cell and role of a line in turn, and fitting the columns to
    // their contents asks for each column over the same first lines, while a
    // line is made from the grid each time it is read.
    const host::dataview::ReportLine& lineAt(size_t index) const;

    // Lines kept at most, a screen's lines and the lines the columns are fitted to.
    static constexpr size_t kLinesKept = 4096;
    host::dataview::ReportLayout layout_;
    mutable std::unordered_map<size_t, host::dataview::ReportLine> kept_;
};

}  // namespace gui
