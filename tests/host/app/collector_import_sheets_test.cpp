// The import command of a sheet: toolbar button 9 (and the frame's "导入")
// asks for a collector file and hands its lines to a count sheet and to a
// purchase receipt; a cancelled dialog or a bad file changes nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/app/collector_import.h"
#include "host/app/sheet_window.h"
#include "tests/documents/line_fixture.h"
#include "tests/stockcheck/check_fixture.h"

namespace host::app {
namespace {

using host::ui::ScriptedUi;

// A collector file in the test's temporary folder, removed afterwards.
class CollectorFile {
  public:
    explicit CollectorFile(const std::string& bytes) {
        // The process id and a shared counter make each file name unique, both across test
        // processes and for several files within one test.
        static std::atomic<int> counter{0};
        path_ = (std::filesystem::path(::testing::TempDir()) /
                 ("collector_sheet_" + std::to_string(::getpid()) + "_" +
                  std::to_string(counter++) + ".txt"))
                    .string();
        // Written in binary so the separators and line ends reach the import exactly as given.
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~CollectorFile() { std::filesystem::remove(path_); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The lines of a sheet as "item=qty,item=qty" (null codes as "").
std::string linesOf(const dataview::ResultGrid& g, const char* qtyColumn) {
    std::string out;
    for (long r = 1; r <= g.rowCount(); ++r) {
        const Value qty = g.getItem(r, qtyColumn);
        out += (r > 1 ? "," : "") + g.getItemString(r, "item_no") + "=" +
               (qty.isNull() ? "null" : qty.toDecimal()->normalized().toString());
    }
    return out;
}

// The import buffer as "item=qty,...".
std::string bufferOf(pub_w_sheetno_input& w) {
    // dw_4 holds the lines the import read from the file; "none" means no buffer grid was
    // attached, as after a cancel or a rejected file.
    return w.dw_4.hasGrid() ? linesOf(w.dw_4.grid(), "qty") : "none";
}

// --- count sheet -------------------------------------------------------------

class CountSheetImportTest : public stockcheck::testing::CheckTest {
  protected:
    stockcheck::ic_w_check_form& openWithLine() {
        auto& f = open("/PD");
        EXPECT_TRUE(f.isOpen());
        // One line of I001 at 3 lets a repeated code be folded into an existing line. Clearing the
        // UI records afterwards leaves only the import's dialogs to check.
        const long r = lines().insertRow(0);
        lines().setItem(r, "item_no", Value(std::string("I001")));
        lines().setItem(r, "real_qty", Value(Decimal(3)));
        f.dw_2.setRow(r);
        ui_.clearRecords();
        return f;
    }
};

TEST_F(CountSheetImportTest, ButtonNineImportsTheFileAndFoldsRepeatsIntoEarlierLines) {
    auto& f = openWithLine();
    // A heading line and a blank line are skipped, and tab, comma and semicolon all separate code
    // from quantity. I001 becomes 3 + 4 = 7 and I002 becomes 2 + 1 = 3, while the buffer keeps the
    // three file lines in file order.
    CollectorFile file("商品编码\t数量\nI002\t2\n\nI001,4\nI002;1\n");
    // With default answers off, any dialog not queued here fails the test, and unusedAnswers shows
    // that every queued answer was used.
    ui_.allowDefaultAnswers(false);
    ui_.answerFileName(file.path());
    ui_.answerMessageBox(1);  // the repeated code I001: add up
    ui_.answerMessageBox(1, "盘点单导入明细数据时，如果已有相同商品存在则数量自动累加");
    EXPECT_TRUE(f.uo_1.click(SheetToolbar::kImport));
    EXPECT_EQ(linesOf(lines(), "real_qty"), "I001=7,I002=3");
    EXPECT_EQ(bufferOf(f), "I002=2,I001=4,I002=1");
    ASSERT_EQ(ui_.fileDialogs().size(), 1u);
    EXPECT_TRUE(ui_.fileDialogs()[0].open);
    EXPECT_EQ(ui_.fileDialogs()[0].title, kCollectorImportTitle);
    EXPECT_TRUE(ui_.unusedAnswers().empty());
    // Nothing is left handed over, and a short file shows no progress.
    EXPECT_EQ(f.is_import_itemno, "");
    EXPECT_EQ(f.il_check_qty, Decimal());
    EXPECT_TRUE(ui_.progress().empty());
    EXPECT_TRUE(f.uo_1.isEnabled(SheetToolbar::kSave));
}

TEST_F(CountSheetImportTest, CancelOrABadFileChangesNothing) {
    auto& f = openWithLine();
    ui_.allowDefaultAnswers(false);
    ui_.answerFileName(std::nullopt);
    EXPECT_TRUE(f.uo_1.click(SheetToolbar::kImport));
    EXPECT_EQ(linesOf(lines(), "real_qty"), "I001=3");
    EXPECT_TRUE(ui_.messageBoxes().empty());
    EXPECT_EQ(bufferOf(f), "none");

    // The second line's quantity is not a number, so the whole file is refused:
    // wf_import_collector returns -1, no line is added, the buffer stays empty, and the existing
    // row keeps its NewModified status.
    CollectorFile bad("I002,2\nI001,4x\n");
    ui_.answerFileName(bad.path());
    ui_.answerMessageBox(1, "导入文件第2行的数量[4x]不正确，没有导入任何数据！");
    EXPECT_EQ(wf_import_collector(f), -1);
    EXPECT_EQ(linesOf(lines(), "real_qty"), "I001=3");
    EXPECT_EQ(bufferOf(f), "none");
    EXPECT_EQ(lines().getRowStatus(1, dataview::Buffer::Primary), dataview::RowStatus::NewModified);
    EXPECT_TRUE(ui_.unusedAnswers().empty());
}

TEST_F(CountSheetImportTest, CodeRaisingTheWindowEventHandsOverOneLineWithoutAFileDialog) {
    auto& f = openWithLine();
    ui_.allowDefaultAnswers(false);  // a file dialog would throw
    // Setting the code and quantity by hand and raising ue_update_detail adds that one line
    // directly, with no file dialog.
    f.is_import_itemno = "I002";
    f.il_check_qty = Decimal(5);
    EXPECT_TRUE(f.raiseEvent("ue_update_detail"));
    EXPECT_EQ(linesOf(lines(), "real_qty"), "I001=3,I002=5");
    EXPECT_TRUE(ui_.fileDialogs().empty());
}

// --- purchase receipt --------------------------------------------------------

class ReceiptImportTest : public documents::testing::LineTest {};

TEST_F(ReceiptImportTest, TheFramesImportCommandFillsReceiptLinesOneByOne) {
    auto& f = openNew("PI");
    // Receipt lines are never merged, and the barcode resolves to P001. Worked amounts: 24 × 2.5 =
    // 60, 2 × 2 = 4 and 1 × 2.5 = 2.5, which total 66.5.
    CollectorFile file("P012\t24\n6900000000017,2\nP012 1\n");
    ui_.allowDefaultAnswers(false);
    ui_.answerFileName(file.path());
    EXPECT_TRUE(f.raiseEvent("ue_import"));
    EXPECT_EQ(linesOf(lines(), "in_qty"), "P012=24,P001=2,P012=1");  // never merged
    EXPECT_EQ(cell(1, "orgi_price"), "2.5000");
    EXPECT_EQ(cell(1, "sub_amount"), "60.0000");
    EXPECT_EQ(cell(1, "other2"), "2.00");  // 24 cans are 2 packs of 12
    EXPECT_EQ(cell(2, "sub_amount"), "4.0000");
    EXPECT_EQ(f.id_sheet_amount.normalized().toString(), "66.5");
    EXPECT_TRUE(ui_.unusedAnswers().empty());
}

TEST_F(ReceiptImportTest, AnUnknownCodeLeavesItsRowForTheNextAndALongFileShowsProgress) {
    auto& f = openNew("PI");
    std::string bytes = "NOPE,1\n";
    // kCollectorProgressFrom + 10 lines puts the file past the progress threshold. The return
    // value counts every file line, including NOPE's.
    const long count = kCollectorProgressFrom + 10;
    for (long i = 1; i < count; ++i) bytes += "P001\t1\n";
    CollectorFile file(bytes);
    ui_.allowDefaultAnswers(false);
    ui_.answerFileName(file.path());
    ui_.answerMessageBox(1);  // the host's lookup reports NOPE
    EXPECT_EQ(wf_import_collector(f), count);
    // The row opened for NOPE is reused by the next code, so the sheet has count - 1 rows at 2
    // each.
    ASSERT_EQ(lines().rowCount(), count - 1);  // NOPE's row went to the next code
    EXPECT_EQ(cell(1, "item_no"), "P001");
    EXPECT_EQ(f.id_sheet_amount.normalized().toString(), std::to_string((count - 1) * 2));
    const auto& progress = ui_.progress();
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front().kind, ScriptedUi::ProgressRecord::Init);
    EXPECT_EQ(progress.back().kind, ScriptedUi::ProgressRecord::Stop);
    EXPECT_EQ(progress[progress.size() - 2].value, 100);  // the last step: all done
}

TEST_F(ReceiptImportTest, AFileWithoutLinesSaysSoAndAddsNothing) {
    auto& f = openNew("PI");
    CollectorFile file("商品编码,数量\n\n");
    ui_.allowDefaultAnswers(false);
    ui_.answerFileName(file.path());
    // A file with only a heading and a blank line returns 0 after the message, and adds no rows.
    ui_.answerMessageBox(1, "中没有数据");
    EXPECT_EQ(wf_import_collector(f), 0);
    EXPECT_EQ(lines().rowCount(), 0);
}

}  // namespace
}  // namespace host::app
