#include "gui/report_print.h"

#include <malloc.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>

#include "gui/busy_cursor.h"
#include "gui/qt_text.h"
#include "host/dataview/report_layout.h"
#include "host/dataview/result_grid.h"

namespace gui {

using host::dataview::LineKind;
using host::dataview::ReportLayout;

namespace {

class PagePainter {
  public:
    PagePainter(QPainter& painter, const QRect& page) : p_(painter), page_(page) {
        body_ = painter.font();
        body_.setPointSizeF(9);
        bold_ = body_;
        bold_.setBold(true);
        title_ = body_;
        title_.setPointSizeF(14);
        title_.setBold(true);
        p_.setFont(body_);
        line_ = QFontMetrics(body_, p_.device()).height() * 13 / 10;
    }

    [[nodiscard]] int lineHeight() const { return line_; }
    [[nodiscard]] int titleHeight() const {
        return QFontMetrics(title_, p_.device()).height() * 3 / 2;
    }
    [[nodiscard]] int bodyLines(int headingRows) const {
        return std::max(1, (page_.height() - titleHeight() - (headingRows + 3) * line_) / line_);
    }

    // Column widths from the longest texts, shrunk to the page when too wide.
    void measure(const ReportLayout& layout) {
        QFontMetrics fm(bold_, p_.device());
        const size_t n = layout.columns.size();
        widths_.assign(n, fm.horizontalAdvance(QStringLiteral("0000")));
        auto widen = [&](size_t c, const std::string& text) {
            if (c < n)
                widths_[c] =
                    std::max(widths_[c], fm.horizontalAdvance(toQ(text)) + fm.averageCharWidth());
        };
        for (size_t c = 0; c < n; ++c) widen(c, layout.columns[c].label);
        for (const auto& line : layout.lines)
            for (size_t c = 0; c < line.cells.size() && c < n; ++c) widen(c, line.cells[c].shown());
        double total = 0;
        for (int w : widths_) total += w;
        if (total > page_.width())
            for (int& w : widths_) w = static_cast<int>(w * page_.width() / total);
        lefts_.assign(n, page_.left());
        for (size_t c = 1; c < n; ++c) lefts_[c] = lefts_[c - 1] + widths_[c - 1];
    }

    void pageTop(const ReportLayout& layout, int page) {
        int y = page_.top();
        p_.setFont(title_);
        p_.drawText(QRect(page_.left(), y, page_.width(), titleHeight()), Qt::AlignCenter,
                    toQ(layout.title));
        y += titleHeight();
        p_.setFont(bold_);
        for (const auto& row : layout.headings) {
            size_t c = 0;
            for (const auto& h : row) {
                int width = 0;
                for (int s = 0; s < h.span && c + static_cast<size_t>(s) < widths_.size(); ++s)
                    width += widths_[c + static_cast<size_t>(s)];
                if (c < lefts_.size())
                    p_.drawText(QRect(lefts_[c], y, width, line_), Qt::AlignCenter, toQ(h.text));
                c += static_cast<size_t>(h.span);
            }
            y += line_;
        }
        p_.drawLine(page_.left(), y, page_.right(), y);
        y_ = y + line_ / 6;
        page_number_ = page;
    }

    QString pageFoot() {
        p_.setFont(body_);
        QString text = QStringLiteral("第 %1 页").arg(page_number_);
        p_.drawText(QRect(page_.left(), page_.bottom() - line_, page_.width(), line_),
                    Qt::AlignCenter, text);
        return text;
    }

    [[nodiscard]] bool full() const { return y_ + line_ > page_.bottom() - 2 * line_; }

