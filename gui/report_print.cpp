#include "gui/report_print.h"

#include <malloc.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <memory>

#include "gui/busy_cursor.h"
#include "gui/print_preview.h"
#include "gui/qt_text.h"
#include "host/dataview/report_export.h"
#include "host/dataview/report_layout.h"
#include "host/dataview/result_grid.h"

namespace gui {

using host::dataview::LineKind;
using host::dataview::ReportLayout;

namespace {

// One band of columns printed side by side on a page: every column of the
// report when they fit, else the leading text columns and the next columns
// that fit beside them.
struct Band {
    std::vector<size_t> columns;
    std::vector<int> widths, lefts;
};

class PagePainter {
  public:
    PagePainter(QPainter& painter, const QRect& page, const PrintObserver& observer)
        : p_(painter), page_(page), observer_(observer) {
        setPointSize(kLargestType);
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
    // where a page is full, as printReport breaks them.
    [[nodiscard]] int pagesFor(size_t lines, int headingRows) const {
        const int top = bodyTop(headingRows);
        int pages = 1;
        int y = top;
        for (size_t i = 0; i < lines; ++i) {
            if (y + line_ > page_.bottom() - 2 * line_) {
                ++pages;
                y = top;
            }
            y += line_;
        }
        return pages;
    }
    void setTotalPages(int pages) { totalPages_ = pages; }
    [[nodiscard]] const std::vector<Band>& bands() const { return bands_; }

    // Column widths from the longest texts. A report too wide for the page
    // is set in smaller type, down to a floor; past it the texts give up
    // width (a text longer than its column is cut short there), and when
    // that is not enough the columns are printed in bands, each repeating
    // the leading text columns: a number is never cut.
    void measure(const ReportLayout& layout) {
        const size_t n = layout.columns.size();
        std::vector<QString> widest(n);
        std::vector<int> natural(n, 0);
        QFontMetrics fm(bold_, p_.device());
        auto widen = [&](size_t c, const std::string& text) {
            if (c >= n || text.empty()) return;
            const QString q = toQ(text);
            const int w = fm.horizontalAdvance(q);
            if (w > natural[c]) {
                natural[c] = w;
                widest[c] = q;
            }
        };
        for (size_t c = 0; c < n; ++c) widen(c, layout.columns[c].label);
        // A heading over one column widens it too (a cross table's 合计).
        for (const auto& row : layout.headings) {
            size_t c = 0;
            for (const auto& h : row) {
                if (h.span == 1) widen(c, h.text);
                c += static_cast<size_t>(std::max(1, h.span));
            }
        }
        for (const auto& line : layout.lines) {
            // A group line's title may run on over the empty cells after it;
            // it does not widen its column.
            const bool ownsColumns = line.kind == LineKind::Detail;
            for (size_t c = 0; c < line.cells.size() && c < n; ++c)
                if (ownsColumns || layout.columns[c].numeric) widen(c, line.cells[c].shown());
        }
        const double pad = fm.averageCharWidth();
        double total = 0;
        for (int w : natural) total += w + pad;
        if (total > page_.width()) {
            const double scale = std::max(kSmallestType / kLargestType, page_.width() / total);
            setPointSize(kLargestType * scale);
        }
        // Measured again at the size chosen; every column keeps a gap of
        // its own beside its text, so that a right-aligned amount never
        // runs into the name after it.
        QFontMetrics sized(bold_, p_.device());
        gap_ = sized.averageCharWidth() * 3 / 2;
        std::vector<int> widths(n, sized.horizontalAdvance(QStringLiteral("0000")) + gap_);
        for (size_t c = 0; c < n; ++c)
            widths[c] = std::max(widths[c], sized.horizontalAdvance(widest[c]) + gap_);
        planBands(layout, widths, sized);
    }

    void pageTop(const ReportLayout& layout, int page, const Band& band) {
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
        for (const auto& row : layout.headings) {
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
                if (left >= 0)
                    drawCell(page, c, QRect(left + gap_ / 2, y, right - left - gap_, line_),
                             Qt::AlignCenter, toQ(h.text));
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
    // its column; only the title of a group or total line runs on over the
    // empty cells after it.
    QRect line(const ReportLayout& layout, const host::dataview::ReportLine& line, bool atBottom,
               const Band& band) {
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
    static constexpr double kLargestType = 9;
    static constexpr double kSmallestType = 6;

    void setPointSize(double point) {
        body_ = printFont(point);
        bold_ = printFont(point, true);
        title_ = printFont(14, true);
        p_.setFont(body_);
        line_ = QFontMetrics(body_, p_.device()).height() * 13 / 10;
    }

    // The bands of `widths` (each column's natural width): one when the
    // numbers at their width and the texts at a few characters each pass
    // the page's width, the texts sharing what is left; else as many as the
    // columns need, each beginning with the leading text columns.
    void planBands(const ReportLayout& layout, const std::vector<int>& widths,
                   const QFontMetrics& fm) {
        const size_t n = widths.size();
        const int page = page_.width();
        const int floor = fm.horizontalAdvance(QStringLiteral("商品…"));
        auto numeric = [&](size_t c) { return layout.columns[c].numeric; };
        std::vector<size_t> all(n);
        for (size_t c = 0; c < n; ++c) all[c] = c;
        bands_.clear();
        int least = 0;
        for (size_t c = 0; c < n; ++c) least += numeric(c) ? widths[c] : std::min(widths[c], floor);
        if (least <= page) {
            bands_.push_back(fitted(all, widths, floor, numeric));
            return;
        }
        // The leading text columns (up to three, the first code among them
        // closing the lead), repeated in every band.
        std::vector<size_t> lead;
        int leadWidth = 0;
        const int cap = fm.horizontalAdvance(QStringLiteral("商品名称商品名称"));
        for (size_t c = 0; c < n && lead.size() < 3 && !numeric(c); ++c) {
            const int w = std::min(widths[c], cap);
            if (leadWidth + w > page * 2 / 5) break;
            lead.push_back(c);
            leadWidth += w;
        }
        std::vector<size_t> columns = lead;
        int used = leadWidth;
        for (size_t c = lead.size(); c < n; ++c) {
            const int w = numeric(c) ? widths[c] : std::min(widths[c], cap);
            if (columns.size() > lead.size() && used + w > page) {
                bands_.push_back(fitted(columns, widths, floor, numeric));
                columns = lead;
                used = leadWidth;
            }
            columns.push_back(c);
            used += w;
        }
        if (columns.size() > lead.size() || bands_.empty())
            bands_.push_back(fitted(columns, widths, floor, numeric));
    }

    // A band of `columns` laid out on the page's width: the numbers at
    // their width, the texts sharing what is left down to `floor` each
    // (every column its share when even that is not enough).
    template <class Numeric>
    [[nodiscard]] Band fitted(const std::vector<size_t>& columns, const std::vector<int>& widths,
                              int floor, const Numeric& numeric) const {
        Band band;
        band.columns = columns;
        double numbers = 0, texts = 0, textFloor = 0;
        for (size_t c : columns) {
            band.widths.push_back(widths[c]);
            if (numeric(c)) {
                numbers += widths[c];
            } else {
                texts += widths[c];
                textFloor += std::min(widths[c], floor);
            }
        }
        const double page = page_.width();
        if (numbers + texts < page) {
            // The table spreads over the page's width: each column gets its
            // share of what is left, as wide as it is.
            const double sum = numbers + texts;
            for (int& w : band.widths) w = static_cast<int>(w * page / sum);
        } else if (numbers + texts > page) {
            if (numbers + textFloor <= page) {
                // Each text column gives up the same share of what it has
                // beyond its floor.
                const double room = page - numbers - textFloor;
                const double beyond = texts - textFloor;
                for (size_t i = 0; i < columns.size(); ++i) {
                    if (numeric(columns[i])) continue;
                    const int own = std::min(band.widths[i], floor);
                    band.widths[i] = own + static_cast<int>((band.widths[i] - own) * room / beyond);
                }
            } else {
                const double sum = numbers + texts;
                for (int& w : band.widths) w = static_cast<int>(w * page / sum);
            }
        }
        band.lefts.assign(columns.size(), page_.left());
        for (size_t i = 1; i < columns.size(); ++i)
            band.lefts[i] = band.lefts[i - 1] + band.widths[i - 1];
        return band;
    }

    // A text cut short with "…" where it is wider than its box.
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
    std::vector<Band> bands_;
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
    auto newPage = [&](const Band& band) {
        if (pages > 0) {
            foot();
            printer.newPage();
        }
        ++pages;
        out.pageTop(layout, pages, band);
    };
    auto paint = [&](size_t index, const host::dataview::ReportLine& shown, bool atBottom,
                     const Band& band) {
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
    // The count of pages the foot of each page names: each page of the
    // layout once per band.
    const int bands = static_cast<int>(out.bands().size());
    out.setTotalPages(
        bands * (paged ? layout.pages : out.pagesFor(n, static_cast<int>(layout.headings.size()))));
    size_t first = paged ? 1 : 0;
    do {
        size_t end = first;
        if (paged)
            while (end < n && layout.lines.kind(end) != LineKind::PageHeader) ++end;
        else
            end = n;
        for (const Band& band : out.bands()) {
            newPage(band);
            for (size_t i = first; i < end; ++i) {
                const LineKind kind = layout.lines.kind(i);
                if (kind == LineKind::PageFooter) {
                    paint(i, layout.lines[i], true, band);
                    continue;
                }
                if (!paged && out.full()) newPage(band);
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

void previewReport(const host::dataview::ResultGrid& grid, QWidget* parent,
                   const QString& subtitle) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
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
                       const QString& subtitle) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (dialog.exec() != QDialog::Accepted) return;
    BusyCursor busy;
    printReport(grid, printer, {}, subtitle);
}

}  // namespace gui
