/*
 * Lays a GridModel's rows out as printed pages of ruled cells. run() opens a painter on the
 * printer and then works in a fixed order, each step filling state the next one reads: measure()
 * takes every heading and cell width once at kMeasureType, fit() picks a type size and splits the
 * columns into bands, paginate() works out each row's height per band and cuts the rows into
 * pages, and paintPage() draws each page from measures_, layout_, pages_ and heights_. The
 * observer's callbacks, when set, receive each page's heading and each painted cell.
 * newGridPreview wires this painting to a print-preview dialog that calls it whenever the preview
 * repaints.
 */
#include "gui/grid_page_print.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "gui/grid_model.h"
#include "gui/print_columns.h"
#include "gui/print_preview.h"

namespace gui {

namespace {

// The same type sizes as the reports' printouts: past the readable floor the
// columns continue in bands rather than in smaller type.
constexpr double kLargestType = kLargestPrintType;
constexpr double kSmallestType = kSmallestPrintType;
// Measured once at this size; other sizes scale the widths.
constexpr double kMeasureType = 10;

// A text that may wrap: it has words or Chinese characters. Codes and numbers
// (letters and digits without blanks) never wrap.
bool wraps(const QString& text) {
    // Any blank, or any code point from U+2E80 upward, makes the text wrappable: "A12 B" wraps,
    // "ABC123" does not.
    for (QChar c : text)
        if (c.isSpace() || c.unicode() >= 0x2E80) return true;
    return false;
}

// A cell with a check state prints a check mark or nothing, and its display text is never used;
// every other cell prints its display text.
QString cellText(const GridModel& model, int row, int column) {
    const QModelIndex at = model.index(row, column);
    QVariant check = at.data(Qt::CheckStateRole);
    if (check.isValid()) return check.toInt() == Qt::Checked ? QStringLiteral("√") : QString();
    return at.data(Qt::DisplayRole).toString();
}

// All widths are device pixels at kMeasureType. headHalf is the wider half of a heading split in
// two, or the whole heading when it cannot wrap.
struct ColumnMeasure {
    bool numeric = false;
    bool wrapping = false;
    double cellMax = 0;    // widest cell text at kMeasureType
    double headFull = 0;   // the heading on one line
    double headHalf = 0;   // the heading over two lines
    double wrapFloor = 0;  // narrowest width a wrapping column takes
};

// bands and widths run in parallel: widths[b][i] is the printed width of column bands[b][i].
struct Layout {
    double point = kLargestType;
    std::vector<std::vector<int>> bands;
    std::vector<std::vector<double>> widths;  // per band, per column, device pixels
};

class GridPages {
  public:
    GridPages(const GridModel& model, const QStringList& heading, QPrinter& printer)
        : model_(model), heading_(heading), printer_(printer) {}

    // If the painter cannot begin on the printer, the default result is returned and nothing is
    // printed. rows adds up the rows painted on every page, so with several bands each row is
    // counted once per band.
    GridPagePrint run(const GridPageObserver& observer) {
        GridPagePrint out;
        QPainter painter;
        if (!painter.begin(&printer_)) return out;
        // The paint rect is moved to the origin, so that its width and height serve as the drawing
        // area measured from the painter's origin.
        page_ = printer_.pageLayout().paintRectPixels(printer_.resolution());
        page_.moveTo(0, 0);
        measure(painter);
        layout_ = fit();
        paginate(painter);
        out.bands = static_cast<int>(layout_.bands.size());
        out.pointSize = layout_.point;
        out.bandColumns = layout_.bands;
        const int total = static_cast<int>(pages_.size());
        for (int p = 0; p < total; ++p) {
            // A new page is started only between pages, never before the first.
            if (p > 0) printer_.newPage();
            out.rows += paintPage(painter, p, total, observer);
        }
        painter.end();
        out.pages = total;
        return out;
    }

  private:
    struct Page {
        int band;
        int firstRow;
        int endRow;
    };

