// Every report the report screen offers, retrieved over the demo database
// and printed as its print preview prints it, read back off the page: the
// texts the painter hands to the paint engine (not those of the model) are
// each cell's text as the screen shows it, whole - every code, name, date,
// figure, subtotal label and heading, the title and the arguments under it -
// each inside its column and inside the page, and no text in type smaller
// than the floor of 7 points. A report too wide for the page continues its
// columns on following pages, each repeating the columns that say what a
// line is about, none of them for fewer than three columns beside those;
// the last page is never the totals alone.

#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/register_windows.h"
#include "gui/main_frame.h"
#include "gui/report_model.h"
#include "gui/report_print.h"
#include "gui/report_screen.h"
#include "gui/session.h"
#include "host/dataview/definition.h"
#include "host/dataview/registry.h"
#include "host/ui/scripted_ui.h"
#include "host/ui/window_registry.h"
#include "tests/gui/demo_session.h"
#include "tests/gui/gui_test_env.h"
#include "tests/gui/recording_printer.h"

namespace {

namespace fs = std::filesystem;
using gui::testing::PaintedText;
using host::dataview::LineKind;
using host::dataview::ReportLine;

constexpr const char* kFrom = "2025-12-01";
constexpr const char* kTo = "2026-01-31";
constexpr double kTypeFloor = 7;
const QString kCut = QString(QChar(0x2026));

// A cell as the print run said it painted it: where, and which.
struct PaintedCell {
    int page = 0;
    size_t column = 0;
    QRect box;
};

// What one print run painted, as the observer followed it.
struct Followed {
    // Heading cells by page: row, column, box.
    std::map<int, std::vector<std::pair<size_t, PaintedCell>>> headings;
    // The columns under the last heading row, by page.
    std::map<int, std::set<size_t>> bandColumns;
    // Each line painted (once per band): its page, its index among the
    // print's lines, the line, and its cells.
    struct Line {
        int page = 0;
        size_t index = 0;
        ReportLine line;
        std::vector<PaintedCell> cells;
    };
    std::vector<Line> lines;
};

class EveryReportPrint : public ::testing::Test {
  protected:
    void SetUp() override {
        gui::testing::application();
        dir_ = gui::testing::freshProcessFolder("jxc_every_print");
        app::registerWindows(registry_);
        schema::DemoOptions demo;
        demo.items = 40;
        demo.warehouses = 3;
        demo.days = 62;  // December 2025 and January 2026
        demo.operatorPassword = "print";
        ASSERT_TRUE(
            gui::testing::openDemoSession(dir_ / "demo.db", ui_, registry_, demo, session_));
        frame_ = std::make_unique<gui::MainFrame>(session_->frame(), std::vector<gui::MenuEntry>{});
    }
    void TearDown() override {
        frame_.reset();
        session_.reset();
        fs::remove_all(dir_);
    }

    // The report opened on the screen over the demo's two months (or the
    // period given), texts taking every value.
    gui::ReportScreen* open(const std::string& name, const char* from = kFrom,
                            const char* to = kTo) {
        auto def = session_->views().find(name);
        EXPECT_TRUE(def);
        std::string shape = name;
        int dates = 0;
        for (const auto& a : def ? def->arguments : std::vector<host::dataview::Argument>{}) {
            const bool date = a.type == host::dataview::ArgumentType::Date ||
                              a.type == host::dataview::ArgumentType::DateTime;
            shape += "/" + std::string(date ? (dates++ == 0 ? from : to) : "");
        }
        auto opened = gui::openReportScreen(*frame_, *session_, shape);
        EXPECT_TRUE(opened) << opened.message();
        return opened ? *opened : nullptr;
    }
    static void close(gui::ReportScreen* screen) {
        screen->parentWidget()->close();
        QApplication::processEvents();
    }