    // Paints a line; returns its box.
    QRect line(const ReportLayout& layout, const host::dataview::ReportLine& line, bool atBottom) {
        p_.setFont(line.kind == LineKind::Detail ? body_ : bold_);
        int y = atBottom ? page_.bottom() - 2 * line_ : y_;
        if (line.kind == LineKind::GroupTrailer || line.kind == LineKind::Summary || atBottom)
            p_.drawLine(page_.left(), y, page_.right(), y);
        for (size_t c = 0; c < line.cells.size() && c < widths_.size(); ++c) {
            const QString text = toQ(line.cells[c].shown());
            if (text.isEmpty()) continue;
            const bool numeric = layout.columns[c].numeric;
            QRect box(lefts_[c] + 2, y, widths_[c] - 4, line_);
            // A text wider than its column runs on to the right (titles of group lines).
            if (!numeric) box.setWidth(page_.right() - box.left());
            p_.drawText(box, (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
        }
        if (!atBottom) y_ += line_;
        return QRect(page_.left(), y, page_.width(), line_);
    }

  private:
    QPainter& p_;
    QRect page_;
    QFont body_, bold_, title_;
    int line_ = 0;
    int y_ = 0;
    int page_number_ = 1;
    std::vector<int> widths_, lefts_;
};

// Qt's PDF engine takes two buffers of 16 MB and a compressor for every page and frees
// them again; with glibc's defaults they are mapped and unmapped page after page, and on
// a busy machine that doubled the time of printing 100,000 lines (2,500 pages). While a
// print run lasts the heap serves and keeps such blocks; after it the thresholds go back
// to their defaults and the free memory goes back to the system.
class HeapKeptForPages {
  public:
    HeapKeptForPages() {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    }
    ~HeapKeptForPages() {
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
        malloc_trim(0);
    }
    HeapKeptForPages(const HeapKeptForPages&) = delete;
    HeapKeptForPages& operator=(const HeapKeptForPages&) = delete;
};

}  // namespace

ReportPrint printReport(const host::dataview::ResultGrid& grid, QPrinter& printer,
                        const PrintObserver& observer) {
    HeapKeptForPages heap;
    ReportPrint done;
    QPainter painter;
    if (!painter.begin(&printer)) return done;
    const QRect page =
        printer.pageLayout()
            .paintRectPixels(printer.resolution())
            .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    PagePainter out(painter, page);
    host::dataview::LayoutOptions options;
    options.readDetailsFromGrid = true;  // the grid outlives the print run
    const ReportLayout probe = host::dataview::buildReportLayout(grid, options);
    options.linesPerPage = out.bodyLines(static_cast<int>(probe.headings.size()));
    options.countAllLines = true;
    const ReportLayout layout = host::dataview::buildReportLayout(grid, options);
    out.measure(layout);

    int pages = 0;
    auto foot = [&] {
        const QString text = out.pageFoot();
        if (observer.pageFoot) observer.pageFoot(pages, text);
    };
    auto newPage = [&] {
        if (pages > 0) {
            foot();
            printer.newPage();
        }
        ++pages;
        out.pageTop(layout, pages);
    };
    auto paint = [&](size_t index, const host::dataview::ReportLine& line, bool atBottom) {
        const QRect box = out.line(layout, line, atBottom);
        ++done.lines;
        if (observer.line) observer.line(index, pages, box, line);
    };
    bool started = false;
    const bool paged = !layout.lines.empty() && layout.lines.kind(0) == LineKind::PageHeader;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const LineKind kind = layout.lines.kind(i);
        if (kind == LineKind::PageHeader) {
            newPage();
            started = true;
            continue;
        }
        if (kind == LineKind::PageFooter) {
            paint(i, layout.lines[i], true);
            continue;
        }
        // Layouts without page lines (cross tables) break where the page is full.
        if (!started || (!paged && out.full())) {
            newPage();
            started = true;
        }
        paint(i, layout.lines[i], false);
    }
    if (!started) newPage();
    foot();
    painter.end();
    done.pages = pages;
    return done;
}

void previewReport(const host::dataview::ResultGrid& grid, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&grid](QPrinter* p) { printReport(grid, *p); });
    dialog.resize(1000, 760);
    dialog.exec();
}

void printReportDialog(const host::dataview::ResultGrid& grid, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() != QDialog::Accepted) return;
    BusyCursor busy;
    printReport(grid, printer);
}

}  // namespace gui