    [[nodiscard]] QFont font(double point, bool bold = false) const {
        return printFont(point, bold);
    }
    // At 8 points this gives 0.8, so a width of 100 measured at 10 points becomes 80.
    [[nodiscard]] double scale(double point) const { return point / kMeasureType; }
    // Each side of a cell keeps 0.6 of the average character width of the current type.
    [[nodiscard]] double pad(double point) const {
        return QFontMetricsF(font(point), &printer_).averageCharWidth() * 0.6;
    }

    // The totals row is measured in bold and sets cellMax, but it never marks a column numeric or
    // wrapping. A column counts as numeric when any other non-empty cell is right-aligned, and a
    // numeric column never wraps.
    void measure(QPainter&) {
        const QFontMetricsF body(font(kMeasureType), &printer_);
        const QFontMetricsF bold(font(kMeasureType, true), &printer_);
        const int columns = model_.columnCount();
        const int rows = model_.rowCount();
        measures_.assign(static_cast<size_t>(columns), ColumnMeasure{});
        for (int c = 0; c < columns; ++c) {
            ColumnMeasure& m = measures_[static_cast<size_t>(c)];
            const QString head = model_.headerData(c, Qt::Horizontal).toString();
            m.headFull = bold.horizontalAdvance(head);
            m.headHalf =
                wraps(head) ? bold.horizontalAdvance(head.left((head.size() + 1) / 2)) : m.headFull;
            for (int r = 0; r < rows; ++r) {
                const QModelIndex at = model_.index(r, c);
                const QString text = cellText(model_, r, c);
                const bool totals = model_.isTotalsRow(r);
                if (!totals && (at.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight) != 0 &&
                    !text.isEmpty())
                    m.numeric = true;
                if (!totals && wraps(text)) m.wrapping = true;
                m.cellMax = std::max(m.cellMax, (totals ? bold : body).horizontalAdvance(text));
            }
            if (m.numeric) m.wrapping = false;
            // Wide enough for an item's name and size on one line ("瑞丰青菜
            // 散装", "清源沐浴露 720ml"); only longer texts wrap.
            m.wrapFloor = std::min(
                m.cellMax, body.horizontalAdvance(QStringLiteral("商品名称商品名称 500ml")));
        }
    }

    // Width of column c at `point`: the narrowest it may be, and its natural width.
    [[nodiscard]] double narrowest(int c, double point) const {
        // The larger of the text width and the half heading, scaled, with 2% slack and padding on
        // both sides. For example, cellMax 100 and headHalf 60 at 8 points give 100 × 0.8 × 1.02 =
        // 81.6, plus twice pad(8).
        const ColumnMeasure& m = measures_[static_cast<size_t>(c)];
        const double text = m.wrapping ? m.wrapFloor : m.cellMax;
        return std::max(text, m.headHalf) * scale(point) * 1.02 + 2 * pad(point);
    }
    // The same sum as narrowest, but with the widest cell and the heading kept on one line.
    [[nodiscard]] double natural(int c, double point) const {
        const ColumnMeasure& m = measures_[static_cast<size_t>(c)];
        return std::max(m.cellMax, m.headFull) * scale(point) * 1.02 + 2 * pad(point);
    }

    // Widths of `columns` spread over the page: the narrowest widths, the room
    // left given first to the columns short of their natural width.
    [[nodiscard]] std::vector<double> spread(const std::vector<int>& columns, double point) const {
        // When even the narrowest widths overflow the page, they are returned as they are.
        // Otherwise the free room first covers each column's shortfall in proportion: shortfalls
        // of 30 and 10 with 20 to spare get 15 and 5. Whatever is still left is shared in
        // proportion to the widths reached.
        std::vector<double> w, want;
        double used = 0, short_ = 0;
        for (int c : columns) {
            w.push_back(narrowest(c, point));
            want.push_back(std::max(0.0, natural(c, point) - w.back()));
            used += w.back();
            short_ += want.back();
        }
        double room = page_.width() - used;
        if (room <= 0) return w;
        const double give = std::min(room, short_);
        for (size_t i = 0; i < w.size() && short_ > 0; ++i) w[i] += want[i] * give / short_;
        room -= give;
        if (used + give > 0 && room > 0)
            for (double& x : w) x += x * room / (used + give);
        return w;
    }