    fs::path dir_;
    host::ui::WindowRegistry registry_;
    host::ui::ScriptedUi ui_;
    std::unique_ptr<gui::Session> session_;
    std::unique_ptr<gui::MainFrame> frame_;
};

// The painted texts of `page` whose baseline is inside `box`'s height and
// whose extent meets its width.
std::vector<PaintedText> textsIn(const std::vector<PaintedText>& texts, int page,
                                 const QRect& box) {
    std::vector<PaintedText> out;
    for (const PaintedText& t : texts)
        if (t.page == page && t.baseline > box.top() && t.baseline <= box.bottom() + 1 &&
            t.right > box.left() && t.left < box.right() + 1)
            out.push_back(t);
    return out;
}

enum class Aligned { Left, Right, Centre };

// The one text painted in `box` is `want`, whole and inside the box, where
// its alignment puts it (a figure at the right of its column).
void expectPainted(const std::vector<PaintedText>& texts, const PaintedCell& cell,
                   const QString& want, const std::string& what, Aligned aligned) {
    const std::vector<PaintedText> in = textsIn(texts, cell.page, cell.box);
    if (in.size() != 1) {
        ADD_FAILURE() << what << ": " << in.size() << " texts painted where " << want.toStdString()
                      << " stands (page " << cell.page << ")";
        return;
    }
    EXPECT_EQ(in.front().text.toStdString(), want.toStdString()) << what;
    EXPECT_GE(in.front().left, cell.box.left() - 1) << what << " starts left of its column";
    EXPECT_LE(in.front().right, cell.box.right() + 2) << what << " runs out of its column";
    const double at = aligned == Aligned::Left ? in.front().left - cell.box.left()
                      : aligned == Aligned::Right
                          ? cell.box.right() + 1 - in.front().right
                          : (in.front().left + in.front().right) / 2 -
                                (cell.box.left() + cell.box.right() + 1) / 2.0;
    EXPECT_LE(std::abs(at), 2) << what << " is not aligned in its column";
}

Aligned alignedIn(const host::dataview::ReportLayout& layout, size_t column) {
    return layout.columns[column].numeric ? Aligned::Right : Aligned::Left;
}

// Prints the report the screen shows on a recording printer set up as the
// screen sets up its printer (its page then `turned` to the other
// orientation, as the operator may turn it in the preview), and reads every
// text back off the pages.
void expectPrintedAsShown(const gui::ReportScreen& screen, bool turned = false) {
    const gui::ReportModel& model = screen.model();
    const auto& layout = model.report();
    Followed seen;
    std::vector<PaintedCell> pending;
    gui::PrintObserver observer;
    observer.cell = [&](int page, size_t column, const QRect& box, int, const QString&,
                        const QRect&) {
        pending.push_back({page, column, box});
    };
    observer.heading = [&](int page, size_t row, size_t column, const QRect& box) {
        pending.pop_back();  // told as a cell too
        seen.headings[page].emplace_back(row, PaintedCell{page, column, box});
        if (row + 1 == layout.headings.size()) seen.bandColumns[page].insert(column);
    };
    observer.line = [&](size_t index, int page, const QRect&, const ReportLine& line) {
        seen.lines.push_back({page, index, line, std::move(pending)});
        pending.clear();
    };
    gui::testing::RecordingPrinter printer;
    screen.preparePrinter(printer);
    if (turned)
        printer.setPageOrientation(printer.pageLayout().orientation() == QPageLayout::Portrait
                                       ? QPageLayout::Landscape
                                       : QPageLayout::Portrait);
    const gui::ReportPrint done = screen.printOn(printer, observer);
    ASSERT_GT(done.pages, 0);
    const std::vector<PaintedText> texts = printer.texts();
    const double pageWidth = printer.pageLayout().paintRectPixels(printer.resolution()).width();

    // Readable, whole, inside the page.
    for (const PaintedText& t : texts) {
        EXPECT_GE(t.pointSize, kTypeFloor) << t.text.toStdString();
        EXPECT_FALSE(t.text.contains(kCut)) << t.text.toStdString() << " is cut short";
        EXPECT_GE(t.left, -0.5) << t.text.toStdString();
        EXPECT_LE(t.right, pageWidth + 0.5) << t.text.toStdString();
    }
    // The title and the arguments on every page.
    const QString subtitle = QString::fromStdString(screen.argumentLine());
    std::map<int, int> titles, subtitles;
    for (const PaintedText& t : texts) {
        // The title in its own large type (a column may be headed alike).
        titles[t.page] += t.text == QString::fromStdString(layout.title) && t.pointSize > 9;
        subtitles[t.page] += t.text == subtitle;
    }
    for (int p = 1; p <= done.pages; ++p) {
        EXPECT_EQ(titles[p], 1) << "page " << p;
        if (!subtitle.isEmpty()) {
            EXPECT_EQ(subtitles[p], 1) << "page " << p;
        }
    }

    // Every heading whole over its columns on each page.
    for (const auto& [page, cells] : seen.headings)
        for (const auto& [row, cell] : cells) {
            size_t at = 0;
            QString want;
            for (const auto& h : layout.headings[row]) {
                if (cell.column >= at && cell.column < at + static_cast<size_t>(h.span))
                    want = QString::fromStdString(h.text);
                at += static_cast<size_t>(h.span);
            }
            if (!want.isEmpty())
                expectPainted(texts, cell, want, "heading " + want.toStdString(), Aligned::Centre);
        }
    // Each page shows every heading of the columns it prints.
    for (int p = 1; p <= done.pages; ++p) {
        ASSERT_FALSE(seen.bandColumns[p].empty()) << "page " << p << " has no headings";
        size_t labelled = 0;
        for (const auto& [row, cell] : seen.headings[p])
            labelled +=
                row + 1 == layout.headings.size() && !layout.columns[cell.column].label.empty();
        size_t want = 0;
        for (size_t c : seen.bandColumns[p]) want += !layout.columns[c].label.empty();
        EXPECT_EQ(labelled, want) << "page " << p;
    }

    // Every line's cells as the screen shows them: the print's lines
    // (each once per band) in the order of the screen's.
    std::map<size_t, size_t> screenLine;  // print line index -> screen line
    size_t next = 0;
    const int headingRows = model.headingRows();
    for (const Followed::Line& l : seen.lines) {
        if (l.line.kind == LineKind::PageHeader) continue;
        if (l.line.kind == LineKind::PageFooter) {
            for (const PaintedCell& cell : l.cells)
                expectPainted(texts, cell,
                              QString::fromStdString(l.line.cells[cell.column].shown()), "page sum",
                              alignedIn(layout, cell.column));
            continue;
        }
        auto [at, added] = screenLine.emplace(l.index, next);
        if (added) ++next;
        const size_t row = at->second;
        ASSERT_LT(row, layout.lines.size()) << "more lines printed than shown";
        ASSERT_EQ(layout.lines.kind(row), l.line.kind) << "line " << row;
        std::map<size_t, const PaintedCell*> byColumn;
        for (const PaintedCell& cell : l.cells) byColumn[cell.column] = &cell;
        for (size_t c : seen.bandColumns[l.page]) {
            const QString shown =
                model
                    .data(model.index(headingRows + static_cast<int>(row), static_cast<int>(c)),
                          Qt::DisplayRole)
                    .toString();
            const std::string what = "line " + std::to_string(row) + " column " +
                                     layout.columns[c].label + " (" + shown.toStdString() + ")";
            auto found = byColumn.find(c);
            if (shown.isEmpty()) {
                // A repeat the screen leaves out may be printed at the
                // top of a page; nothing else stands in an empty cell.
                if (found != byColumn.end())
                    expectPainted(texts, *found->second,
                                  QString::fromStdString(l.line.cells[c].text), what,
                                  alignedIn(layout, c));
                continue;
            }
            if (found == byColumn.end()) {
                ADD_FAILURE() << what << " is not printed on page " << l.page;
                continue;
            }
            expectPainted(texts, *found->second, shown, what, alignedIn(layout, c));
        }
    }
    EXPECT_EQ(next, layout.lines.size()) << "lines shown but not printed";

    // No page for a column or two: each band holds three columns or more
    // beside the ones every band repeats (where the report has so many).
    std::set<size_t> everywhere;
    std::set<std::set<size_t>> bands;
    for (const auto& [page, columns] : seen.bandColumns) {
        if (bands.empty()) everywhere = columns;
        std::set<size_t> both;
        for (size_t c : columns)
            if (everywhere.count(c)) both.insert(c);
        everywhere = both;
        bands.insert(columns);
    }
    if (bands.size() > 1) {
        for (const std::set<size_t>& band : bands)
            EXPECT_GE(band.size() - everywhere.size(), 3u)
                << "a page of " << band.size() - everywhere.size() << " columns beside "
                << everywhere.size() << " repeated ones";
    }
    // The last page is never the totals alone.
    if (layout.detailCount() > 0) {
        bool lineOnLast = false;
        for (const Followed::Line& l : seen.lines)
            lineOnLast =
                lineOnLast || (l.page == done.pages && (l.line.kind == LineKind::Detail ||
                                                        l.line.kind == LineKind::GroupHeader));
        EXPECT_TRUE(lineOnLast) << "the last page (" << done.pages << ") holds only totals";
    }
    for (size_t c = 0; c < layout.columns.size(); ++c) {
        bool headed = false;
        for (const auto& [page, columns] : seen.bandColumns) headed = headed || columns.count(c);
        EXPECT_TRUE(headed) << "column " << layout.columns[c].label << " is never printed";
    }
}

TEST_F(EveryReportPrint, EveryCellIsPaintedWholeInReadableType) {
    const auto choices = gui::reportChoices(*session_);
    ASSERT_GE(choices.size(), 40u);
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.name + " " + choice.title);
        gui::ReportScreen* screen = open(choice.name);
        ASSERT_NE(screen, nullptr);
        EXPECT_GT(screen->model().report().detailCount(), 0) << "no lines over the demo";
        expectPrintedAsShown(*screen);
        expectPrintedAsShown(*screen, true);
        close(screen);
    }
}

