/*
 * Plans how a report's columns go across printed pages. PrintColumnNeeds measures once, at the
 * largest print type, what each column and each run of columns needs; widths at a smaller type are
 * scaled from those measures. plan() picks a type size, a gap and one or more bands of columns for
 * a page width. When no size or narrower gap fits everything, the columns are split into bands
 * that each repeat the leading text columns, balanced so no band is nearly empty. spread() then
 * stretches each band across the page.
 */
#include "gui/print_columns.h"

#include <QFontMetrics>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

#include "gui/print_preview.h"
#include "gui/qt_text.h"
#include "host/dataview/report_export.h"
#include "host/dataview/report_layout.h"

namespace gui {

using host::dataview::LineKind;

namespace {

// Widths are measured once in the largest type; a smaller type takes them
// in proportion, with a little to spare for the rounding of its glyphs.
constexpr double kReference = kLargestPrintType;
constexpr double kSpare = 1.02;

// The widths of texts, each measured once: a report repeats its codes,
// names and dates from line to line.
class TextWidths {
  public:
    explicit TextWidths(const QFontMetrics& metrics) : metrics_(metrics) {}
    int operator()(const std::string& text) {
        const QString q = toQ(text);
        auto at = known_.constFind(q);
        if (at != known_.constEnd()) return *at;
        const int width = metrics_.horizontalAdvance(q);
        known_.insert(q, width);
        return width;
    }

  private:
    QFontMetrics metrics_;
    QHash<QString, int> known_;
};

// Both ends are included; indexes past the end are ignored, and first > last gives 0.
int sum(const std::vector<int>& widths, size_t first, size_t last) {
    int total = 0;
    for (size_t c = first; c <= last && c < widths.size(); ++c) total += widths[c];
    return total;
}

}  // namespace

PrintColumnNeeds::PrintColumnNeeds(const host::dataview::ReportLayout& layout,
                                   const QPaintDevice* device)
    : device_(device) {
    const size_t n = layout.columns.size();
    needs_.assign(n, 0);
    for (const auto& column : layout.columns) numeric_.push_back(column.numeric);
    TextWidths body(QFontMetrics(printFont(kReference), device));
    TextWidths bold(QFontMetrics(printFont(kReference, true), device));
    // Keyed by first and last column, so a range seen twice keeps the larger width and stays a
    // heading if either sighting was one.
    std::map<std::pair<size_t, size_t>, Span> spans;
    auto needSpan = [&](size_t first, size_t last, int width, bool heading) {
        Span& s = spans[{first, last}];
        s = {first, last, std::max(s.width, width), heading || s.heading};
    };
    for (const auto& row : layout.headings) {
        size_t c = 0;
        for (const auto& h : row) {
            // A span below 1 counts as 1, and c moves past headings with no text too, so later
            // headings stay over their own columns.
            const size_t span = static_cast<size_t>(std::max(1, h.span));
            if (!h.text.empty() && c < n) {
                if (span == 1)
                    needs_[c] = std::max(needs_[c], bold(h.text));
                else
                    needSpan(c, std::min(n, c + span) - 1, bold(h.text), true);
            }
            c += span;
        }
    }
    // Page headers are skipped; group trailers and summaries are measured with their labels and in
    // bold, like headings.
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const LineKind kind = layout.lines.kind(i);
        if (kind == LineKind::PageHeader) continue;
        host::dataview::ReportLine line = layout.lines[i];
        if (kind == LineKind::GroupTrailer || kind == LineKind::Summary)
            line = host::dataview::labelledLine(line, layout);
        TextWidths& widths = kind == LineKind::Detail ? body : bold;
        const size_t cells = std::min(n, line.cells.size());
        for (size_t c = 0; c < cells; ++c) {
            const std::string& text = line.cells[c].shown();
            if (text.empty()) continue;
            const int width = widths(text);
            // A group line's text may run on over the empty cells after it.
            size_t last = c;
            // Detail lines and numeric cells never run on; a text in a group line claims the empty
            // cells after it as one span.
            if (kind != LineKind::Detail && !numeric_[c])
                while (last + 1 < cells && line.cells[last + 1].shown().empty()) ++last;
            if (last == c)
                needs_[c] = std::max(needs_[c], width);
            else
                needSpan(c, last, width, false);
        }
    }
    // Headings first: a group line's run then takes what they left.
    for (bool heading : {true, false})
        for (const auto& [at, span] : spans)
            if (span.heading == heading) spans_.push_back(span);
}

int PrintColumnNeeds::gapAt(double point) const {
    // Half again a bold character's average width.
    return QFontMetrics(printFont(point, true), device_).averageCharWidth() * 3 / 2;
}