    // Sizes are tried from the largest down in steps of 0.5; the 1e-9 tolerance keeps the smallest
    // size in the loop despite rounding. A model of one column (or none) is taken at the largest
    // size even if it overflows the page.
    [[nodiscard]] Layout fit() const {
        Layout out;
        const int columns = model_.columnCount();
        std::vector<int> all;
        all.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) all.push_back(c);
        for (double point = kLargestType; point >= kSmallestType - 1e-9; point -= 0.5) {
            double total = 0;
            for (int c : all) total += narrowest(c, point);
            if (total <= page_.width() || columns <= 1) {
                out.point = point;
                out.bands.push_back(all);
                out.widths.push_back(spread(all, point));
                return out;
            }
        }
        // Bands at the smallest type; each repeats the leading code columns.
        out.point = kSmallestType;
        // The lead holds at most 3 columns from the left and at most 40% of the page width, and it
        // stops at the first numeric column. Wrapping columns keep it going until a non-wrapping
        // column is added: a name column followed by a code column leads together, while a numeric
        // first column gives no lead.
        std::vector<int> lead;
        double leadWidth = 0;
        for (int c = 0; c < columns && lead.size() < 3; ++c) {
            const ColumnMeasure& m = measures_[static_cast<size_t>(c)];
            if (m.numeric) break;
            const double w = narrowest(c, out.point);
            if (leadWidth + w > page_.width() * 0.4) break;
            lead.push_back(c);
            leadWidth += w;
            if (!m.wrapping) break;  // the first code column closes the lead
        }
        std::vector<int> band = lead;
        double used = leadWidth;
        for (int c = static_cast<int>(lead.size()); c < columns; ++c) {
            const double w = narrowest(c, out.point);
            // A band always takes at least one column besides the lead, even when that column
            // alone overflows the page.
            if (band.size() > lead.size() && used + w > page_.width()) {
                out.bands.push_back(band);
                band = lead;
                used = leadWidth;
            }
            band.push_back(c);
            used += w;
        }
        // Pushes the last band still being filled, and keeps at least one band in every case.
        if (band.size() > lead.size() || out.bands.empty()) out.bands.push_back(band);
        for (const auto& b : out.bands) out.widths.push_back(spread(b, out.point));
        return out;
    }