// The texts of the totals line (the model's last), in its columns of
// figures; none without a totals line.
std::vector<QString> lastLine(const gui::ReportModel& model) {
    std::vector<QString> out;
    const auto& layout = model.report();
    if (layout.lines.empty() || layout.lines.kind(layout.lines.size() - 1) != LineKind::Summary)
        return out;
    for (int c = 0; c < model.columnCount(); ++c)
        if (layout.columns[static_cast<size_t>(c)].numeric)
            out.push_back(
                model.data(model.index(model.rowCount() - 1, c), Qt::DisplayRole).toString());
    return out;
}

// The places of each figure among `texts` ("1,234.50" 2, "16" 0); -1 for
// a text that is no figure or none.
std::vector<int> placesOf(const std::vector<QString>& texts) {
    static const QRegularExpression figure(QStringLiteral("^-?[0-9,]+(\\.([0-9]+))?%?$"));
    std::vector<int> out;
    for (const QString& t : texts) {
        const QRegularExpressionMatch m = figure.match(t);
        out.push_back(m.hasMatch() ? static_cast<int>(m.captured(2).size()) : -1);
    }
    return out;
}

// A report over a period without movements: its totals line stands under
// the columns of figures, at their right as with lines, on the screen and
// on the page.
TEST_F(EveryReportPrint, AReportWithoutLinesPrintsItsTotalsUnderTheirFigures) {
    size_t empty = 0;
    for (const auto& choice : gui::reportChoices(*session_)) {
        SCOPED_TRACE(choice.name + " " + choice.title);
        gui::ReportScreen* screen = open(choice.name);
        ASSERT_NE(screen, nullptr);
        std::vector<bool> figures;
        for (const auto& column : screen->model().report().columns)
            figures.push_back(column.numeric);
        const std::vector<QString> totalsWith = lastLine(screen->model());
        close(screen);
        screen = open(choice.name, "2020-01-01", "2020-01-31");
        ASSERT_NE(screen, nullptr);
        if (screen->model().report().detailCount() == 0) {
            ++empty;
            std::vector<bool> without;
            for (const auto& column : screen->model().report().columns)
                without.push_back(column.numeric);
            const std::vector<QString> totalsWithout = lastLine(screen->model());
            // (A cross table without lines has no columns of its own.)
            if (without.size() == figures.size()) {
                EXPECT_EQ(without, figures);
            }
            // A total of nothing shows the places of the totals with lines
            // (0.00 under amounts, not 0).
            if (totalsWithout.size() == totalsWith.size() && without == figures) {
                EXPECT_EQ(placesOf(totalsWithout), placesOf(totalsWith));
            }
            expectPrintedAsShown(*screen);
        }
        close(screen);
    }
    EXPECT_GE(empty, 30u);
}

