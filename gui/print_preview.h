#pragma once
// The print preview the report screen and the grids open: fitted to the
// window's width when it opens (a landscape page of many columns reads
// without zooming), and the keys Home, End, PageUp and PageDown go to the
// first, the last, the previous and the next page.

#include <QFont>
#include <QString>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace gui {

// The type of printed reports and grids: one family for Chinese and Latin
// text alike (a Chinese font with Latin letters), so that the texts of a
// line share one baseline.
QFont printFont(double pointSize, bool bold = false);

// A new print preview over `printer`, titled `title`, not yet shown; its
// paintRequested signal is the caller's to connect.
QPrintPreviewDialog* newPrintPreview(QPrinter& printer, const QString& title, QWidget* parent);

}  // namespace gui
