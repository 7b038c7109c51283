#pragma once
// The columns of a printed report on the page, as report writers set them:
// every text whole on its line - a code, a name, a date, a figure, a
// heading, a subtotal's label (总店 小计：) - each column as wide as its
// widest text with a gap beside it. A group or total line's text in a text
// column may run on over the empty cells after it; a heading over several
// columns stands over their widths together. A table wider than the page is
// set in smaller type, down to a floor that stays readable (7 pt), then
// with narrower gaps between its columns (down to half the usual); past
// that its columns continue on following pages (bands), each band
// repeating the leading text columns, which say what a line is about (the
// warehouse, the item's code and name, the date). No band holds fewer than
// three columns beside those where the narrower gaps, or columns taken over
// from the band before, give it more: a page is never printed for a column
// or two. A band narrower than the page is spread over its width.

#include <cstddef>
#include <vector>

class QPaintDevice;

namespace host::dataview {
struct ReportLayout;
}

namespace gui {

inline constexpr double kLargestPrintType = 9;
// The smallest type a report is printed in: smaller does not read well.
inline constexpr double kSmallestPrintType = 7;
// The fewest columns a band of several shows beside the leading ones, where
// the page can give it that many.
inline constexpr size_t kFewestBandColumns = 3;

// The columns printed side by side on a page.
struct PrintBand {
    std::vector<size_t> columns;  // layout columns, left to right
    std::vector<int> lefts;       // from the page's left edge
    std::vector<int> widths;      // each with its gap, half on each side
};

struct PrintColumns {
    double pointSize = kLargestPrintType;
    int gap = 0;  // the room a column keeps beside its text, half on each side
    std::vector<PrintBand> bands;
};

// What each column of a report needs, measured once over its headings and
// its lines as they are printed (labelled: 总店 小计：, 合计：).
class PrintColumnNeeds {
  public:
    // Measured in the type of `device` (a printer: its resolution).
    PrintColumnNeeds(const host::dataview::ReportLayout& layout, const QPaintDevice* device);

    // The widest type, down to the floor, whose columns fit `pageWidth` in
    // one band, and its columns; at the floor, the bands they need.
    [[nodiscard]] PrintColumns plan(int pageWidth) const;
    // Whether every column fits `pageWidth` in one band in the largest type.
    [[nodiscard]] bool fitsAtLargestType(int pageWidth) const;

  private:
    // A text that stands over columns first..last together: a heading over
    // several columns, or a group line's text running on over empty cells.
    struct Span {
        size_t first = 0, last = 0;
        int width = 0;  // at the reference type
        bool heading = false;
    };

    [[nodiscard]] int gapAt(double point) const;
    [[nodiscard]] int scaled(int width, double point) const;
    // The width of each column at `point` with `gap` beside each; a span's
    // text running on over columns past `leadEnd` counts on its own column
    // alone (the columns after the lead change from band to band).
    [[nodiscard]] std::vector<int> widthsAt(double point, size_t leadEnd, int gap) const;
    // The columns of each band, the leading `lead` ones in every band.
    [[nodiscard]] std::vector<std::vector<size_t>> bands(const std::vector<int>& widths,
                                                         size_t lead, int pageWidth) const;
    // Takes columns of the band before over into a band with fewer than
    // kFewestBandColumns beside the lead, while that band keeps as many.
    void balance(std::vector<std::vector<size_t>>& bands, const std::vector<int>& widths,
                 size_t lead, int pageWidth) const;
    // The bands at the floor with `gap`: the columns, their widths.
    struct Banded {
        int gap = 0;
        std::vector<int> widths;
        std::vector<std::vector<size_t>> bands;
    };
    [[nodiscard]] Banded bandedAt(int gap, int pageWidth) const;
    [[nodiscard]] size_t leadColumns(double point, int pageWidth, int gap) const;
    // Whether columns c and c + 1 stand under one heading.
    [[nodiscard]] std::vector<bool> tiedToNext() const;
    [[nodiscard]] PrintBand spread(std::vector<size_t> columns, const std::vector<int>& widths,
                                   int pageWidth) const;

    const QPaintDevice* device_;
    std::vector<int> needs_;  // per column, at the reference type, without its gap
    std::vector<bool> numeric_;
    std::vector<Span> spans_;
};

}  // namespace gui