// 供应商进销汇总报表: each supplier's subtotal says whose it is on the
// page as in the export, its code and 小计 whole ("10000020 小计："), and
// the supplier's name beside it.
TEST_F(EveryReportPrint, TheSupplierSubtotalKeepsItsLabel) {
    gui::ReportScreen* screen = open("ic_d_report_sup_jxc_master");
    ASSERT_NE(screen, nullptr);
    const gui::ReportModel& model = screen->model();
    std::vector<std::pair<QString, QString>> subtotals;  // label, name
    for (size_t i = 0; i < model.report().lines.size(); ++i)
        if (model.report().lines.kind(i) == LineKind::GroupTrailer) {
            const int row = model.headingRows() + static_cast<int>(i);
            subtotals.emplace_back(model.data(model.index(row, 0), Qt::DisplayRole).toString(),
                                   model.data(model.index(row, 1), Qt::DisplayRole).toString());
        }
    ASSERT_GE(subtotals.size(), 2u);
    gui::testing::RecordingPrinter printer;
    screen->preparePrinter(printer);
    ASSERT_GT(screen->printOn(printer).pages, 0);
    const std::vector<PaintedText> texts = printer.texts();
    static const QRegularExpression label(QStringLiteral("^[0-9]+ 小计：$"));
    for (const auto& [code, name] : subtotals) {
        EXPECT_TRUE(label.match(code).hasMatch()) << code.toStdString();
        EXPECT_FALSE(name.isEmpty());
        // On the page: the label, and the name just right of it on its line.
        auto at = std::find_if(texts.begin(), texts.end(),
                               [&](const PaintedText& t) { return t.text == code; });
        ASSERT_NE(at, texts.end()) << code.toStdString() << " is not printed whole";
        const bool named = std::any_of(texts.begin(), texts.end(), [&](const PaintedText& t) {
            return t.page == at->page && std::abs(t.baseline - at->baseline) < 1 &&
                   t.left > at->right && t.text == name;
        });
        EXPECT_TRUE(named) << name.toStdString() << " is not printed beside " << code.toStdString();
    }
}

}  // namespace
