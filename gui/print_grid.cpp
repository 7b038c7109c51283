/*
 * Turns a grid model into one HTML table under a centred title and prints it through the shared
 * print preview. gridHtml builds the markup once, with every heading and cell HTML-escaped.
 * printGrid's paintRequested handler lays that markup out in a fresh QTextDocument each time the
 * preview asks for pages.
 */
#include "gui/print_grid.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <memory>

#include "gui/grid_model.h"
#include "gui/print_preview.h"

namespace gui {

QString gridHtml(const GridModel& model, const QString& title) {
    QString html = QStringLiteral("<h3 align=\"center\">%1</h3>").arg(title.toHtmlEscaped());
    html += QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>");
    // One header cell for each model column, in column order, taken from the horizontal header's
    // text.
    for (int c = 0; c < model.columnCount(); ++c)
        html += QStringLiteral("<th>%1</th>")
                    .arg(model.headerData(c, Qt::Horizontal).toString().toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int r = 0; r < model.rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < model.columnCount(); ++c) {
            QModelIndex at = model.index(r, c);
            QString text = at.data(Qt::DisplayRole).toString();
            QVariant check = at.data(Qt::CheckStateRole);
            // A cell with a check state prints a check mark when checked and nothing otherwise,
            // whatever its display text says.
            if (check.isValid())
                text = check.toInt() == Qt::Checked ? QStringLiteral("√") : QString();
            // Right alignment is carried over from the model's TextAlignmentRole; with no
            // alignment set, toInt gives 0 and the cell keeps HTML's default.
            const bool right = (at.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight) != 0;
            html += QStringLiteral("<td%1>%2</td>")
                        .arg(right ? QStringLiteral(" align=\"right\"") : QString(),
                             text.toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return html;
}

void printGrid(const GridModel& model, const QString& title, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    // Declared after the printer, so the dialog that paints on it is destroyed first.
    std::unique_ptr<QPrintPreviewDialog> preview(newPrintPreview(printer, title, parent));
    const QString html = gridHtml(model, title);
    // html is captured by reference; it outlives every paint request, because all of them happen
    // inside exec below.
    QObject::connect(preview.get(), &QPrintPreviewDialog::paintRequested, preview.get(),
                     [&html](QPrinter* p) {
                         QTextDocument doc;
                         doc.setHtml(html);
                         doc.print(p);
                     });
    preview->exec();
}

}  // namespace gui