    [[nodiscard]] double lineHeight(double point, bool bold = false) const {
        // Rows are spaced at 1.35 times the font's height.
        return QFontMetricsF(font(point, bold), &printer_).height() * 1.35;
    }
    // These heights must match paintPage: the title line is bold at point + 5, the other heading
    // lines are at point + 1, and a gap of 0.3 of a line follows.
    [[nodiscard]] double headingHeight() const {
        double h = 0;
        for (int i = 0; i < heading_.size(); ++i)
            h += lineHeight(i == 0 ? layout_.point + 5 : layout_.point + 1, i == 0);
        return h + lineHeight(layout_.point) * 0.3;
    }
    // Height of a cell's text in a column of `width`.
    [[nodiscard]] double textHeight(const QString& text, double width, bool wrap, bool bold) const {
        const QFontMetricsF fm(font(layout_.point, bold), &printer_);
        if (!wrap || text.isEmpty()) return lineHeight(layout_.point, bold);
        const QRectF box = fm.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6),
                                           Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
        return std::max(lineHeight(layout_.point, bold), box.height() + fm.height() * 0.35);
    }
    // A heading as printed in a column of `width`: on one line when it fits,
    // else a heading of Chinese characters cut in two even halves.
    [[nodiscard]] QString heading(int column, double width) const {
        QString head = model_.headerData(column, Qt::Horizontal).toString();
        const QFontMetricsF fm(font(layout_.point, true), &printer_);
        if (fm.horizontalAdvance(head) <= width || head.contains(QChar(' ')) || !wraps(head))
            return head;
        // For a 5-character heading the split is after 3 characters. Headings with a blank, or
        // with nothing wrappable, are returned whole and left to the painter's word wrap.
        const qsizetype half = (head.size() + 1) / 2;
        return head.left(half) + QChar('\n') + head.mid(half);
    }
    // The heading row is as tall as the tallest heading in the band, measured at the width inside
    // the padding.
    [[nodiscard]] double headRowHeight(int band) const {
        double h = 0;
        const auto& cols = layout_.bands[static_cast<size_t>(band)];
        const double inner = 2 * pad(layout_.point);
        for (size_t i = 0; i < cols.size(); ++i) {
            const double width = layout_.widths[static_cast<size_t>(band)][i] - inner;
            h = std::max(h, textHeight(heading(cols[i], width), width, true, true));
        }
        return h;
    }
    // Only wrapping columns can make a row taller than one line. The totals row is measured in
    // bold.
    [[nodiscard]] double rowHeight(int band, int row) const {
        double h = lineHeight(layout_.point);
        const auto& cols = layout_.bands[static_cast<size_t>(band)];
        const bool totals = model_.isTotalsRow(row);
        for (size_t i = 0; i < cols.size(); ++i) {
            const ColumnMeasure& m = measures_[static_cast<size_t>(cols[i])];
            if (!m.wrapping) continue;
            h = std::max(
                h, textHeight(cellText(model_, row, cols[i]),
                              layout_.widths[static_cast<size_t>(band)][i] - 2 * pad(layout_.point),
                              true, totals));
        }
        return h;
    }
    // The footer, which holds the page numbers, is reserved 1.5 lines at the foot of every page.
    [[nodiscard]] double footHeight() const { return lineHeight(layout_.point) * 1.5; }

    // Each band paginates all the rows on its own, so the pages come band by band: every page of
    // band 0 comes first, then band 1. A page always takes at least one row, even one taller than
    // the body. With no rows, each band still gets one empty page.
    void paginate(QPainter&) {
        pages_.clear();
        heights_.clear();
        const int rows = model_.rowCount();
        for (int b = 0; b < static_cast<int>(layout_.bands.size()); ++b) {
            std::vector<double> hs;
            hs.reserve(static_cast<size_t>(rows));
            for (int r = 0; r < rows; ++r) hs.push_back(rowHeight(b, r));
            heights_.push_back(hs);
            const double body =
                std::max(1.0, page_.height() - headingHeight() - headRowHeight(b) - footHeight());
            int first = 0;
            while (first < rows || (rows == 0 && first == 0)) {
                double used = 0;
                int end = first;
                while (end < rows && (end == first || used + hs[static_cast<size_t>(end)] <= body))
                    used += hs[static_cast<size_t>(end++)];
                pages_.push_back({b, first, end});
                if (rows == 0) break;
                first = end;
            }
        }
    }

