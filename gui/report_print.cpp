#include "gui/report_print.h"

#include <malloc.h>

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <memory>

#include "gui/busy_cursor.h"
#include "gui/print_columns.h"
#include "gui/print_preview.h"
#include "gui/qt_text.h"
#include "host/dataview/report_export.h"
#include "host/dataview/report_layout.h"
#include "host/dataview/result_grid.h"

namespace gui {

using host::dataview::LineKind;
using host::dataview::ReportLayout;

namespace {

class PagePainter {
  public:
    PagePainter(QPainter& painter, const QRect& page, const PrintObserver& observer)
        : p_(painter), page_(page), observer_(observer) {
        setPointSize(kLargestPrintType);
    }

    [[nodiscard]] int lineHeight() const { return line_; }
    [[nodiscard]] int titleHeight() const {
        return QFontMetrics(title_, p_.device()).height() * 3 / 2;
    }
    // The line under the title that names the report's arguments ("" none).
    void setSubtitle(const QString& subtitle) { subtitle_ = subtitle; }
    [[nodiscard]] int subtitleHeight() const { return subtitle_.isEmpty() ? 0 : line_; }
    [[nodiscard]] int bodyLines(int headingRows) const {
        return std::max(
            1, (page_.height() - titleHeight() - subtitleHeight() - (headingRows + 3) * line_) /
                   line_);
    }
    // The pages a layout without page lines takes for `lines` lines, broken
    // where a page is full, and before line `keepFrom` when the lines from
    // it to the end do not fit the page (breakBefore), as printReport
    // breaks them.
    [[nodiscard]] int pagesFor(size_t lines, int headingRows, size_t keepFrom) const {
        const int top = bodyTop(headingRows);
        int pages = 1;
        int y = top;
        for (size_t i = 0; i < lines; ++i) {
            if (y + line_ > page_.bottom() - 2 * line_ ||
                (i == keepFrom && breaksBefore(y, top, lines - i))) {
                ++pages;
                y = top;
            }
            y += line_;
        }
        return pages;
    }
    // Whether the `rest` last lines go to a new page together: the page at
    // `y` has lines (below `top`) and room for fewer.
    [[nodiscard]] bool breaksBefore(int y, int top, size_t rest) const {
        return y > top && y + static_cast<int>(rest) * line_ > page_.bottom() - 2 * line_ &&
               top + static_cast<int>(rest) * line_ <= page_.bottom() - 2 * line_;
    }
    [[nodiscard]] bool breaksBefore(int headingRows, size_t rest) const {
        return breaksBefore(y_, bodyTop(headingRows), rest);
    }
    void setTotalPages(int pages) { totalPages_ = pages; }
    [[nodiscard]] const std::vector<PrintBand>& bands() const { return bands_; }

    // The type size and the columns' bands for the report's texts, each
    // whole (print_columns.h).
    void measure(const ReportLayout& layout) {
        const PrintColumns columns = PrintColumnNeeds(layout, p_.device()).plan(page_.width());
        setPointSize(columns.pointSize);
        gap_ = columns.gap;
        bands_ = columns.bands;
        for (PrintBand& band : bands_)
            for (int& left : band.lefts) left += page_.left();
    }

    void pageTop(const ReportLayout& layout, int page, const PrintBand& band) {
        int y = page_.top();
        p_.setFont(title_);
        p_.drawText(QRect(page_.left(), y, page_.width(), titleHeight()), Qt::AlignCenter,
                    toQ(layout.title));
        y += titleHeight();
        if (!subtitle_.isEmpty()) {
            p_.setFont(body_);
            p_.drawText(QRect(page_.left(), y, page_.width(), line_), Qt::AlignCenter, subtitle_);
            if (observer_.subtitle) observer_.subtitle(page, subtitle_);
            y += line_;
        }
        p_.setFont(bold_);
        for (size_t r = 0; r < layout.headings.size(); ++r) {
            const auto& row = layout.headings[r];
            size_t c = 0;
            for (const auto& h : row) {
                // The part of the heading's columns this band prints.
                int left = -1, right = -1;
                for (size_t i = 0; i < band.columns.size(); ++i) {
                    if (band.columns[i] < c || band.columns[i] >= c + static_cast<size_t>(h.span))
                        continue;
                    if (left < 0) left = band.lefts[i];
                    right = band.lefts[i] + band.widths[i];
                }
                if (left >= 0) {
                    const QRect box(left + gap_ / 2, y, right - left - gap_, line_);
                    drawCell(page, c, box, Qt::AlignCenter, toQ(h.text));
                    if (observer_.heading) observer_.heading(page, r, c, box);
                }
                c += static_cast<size_t>(h.span);
            }
            y += line_;
        }
        p_.drawLine(page_.left(), y, page_.right(), y);
        y_ = y + line_ / 6;
        page_number_ = page;
    }