int PrintColumnNeeds::scaled(int width, double point) const {
    // Example: a width of 200 measured at the reference size and asked for at half that size gives
    // ceil(200 × 0.5 × 1.02) = 102.
    return static_cast<int>(std::ceil(width * point / kReference * kSpare));
}

std::vector<int> PrintColumnNeeds::widthsAt(double point, size_t leadEnd, int gap) const {
    // No column is narrower than four bold zeros at this size, plus the gap.
    const int least =
        QFontMetrics(printFont(point, true), device_).horizontalAdvance(QStringLiteral("0000"));
    std::vector<int> widths;
    for (int need : needs_) widths.push_back(std::max(scaled(need, point), least) + gap);
    for (const Span& s : spans_) {
        size_t last = s.last;
        // A run of text that crosses leadEnd is cut at leadEnd - 1 when it starts in the lead, and
        // otherwise to its own first column.
        if (!s.heading && last >= leadEnd) last = s.first < leadEnd ? leadEnd - 1 : s.first;
        const int want = scaled(s.width, point) + gap;
        const int short_ = want - sum(widths, s.first, last);
        if (short_ <= 0) continue;
        if (!s.heading) {
            // A run's whole shortfall goes to its first column.
            widths[s.first] += short_;
            continue;
        }
        // A heading over several columns widens each of them alike.
        const int count = static_cast<int>(last - s.first + 1);
        // Example: a shortfall of 7 over 3 columns gives 3, 2, 2, with the remainder going to the
        // first columns.
        for (size_t c = s.first; c <= last; ++c)
            widths[c] += short_ / count + (static_cast<int>(c - s.first) < short_ % count);
    }
    return widths;
}

bool PrintColumnNeeds::fitsAtLargestType(int pageWidth) const {
    const std::vector<int> widths =
        widthsAt(kLargestPrintType, needs_.size(), gapAt(kLargestPrintType));
    // All columns side by side at the largest type and usual gap, with no lead.
    return std::accumulate(widths.begin(), widths.end(), 0) <= pageWidth;
}

PrintColumns PrintColumnNeeds::plan(int pageWidth) const {
    const size_t n = needs_.size();
    std::vector<size_t> all(n);
    std::iota(all.begin(), all.end(), size_t{0});
    PrintColumns out;
    // Tried from the largest type down in half-point steps with the usual gap (the small tolerance
    // keeps the smallest size in spite of floating-point drift); a single column is accepted even
    // when wider than the page, since it cannot be split.
    auto oneBand = [&](double point, int gap) {
        const std::vector<int> widths = widthsAt(point, n, gap);
        if (std::accumulate(widths.begin(), widths.end(), 0) > pageWidth && n > 1) return false;
        out.pointSize = point;
        out.gap = gap;
        out.bands.push_back(spread(all, widths, pageWidth));
        return true;
    };
    // The largest type that fits with the usual gaps.
    for (double point = kLargestPrintType; point >= kSmallestPrintType - 1e-9; point -= 0.5)
        if (oneBand(point, gapAt(point))) return out;
    // At the floor, narrower gaps, down to half the usual, before the
    // columns go into bands.
    const int usual = gapAt(kSmallestPrintType);
    const int narrowest = std::max(1, usual / 2);
    // Example: a usual gap of 12 gives a narrowest of 6 and a step of 1, so gaps 11 down to 6; a
    // usual gap of 20 gives 18, 16, 14, 12, 10.
    const int step = std::max(1, (usual - narrowest) / 4);
    for (int gap = usual - step; gap >= narrowest; gap -= step)
        if (oneBand(kSmallestPrintType, gap)) return out;
    // Bands: with the usual gaps unless the narrowest give fewer pages.
    Banded banded = bandedAt(usual, pageWidth);
    // The narrowest gaps win only with strictly fewer bands; a tie keeps the usual gaps.
    if (Banded narrow = bandedAt(narrowest, pageWidth); narrow.bands.size() < banded.bands.size())
        banded = std::move(narrow);
    out.pointSize = kSmallestPrintType;
    out.gap = banded.gap;
    for (std::vector<size_t>& columns : banded.bands)
        out.bands.push_back(spread(std::move(columns), banded.widths, pageWidth));
    return out;
}

PrintColumnNeeds::Banded PrintColumnNeeds::bandedAt(int gap, int pageWidth) const {
    Banded out;
    out.gap = gap;
    // The lead is found first, because widthsAt clips text runs to it.
    const size_t lead = leadColumns(kSmallestPrintType, pageWidth, gap);
    out.widths = widthsAt(kSmallestPrintType, lead, gap);
    out.bands = bands(out.widths, lead, pageWidth);
    balance(out.bands, out.widths, lead, pageWidth);
    return out;
}

