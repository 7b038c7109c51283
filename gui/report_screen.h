#pragma once
// ReportScreen: the host's report screen. The operator chooses a report
// definition by title and name (every definition of style report and the
// ic_d_report_* ones), enters its retrieval arguments (dates with a calendar
// pop-up, texts as line edits), and sees the result laid out with its groups
// and totals; it prints with a preview and exports to CSV (UTF-8 or GBK) and
// to an .xlsx workbook.

#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/command_screen.h"
#include "gui/report_print.h"
#include "host/dataview/report_query.h"
#include "host/value/status.h"

class QComboBox;
class QCheckBox;
class QFormLayout;
class QLabel;
class QTableView;

namespace host::dataview {
class ResultGrid;
struct Definition;
}  // namespace host::dataview

namespace gui {

class MainFrame;
class ReportModel;
class Session;

using host::dataview::ReportChoice;
// The report definitions found in the session's views, by name.
std::vector<ReportChoice> reportChoices(const Session& session);

// The frame's 打印 command (ue_print) opens the print preview of the
// report shown, 刷新 (ue_retrieve) retrieves it again; the buttons are named
// retrieve, preview, print, export_csv and export_xlsx, the check box of CSV
// in GBK gbk.
class ReportScreen : public QWidget, public CommandScreen {
  public:
    explicit ReportScreen(Session& session, QWidget* parent = nullptr);
    ~ReportScreen() override;

    // Chooses the report; false when it is not one of the choices.
    bool selectReport(const std::string& name);
    // Argument texts in the definition's order (dates "yyyy-mm-dd"); a
    // failure naming the argument when a date is none.
    [[nodiscard]] host::Status setArguments(const std::vector<std::string>& texts);
    // Retrieves and shows the report; the failure when it cannot.
    [[nodiscard]] host::Status retrieve();

    [[nodiscard]] bool takesCommand(std::string_view event) const override;
    bool runCommand(std::string_view event) override;

    // The arguments the report shown was retrieved with (before a retrieve,
    // those in the fields), for the print's heading and the exports' first
    // line: "起始日期：2026-03-01　截止日期：2026-03-31" (an empty text: 全部);
    // a report without arguments, the stock as it stands, says when its
    // figures were read: "截至时间：2026-03-31 14:30".
    [[nodiscard]] std::string argumentLine() const;
    // The name of what is shown, for its files and its print job: the title
    // and the period retrieved, "库存台账_2026-03-01至2026-03-31" (a report
    // without arguments: the moment its figures were read,
    // "库存资金报表_2026-03-31_1430").
    [[nodiscard]] std::string documentName() const;
    // The file name an export is offered under: the document's name,
    // "库存台账_2026-03-01至2026-03-31.xlsx".
    [[nodiscard]] std::string exportName(bool workbook) const;
    // Exports the report shown to `path`: a workbook, else CSV (in GBK when
    // the box gbk is ticked), its first line the title and the arguments.
    // The text the operator reads: where the file went, or the failure
    // ("导出失败：...", kNothingToExport for a report without rows, which
    // writes no file); the status line shows it too.
    host::Result<std::string> exportTo(const std::string& path, bool workbook);

    // Sets `printer` up for the report shown, as its print preview and its
    // print do: the page turned as its columns need, the job (and a print
    // to file) named after the document.
    void preparePrinter(QPrinter& printer) const;
    // Prints the report shown on `printer` as its print preview and its
    // print do: the title, the arguments under it, the lines.
    ReportPrint printOn(QPrinter& printer, const PrintObserver& observer = {}) const;

    [[nodiscard]] const ReportModel& model() const { return *model_; }
    [[nodiscard]] QTableView* view() const { return view_; }

  private:
    void buildArguments();
    // The texts of the argument fields, in the definition's order.
    [[nodiscard]] std::vector<std::string> argumentTexts() const;
    [[nodiscard]] std::shared_ptr<const host::dataview::Definition> definition() const;
    // The session's clock.
    [[nodiscard]] host::Date today() const;
    [[nodiscard]] host::DateTime now() const;
    void showLayout();
    // The file dialog of the export, then the export and its message.
    void exportFile(bool workbook);

    Session& session_;
    std::vector<ReportChoice> choices_;
    QComboBox* reports_;
    QFormLayout* arguments_;
    std::vector<QWidget*> argumentEdits_;
    QCheckBox* gbk_;
    QTableView* view_;
    QLabel* status_;
    ReportModel* model_;
    std::unique_ptr<host::dataview::ResultGrid> grid_;
    std::vector<std::string> retrieved_;  // the argument texts of the report shown
    host::DateTime taken_;                // when its figures were read
};

// What an export of a report without rows says (and writes no file).
inline constexpr const char* kNothingToExport = "没有可导出的数据！";

// The file types of the report's exports (the runtime's form: description,
// patterns).
inline constexpr const char* kReportCsvFilter = "CSV 文件 (*.csv),*.csv";
inline constexpr const char* kReportXlsxFilter = "Excel 工作簿 (*.xlsx),*.xlsx";

// The name the operator's rights (sa_t_oper_grant.win_name) give the report
// screen, checked like the windows' own class names.
inline constexpr const char* kReportScreenClass = "pub_w_report";

// Opens the report screen in the frame; `shape` is "" or "NAME" or
// "NAME/arg1/arg2...", which retrieves at once. A failure when the operator
// has no right to it, the report is unknown or its arguments or its
// retrieve fail (the screen then stays open with the reason in its status
// line).
[[nodiscard]] host::Result<ReportScreen*> openReportScreen(MainFrame& frame, Session& session,
                                                           const std::string& shape);

// Adds the report menu ("报表") to the frame's menu bar. Its submenus of
// reports are made when the menu first opens (every definition is read for
// them), not at the start.
void installReportMenu(MainFrame& frame, Session& session);

}  // namespace gui