    // Where the first line of a page stands, under the title, the arguments
    // and `headingRows` heading rows.
    [[nodiscard]] int bodyTop(int headingRows) const {
        return page_.top() + titleHeight() + subtitleHeight() + headingRows * line_ + line_ / 6;
    }

    QString pageFoot() {
        p_.setFont(body_);
        QString text = QStringLiteral("第 %1 页 / 共 %2 页").arg(page_number_).arg(totalPages_);
        p_.drawText(QRect(page_.left(), page_.bottom() - line_, page_.width(), line_),
                    Qt::AlignCenter, text);
        return text;
    }

    [[nodiscard]] bool full() const { return y_ + line_ > page_.bottom() - 2 * line_; }

    // Paints the band's part of a line; returns its box. A text stays inside
    // its column; only the text of a group or total line in a text column
    // runs on over the empty cells after it.
    QRect line(const ReportLayout& layout, const host::dataview::ReportLine& line, bool atBottom,
               const PrintBand& band) {
        p_.setFont(line.kind == LineKind::Detail ? body_ : bold_);
        int y = atBottom ? page_.bottom() - 2 * line_ : y_;
        if (line.kind == LineKind::GroupTrailer || line.kind == LineKind::Summary || atBottom)
            p_.drawLine(page_.left(), y, page_.right(), y);
        auto shown = [&](size_t i) -> const std::string& {
            static const std::string kNone;
            const size_t c = band.columns[i];
            return c < line.cells.size() ? line.cells[c].shown() : kNone;
        };
        for (size_t i = 0; i < band.columns.size(); ++i) {
            const QString text = toQ(shown(i));
            if (text.isEmpty()) continue;
            const size_t c = band.columns[i];
            const bool numeric = layout.columns[c].numeric;
            int right = band.lefts[i] + band.widths[i];
            if (!numeric && line.kind != LineKind::Detail)
                for (size_t next = i + 1; next < band.columns.size() && shown(next).empty(); ++next)
                    right = band.lefts[next] + band.widths[next];
            const QRect box(band.lefts[i] + gap_ / 2, y, right - band.lefts[i] - gap_, line_);
            drawCell(page_number_, c, box,
                     (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
        }
        if (!atBottom) y_ += line_;
        return QRect(page_.left(), y, page_.width(), line_);
    }

  private:
    void setPointSize(double point) {
        body_ = printFont(point);
        bold_ = printFont(point, true);
        title_ = printFont(14, true);
        p_.setFont(body_);
        line_ = QFontMetrics(body_, p_.device()).height() * 13 / 10;
    }

    // A text in its box: whole, as the columns are planned; cut short with
    // "…" only where one text is wider than the page itself.
    void drawCell(int page, size_t column, const QRect& box, int align, const QString& text) {
        const QFontMetrics fm(p_.font(), p_.device());
        const QString shown = fm.horizontalAdvance(text) <= box.width()
                                  ? text
                                  : fm.elidedText(text, Qt::ElideRight, box.width());
        p_.drawText(box, align, shown);
        if (!observer_.cell) return;
        // Where the text stands in its box, as it is aligned there.
        const int width = fm.horizontalAdvance(shown);
        const int left = (align & Qt::AlignRight)     ? box.right() + 1 - width
                         : (align & Qt::AlignHCenter) ? box.left() + (box.width() - width) / 2
                                                      : box.left();
        observer_.cell(page, column, box, width, shown,
                       QRect(left, box.top(), width, box.height()));
    }

    QPainter& p_;
    QRect page_;
    const PrintObserver& observer_;
    QFont body_, bold_, title_;
    int line_ = 0;
    int gap_ = 0;  // the room a column keeps beside its text, half on each side
    int y_ = 0;
    int page_number_ = 1;
    int totalPages_ = 1;
    QString subtitle_;
    std::vector<PrintBand> bands_;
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

// Where a layout without page lines keeps its lines together to its end:
// its last two lines of its own go with the totals after them, so that a
// last page is never its totals alone (a paged layout is broken so by its
// builder). The number of lines when it has none of its own.
size_t keptWithTotals(const ReportLayout& layout) {
    const size_t n = layout.lines.size();
    size_t from = n;
    for (size_t i = n, seen = 0; i > 0 && seen < 2; --i) {
        if (layout.lines.kind(i - 1) != LineKind::Detail) continue;
        from = i - 1;
        ++seen;
    }
    return from;
}

}  // namespace

ReportPrint printReport(const host::dataview::ResultGrid& grid, QPrinter& printer,
                        const PrintObserver& observer, const QString& subtitle) {
    HeapKeptForPages heap;
    ReportPrint done;
    QPainter painter;
    if (!painter.begin(&printer)) return done;
    const QRect page =
        printer.pageLayout()
            .paintRectPixels(printer.resolution())
            .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    PagePainter out(painter, page, observer);
    out.setSubtitle(subtitle);
    host::dataview::LayoutOptions options;
    options.readDetailsFromGrid = true;  // the grid outlives the print run
    // The widths and the type size come from the lines without pages; the
    // lines of a page follow from the type size.
    const ReportLayout probe = host::dataview::buildReportLayout(grid, options);
    out.measure(probe);
    options.linesPerPage = out.bodyLines(static_cast<int>(probe.headings.size()));
    options.countAllLines = true;
    const ReportLayout layout = host::dataview::buildReportLayout(grid, options);

    int pages = 0;
    auto foot = [&] {
        const QString text = out.pageFoot();
        if (observer.pageFoot) observer.pageFoot(pages, text);
    };
    auto newPage = [&](const PrintBand& band) {
        if (pages > 0) {
            foot();
            printer.newPage();
        }
        ++pages;
        out.pageTop(layout, pages, band);
    };
    auto paint = [&](size_t index, const host::dataview::ReportLine& shown, bool atBottom,
                     const PrintBand& band) {
        // A subtotal says whose it is, the totals line 合计, as in the exports.
        const host::dataview::ReportLine line = host::dataview::labelledLine(shown, layout);
        const QRect box = out.line(layout, line, atBottom, band);
        ++done.lines;
        if (observer.line) observer.line(index, pages, box, line);
    };
    // The lines a page holds: from after its page header to the next one; a
    // layout without page lines (a cross table) is one run of lines, broken
    // where a page is full. Each page is printed once per band.
    const size_t n = layout.lines.size();
    const bool paged = n > 0 && layout.lines.kind(0) == LineKind::PageHeader;
    const int headingRows = static_cast<int>(layout.headings.size());
    const size_t keepFrom = paged ? n : keptWithTotals(layout);
    // The count of pages the foot of each page names: each page of the
    // layout once per band.
    const int bands = static_cast<int>(out.bands().size());
    out.setTotalPages(bands * (paged ? layout.pages : out.pagesFor(n, headingRows, keepFrom)));
    size_t first = paged ? 1 : 0;
    do {
        size_t end = first;
        if (paged)
            while (end < n && layout.lines.kind(end) != LineKind::PageHeader) ++end;
        else
            end = n;
        for (const PrintBand& band : out.bands()) {
            newPage(band);
            for (size_t i = first; i < end; ++i) {
                const LineKind kind = layout.lines.kind(i);
                if (kind == LineKind::PageFooter) {
                    paint(i, layout.lines[i], true, band);
                    continue;
                }
                if (!paged &&
                    (out.full() || (i == keepFrom && out.breaksBefore(headingRows, n - i))))
                    newPage(band);
                paint(i, layout.lines[i], false, band);
            }
        }
        first = end + 1;
    } while (first < n);
    foot();
    painter.end();
    done.pages = pages;
    return done;
}

void setUpReportPrinter(const host::dataview::ResultGrid& grid, QPrinter& printer,
                        const QString& documentName) {
    if (!documentName.isEmpty()) {
        printer.setDocName(documentName);
        // Without a printer the print goes to a file: offered under the
        // report's name, beside the exports, not as a bare folder.
        if (printer.outputFormat() == QPrinter::PdfFormat)
            printer.setOutputFileName(QDir::current().absoluteFilePath(documentName + ".pdf"));
    }
    // Upright when the columns fit its width in the largest type, else across.
    printer.setPageOrientation(QPageLayout::Portrait);
    host::dataview::LayoutOptions options;
    options.readDetailsFromGrid = true;
    const int width = printer.pageLayout().paintRectPixels(printer.resolution()).width();
    if (!PrintColumnNeeds(host::dataview::buildReportLayout(grid, options), &printer)
             .fitsAtLargestType(width))
        printer.setPageOrientation(QPageLayout::Landscape);
}

void previewReport(const host::dataview::ResultGrid& grid, QWidget* parent, const QString& subtitle,
                   const QString& documentName) {
    QPrinter printer(QPrinter::HighResolution);
    {
        BusyCursor busy;  // every line is measured
        setUpReportPrinter(grid, printer, documentName);
    }
    const std::string& title = grid.definition().title;
    std::unique_ptr<QPrintPreviewDialog> dialog(newPrintPreview(
        printer,
        title.empty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - ") + toQ(title),
        parent));
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [&grid, subtitle](QPrinter* p) { printReport(grid, *p, {}, subtitle); });
    dialog->exec();
}

void printReportDialog(const host::dataview::ResultGrid& grid, QWidget* parent,
                       const QString& subtitle, const QString& documentName) {
    QPrinter printer(QPrinter::HighResolution);
    {
        BusyCursor busy;  // every line is measured
        setUpReportPrinter(grid, printer, documentName);
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() != QDialog::Accepted) return;
    BusyCursor busy;
    printReport(grid, printer, {}, subtitle);
}

}  // namespace gui