size_t PrintColumnNeeds::leadColumns(double point, int pageWidth, int gap) const {
    // Only the unbroken text columns at the start can lead; the largest count of them that fits in
    // half the page is taken, or 0 when not even the first one fits.
    size_t texts = 0;
    while (texts < numeric_.size() && !numeric_[texts]) ++texts;
    for (size_t lead = texts; lead > 0; --lead)
        if (sum(widthsAt(point, lead, gap), 0, lead - 1) <= pageWidth / 2) return lead;
    return 0;
}

std::vector<bool> PrintColumnNeeds::tiedToNext() const {
    std::vector<bool> tied(needs_.size(), false);
    // Every column of a heading span except its last is tied to the one after it.
    for (const Span& s : spans_)
        if (s.heading)
            for (size_t c = s.first; c < s.last; ++c) tied[c] = true;
    return tied;
}

std::vector<std::vector<size_t>> PrintColumnNeeds::bands(const std::vector<int>& widths,
                                                         size_t lead, int pageWidth) const {
    const size_t n = widths.size();
    // Columns under one heading stay together on a page where they can.
    const std::vector<bool> tied = tiedToNext();
    std::vector<size_t> leading(lead);
    std::iota(leading.begin(), leading.end(), size_t{0});
    const int leadWidth = lead > 0 ? sum(widths, 0, lead - 1) : 0;
    std::vector<std::vector<size_t>> out;
    std::vector<size_t> band = leading;
    int used = leadWidth;
    auto close = [&] {
        out.push_back(band);
        band = leading;
        used = leadWidth;
    };
    auto add = [&](size_t c) {
        if (band.size() > lead && used + widths[c] > pageWidth) close();
        // A column too wide to stand beside the leading ones stands alone.
        if (band.size() == lead && leadWidth + widths[c] > pageWidth) {
            band.clear();
            used = 0;
        }
        band.push_back(c);
        used += widths[c];
    };
    for (size_t first = lead; first < n;) {
        // A group of tied columns goes onto the current band whole when it fits; otherwise it goes
        // column by column and may spread over several bands.
        size_t last = first;
        while (last + 1 < n && tied[last]) ++last;
        const int width = sum(widths, first, last);
        if (band.size() > lead && used + width > pageWidth) close();
        if (used + width <= pageWidth) {
            for (size_t c = first; c <= last; ++c) band.push_back(c);
            used += width;
        } else {
            for (size_t c = first; c <= last; ++c) add(c);
        }
        first = last + 1;
    }
    // The last band is kept when it has columns of its own; with no columns past the lead, a
    // single band of the lead alone is returned.
    if (band.size() > lead || out.empty()) close();
    return out;
}

void PrintColumnNeeds::balance(std::vector<std::vector<size_t>>& bands,
                               const std::vector<int>& widths, size_t lead, int pageWidth) const {
    auto beside = [&](const std::vector<size_t>& band) {
        size_t own = 0;
        for (size_t c : band) own += c >= lead;
        return own;
    };
    auto width = [&](const std::vector<size_t>& band) {
        int total = 0;
        for (size_t c : band) total += widths[c];
        return total;
    };
    for (size_t b = 1; b < bands.size(); ++b) {
        std::vector<size_t>& before = bands[b - 1];
        std::vector<size_t>& short_ = bands[b];
        // A band of a column too wide for the lead stands alone as it is.
        if (short_.empty() || (lead > 0 && short_.front() >= lead)) continue;
        // Columns move from the end of the band before to this band, just after the lead, while
        // this band has fewer than kFewestBandColumns of its own and the one before has more;
        // reaching a lead column, or overflowing the page, stops the moves.
        while (beside(short_) < kFewestBandColumns && beside(before) > kFewestBandColumns) {
            const size_t c = before.back();
            if (c < lead || width(short_) + widths[c] > pageWidth) break;
            before.pop_back();
            short_.insert(short_.begin() + static_cast<long>(lead), c);
        }
    }
}

PrintBand PrintColumnNeeds::spread(std::vector<size_t> columns, const std::vector<int>& widths,
                                   int pageWidth) const {
    PrintBand band;
    band.columns = std::move(columns);
    long total = 0;
    for (size_t c : band.columns) total += widths[c];
    int left = 0;
    // Example: widths 100 and 200 on a page of 600 become 200 and 400, while a band already as
    // wide as the page keeps its widths; integer division can leave a few units unused at the
    // right.
    for (size_t c : band.columns) {
        // The room left on the page goes to the columns in proportion.
        const int width = total > 0 && total < pageWidth
                              ? static_cast<int>(static_cast<long>(widths[c]) * pageWidth / total)
                              : widths[c];
        band.lefts.push_back(left);
        band.widths.push_back(width);
        left += width;
    }
    return band;
}

}  // namespace gui