    // Returns the number of body rows painted on this page. pageTop is given the 1-based page
    // number once the heading lines are drawn.
    long paintPage(QPainter& p, int index, int total, const GridPageObserver& observer) {
        const Page& page = pages_[static_cast<size_t>(index)];
        const auto& cols = layout_.bands[static_cast<size_t>(page.band)];
        const auto& widths = layout_.widths[static_cast<size_t>(page.band)];
        const double padding = pad(layout_.point);
        double y = 0;
        for (int i = 0; i < heading_.size(); ++i) {
            const bool title = i == 0;
            const double point = title ? layout_.point + 5 : layout_.point + 1;
            p.setFont(font(point, title));
            const double h = lineHeight(point, title);
            p.drawText(QRectF(0, y, page_.width(), h), Qt::AlignCenter, heading_[i]);
            y += h;
        }
        if (observer.pageTop) observer.pageTop(index + 1, heading_);
        y += lineHeight(layout_.point) * 0.3;
        std::vector<double> lefts;
        double x = 0;
        for (double w : widths) {
            lefts.push_back(x);
            x += w;
        }
        // The line width follows the printer's resolution: 4 pixels at 600 dpi, and never thinner
        // than 1 pixel.
        p.setPen(QPen(Qt::black, std::max(1.0, printer_.resolution() / 150.0)));
        // Column headings.
        const double headH = headRowHeight(page.band);
        p.setFont(font(layout_.point, true));
        for (size_t i = 0; i < cols.size(); ++i) {
            const QRectF box(lefts[i], y, widths[i], headH);
            p.drawRect(box);
            p.drawText(box.adjusted(padding, 0, -padding, 0),
                       Qt::AlignCenter | Qt::TextWordWrap | Qt::TextWrapAnywhere,
                       heading(cols[i], widths[i] - 2 * padding));
        }
        y += headH;
        long painted = 0;
        for (int r = page.firstRow; r < page.endRow; ++r) {
            const double h = heights_[static_cast<size_t>(page.band)][static_cast<size_t>(r)];
            const bool totals = model_.isTotalsRow(r);
            p.setFont(font(layout_.point, totals));
            for (size_t i = 0; i < cols.size(); ++i) {
                const QRectF box(lefts[i], y, widths[i], h);
                p.drawRect(box);
                const QString text = cellText(model_, r, cols[i]);
                const ColumnMeasure& m = measures_[static_cast<size_t>(cols[i])];
                int align = model_.index(r, cols[i]).data(Qt::TextAlignmentRole).toInt();
                // Cells whose model gives no alignment print left-aligned and vertically centred.
                if (align == 0) align = Qt::AlignLeft | Qt::AlignVCenter;
                // The totals row is drawn without wrapping, even in a wrapping column.
                if (m.wrapping && !totals) align |= Qt::TextWordWrap | Qt::TextWrapAnywhere;
                p.drawText(box.adjusted(padding, 0, -padding, 0), align, text);
                // The observer receives the 1-based page number, the model row and column, the
                // cell's box in device pixels and the text printed.
                if (observer.cell) observer.cell(index + 1, r, cols[i], box.toAlignedRect(), text);
            }
            y += h;
            ++painted;
        }
        p.setFont(font(layout_.point));
        // The footer reads "page n of total" and sits centred at the bottom of the page.
        p.drawText(QRectF(0, page_.height() - footHeight(), page_.width(), footHeight()),
                   Qt::AlignCenter,
                   QStringLiteral("第 %1 页 / 共 %2 页").arg(index + 1).arg(total));
        return painted;
    }

    const GridModel& model_;
    QStringList heading_;
    QPrinter& printer_;
    QRect page_;
    std::vector<ColumnMeasure> measures_;
    Layout layout_;
    std::vector<Page> pages_;
    std::vector<std::vector<double>> heights_;
};

}  // namespace

GridPagePrint paintGridPages(const GridModel& model, const QStringList& heading, QPrinter& printer,
                             const GridPageObserver& observer) {
    // A fresh GridPages is built on each call, so every repaint measures the model again.
    return GridPages(model, heading, printer).run(observer);
}

QPrintPreviewDialog* newGridPreview(const GridModel& model, const QStringList& heading,
                                    QPrinter& printer, QWidget* parent) {
    // The caller's printer is set to landscape before the dialog takes it.
    printer.setPageOrientation(QPageLayout::Landscape);
    auto* preview =
        newPrintPreview(printer, heading.isEmpty() ? QString() : heading.first(), parent);
    // The model is captured by reference and must outlive the dialog; the heading is copied. Each
    // repaint paints onto the printer the dialog passes in.
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [&model, heading](QPrinter* p) { paintGridPages(model, heading, *p); });
    return preview;
}

void previewGridPages(const GridModel& model, const QStringList& heading, QWidget* parent) {
    // The dialog is deleted when exec returns, before the printer it paints on goes out of scope.
    QPrinter printer(QPrinter::HighResolution);
    std::unique_ptr<QPrintPreviewDialog> preview(newGridPreview(model, heading, printer, parent));
    preview->exec();
}

}  // namespace gui
