#pragma once
// Prints the rows of a grid as a table, with a print preview.

#include <QString>

class QWidget;

namespace gui {

class GridModel;

// The grid as an HTML table (headings, rows, totals row).
QString gridHtml(const GridModel& model, const QString& title);
void printGrid(const GridModel& model, const QString& title, QWidget* parent);

}  // namespace gui
