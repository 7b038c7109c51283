/*
 * Builds the report screen: a combo of report definitions grouped like the menu, a form of
 * argument fields rebuilt whenever the choice changes, and a table fed by a ReportModel laid out
 * from the last retrieved grid. retrieve reads the fields' texts and runs the report. Only on
 * success does it replace grid_, together with the argument texts and the moment it ran with, so
 * that printing, previews, exports and file names describe what is shown rather than what the
 * fields now hold. The model must be emptied before grid_ is replaced or destroyed, because its
 * detail lines are read from the grid. openReportScreen checks rights, parses a NAME/arg shape and
 * may retrieve at once, and installReportMenu adds the 报表 menu, whose report submenus are filled
 * on first opening.
 */
#include "gui/report_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "gui/busy_cursor.h"
#include "gui/main_frame.h"
#include "gui/qt_text.h"
#include "gui/qt_ui_port.h"
#include "gui/report_menu.h"
#include "gui/report_model.h"
#include "gui/report_print.h"
#include "gui/session.h"
#include "host/app/host.h"
#include "host/app/window_right.h"
#include "host/dataview/registry.h"
#include "host/dataview/report_caption.h"
#include "host/dataview/report_export.h"
#include "host/dataview/report_layout.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"

namespace gui {

using host::dataview::ArgumentType;

// Choices come from the session's views; the same list feeds the combo here and, through
// groupReports, the menu's submenus.
std::vector<ReportChoice> reportChoices(const Session& session) {
    return host::dataview::reportChoices(session.views());
}

ReportScreen::ReportScreen(Session& session, QWidget* parent)
    : QWidget(parent), session_(session), choices_(reportChoices(session)) {
    setWindowTitle(QStringLiteral("报表查询"));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("报表：")));
    reports_ = new QComboBox;
    reports_->setObjectName(QStringLiteral("reports"));
    // Reports by their titles; the definition's name is the entry's tooltip.
    // In the groups and order of the 报表 menu, a separator between groups.
    for (const ReportGroup& group : groupReports(choices_)) {
        // A separator goes in only before the second and later groups; it takes a combo index of
        // its own with no data, which is why reports are later found by findData on their name
        // rather than by position.
        if (reports_->count() > 0) reports_->insertSeparator(reports_->count());
        for (const auto& c : group.reports) {
            // The item data is the definition name, read back by buildArguments, setArguments,
            // retrieve and definition(); an untitled report shows its name.
            reports_->addItem(toQ(c.title.empty() ? c.name : c.title), toQ(c.name));
            reports_->setItemData(reports_->count() - 1, toQ(c.name), Qt::ToolTipRole);
        }
    }
    bar->addWidget(reports_, 1);
    auto* form = new QWidget;
    arguments_ = new QFormLayout(form);
    arguments_->setContentsMargins(0, 0, 0, 0);
    auto* argumentBox = new QHBoxLayout;
    argumentBox->addWidget(form);
    argumentBox->addStretch(1);

    // Each button is appended to the top bar in call order after the report combo, so the bar
    // reads: reports, query, preview, print, the two exports, then the GBK box.
    auto button = [&](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text));
        b->setObjectName(QString::fromUtf8(name));
        bar->addWidget(b);
        return b;
    };
    QPushButton* query = button("查询", "retrieve");
    QPushButton* preview = button("打印预览", "preview");
    QPushButton* print = button("打印", "print");
    QPushButton* csv = button("导出CSV", "export_csv");
    QPushButton* xlsx = button("导出Excel", "export_xlsx");
    gbk_ = new QCheckBox(QStringLiteral("CSV用GBK编码"));
    gbk_->setObjectName(QStringLiteral("gbk"));
    gbk_->setToolTip(QStringLiteral("供较旧的电子表格程序打开"));
    bar->addWidget(gbk_);
    top->addLayout(bar);
    top->addLayout(argumentBox);

    model_ = new ReportModel(this);
    view_ = new QTableView;
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->verticalHeader()->setVisible(false);
    view_->verticalHeader()->setDefaultSectionSize(22);
    view_->setWordWrap(false);
    top->addWidget(view_, 1);
    status_ = new QLabel;
    top->addWidget(status_);

    // Changing the report rebuilds only the argument fields; grid_ and the table keep the previous
    // report until the next successful retrieve.
    connect(reports_, &QComboBox::currentIndexChanged, this, [this] { buildArguments(); });
    connect(query, &QPushButton::clicked, this, [this] {
        if (const host::Status done = retrieve(); !done)
            QMessageBox::warning(this, windowTitle(), toQ(done.message()));
    });
    // Shared guard for preview, print and both exports, which all dereference grid_, and grid_
    // exists only after a successful retrieve.
    auto needRows = [this] {
        if (grid_) return true;
        QMessageBox::information(this, windowTitle(), QStringLiteral("请先查询报表。"));
        return false;
    };
    connect(preview, &QPushButton::clicked, this, [this, needRows] {
        if (needRows()) previewReport(*grid_, this, toQ(argumentLine()), toQ(documentName()));
    });
    connect(print, &QPushButton::clicked, this, [this, needRows] {
        if (needRows()) printReportDialog(*grid_, this, toQ(argumentLine()), toQ(documentName()));
    });
    connect(csv, &QPushButton::clicked, this, [this, needRows] {
        if (needRows()) exportFile(false);
    });
    connect(xlsx, &QPushButton::clicked, this, [this, needRows] {
        if (needRows()) exportFile(true);
    });
    // Builds the fields for whichever entry the combo starts on, if any.
    buildArguments();
}

ReportScreen::~ReportScreen() {
    // model_ is a Qt child, so it is deleted by ~QWidget, which runs after the grid_ member is
    // destroyed; clearing here keeps it from holding lines into a destroyed grid.
    if (model_) model_->setReport({});  // before grid_, which its lines read, goes
}

bool ReportScreen::selectReport(const std::string& name) {
    // Matches the definition name stored as item data, not the shown title; -1 when no entry
    // carries it.
    int at = reports_->findData(toQ(name));
    if (at < 0) return false;
    reports_->setCurrentIndex(at);
    // When the index does not change, setCurrentIndex emits no signal, so this call still resets
    // the fields to the report's defaults.
    buildArguments();
    return true;
}

void ReportScreen::buildArguments() {
    while (arguments_->rowCount() > 0) arguments_->removeRow(0);
    // QFormLayout::removeRow deletes the row's widgets, so the old pointers are dropped;
    // argumentEdits_ stays index-aligned with def->arguments.
    argumentEdits_.clear();
    const QString name = reports_->currentData().toString();
    // An empty name (no reports at all, or a separator is current) leaves the form empty.
    if (name.isEmpty()) return;
    auto def = session_.views().find(fromQ(name));
    if (!def) return;
    // One default text per argument, indexed like def->arguments; date defaults must be yyyy-MM-dd
    // for the parse below to take them.
    const std::vector<std::string> defaults = host::dataview::defaultReportArguments(*def, today());
    for (size_t i = 0; i < def->arguments.size(); ++i) {
        const auto& a = def->arguments[i];
        QWidget* edit = nullptr;
        // DateTime arguments also get a date-only editor, so argumentTexts gives them as
        // yyyy-MM-dd.
        if (a.type == ArgumentType::Date || a.type == ArgumentType::DateTime) {
            auto* date =
                new QDateEdit(QDate::fromString(toQ(defaults[i]), QStringLiteral("yyyy-MM-dd")));
            date->setCalendarPopup(true);
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            edit = date;
        } else if (!a.codes.empty()) {
            // A choice: 全部 (every value), then the definition's codes.
            auto* choice = new QComboBox;
            // The 全部 entry carries empty data, the same text an empty line edit gives, so every
            // kind of field says "all values" the same way.
            choice->addItem(QStringLiteral("全部"), QString());
            for (const auto& code : a.codes) choice->addItem(toQ(code.display), toQ(code.value));
            edit = choice;
        } else {
            auto* line = new QLineEdit(toQ(defaults[i]));
            // Arguments that are neither dates, choices nor strings are taken as numbers, and the
            // validator limits typing to number forms.
            if (a.type != ArgumentType::String)
                line->setValidator(new QDoubleValidator(line));
            else
                line->setPlaceholderText(QStringLiteral("全部"));  // empty takes every value
            edit = line;
        }
        // The argument's name identifies the field by objectName and tooltip, while the label
        // shows reportArgumentLabel's text.
        edit->setObjectName(toQ(a.name));
        const QString label =
            toQ(host::dataview::reportArgumentLabel(*def, i)) + QStringLiteral("：");
        edit->setToolTip(toQ(a.name));
        arguments_->addRow(label, edit);
        argumentEdits_.push_back(edit);
    }
}

host::Date ReportScreen::today() const {
    return now().date;
}

host::DateTime ReportScreen::now() const {
    // A session clock, when present, wins over the system clock, so defaults, today() and the
    // taken moment all follow it.
    return session_.context().hasClock() ? session_.context().clock().now()
                                         : host::ui::SystemClock().now();
}

host::Status ReportScreen::setArguments(const std::vector<std::string>& texts) {
    // An impossible date ("2026-13-45") is refused with the argument's name,
    // not replaced by the field's own date.
    if (auto def = session_.views().find(fromQ(reports_->currentData().toString()))) {
        // All texts are checked against the definition before any field changes; on failure the
        // fields stay as they were and the message also goes to the status line.
        const auto values = host::dataview::reportArgumentValues(*def, texts, today());
        if (!values) {
            status_->setText(toQ(values.message()));
            return values.status();
        }
    }
    // Extra texts, or extra fields, are left alone; each field is set according to its widget
    // kind.
    for (size_t i = 0; i < texts.size() && i < argumentEdits_.size(); ++i) {
        if (auto* date = qobject_cast<QDateEdit*>(argumentEdits_[i])) {
            // Only the first ten characters are parsed, so "2026-03-01 08:00" still sets
            // 2026-03-01; an unparseable text keeps the field's date.
            QDate d = QDate::fromString(toQ(texts[i]).left(10), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid()) date->setDate(d);
        } else if (auto* line = qobject_cast<QLineEdit*>(argumentEdits_[i])) {
            line->setText(toQ(texts[i]));
        } else if (auto* choice = qobject_cast<QComboBox*>(argumentEdits_[i])) {
            // "%" means all values and maps to the 全部 entry's empty data; a value with no entry
            // leaves the choice unchanged.
            const QString value = toQ(texts[i]) == QStringLiteral("%") ? QString() : toQ(texts[i]);
            const int at = choice->findData(value);
            if (at >= 0) choice->setCurrentIndex(at);
        }
    }
    return host::Status::success();
}

// Texts come out in field order, so texts[i] matches def->arguments[i]; line edits are trimmed,
// and choices give their data, not the shown display text.
std::vector<std::string> ReportScreen::argumentTexts() const {
    std::vector<std::string> texts;
    for (QWidget* edit : argumentEdits_) {
        if (auto* date = qobject_cast<QDateEdit*>(edit))
            texts.push_back(fromQ(date->date().toString(QStringLiteral("yyyy-MM-dd"))));
        else if (auto* line = qobject_cast<QLineEdit*>(edit))
            texts.push_back(fromQ(line->text().trimmed()));
        else if (auto* choice = qobject_cast<QComboBox*>(edit))
            texts.push_back(fromQ(choice->currentData().toString()));
    }
    return texts;
}

std::shared_ptr<const host::dataview::Definition> ReportScreen::definition() const {
    // After a retrieve, the shown grid's definition wins over the combo's, so argumentLine and
    // documentName stay about the shown report even after the combo moves on.
    if (grid_) return session_.views().find(grid_->definition().name);
    return session_.views().find(fromQ(reports_->currentData().toString()));
}

host::Status ReportScreen::retrieve() {
    // Holds the busy cursor for the whole scope, the early failure return included.
    BusyCursor busy;
    std::vector<std::string> texts = argumentTexts();
    host::dataview::ReportQuery query;
    query.registry = &session_.views();
    query.transaction = &session_.sqlca();
    // The report reads time through this screen, so it follows the same session clock as the
    // argument defaults.
    query.clock = [this] { return now(); };
    // The moment the figures are read: what a report of the stock as it
    // stands says of them in print and in its exports.
    const host::DateTime taken = now();
    auto grid = host::dataview::runReport(query, fromQ(reports_->currentData().toString()), texts);
    // On failure grid_, retrieved_ and taken_ keep the previous report, and the table still shows
    // it.
    if (!grid) {
        status_->setText(toQ(grid.message()));
        return grid.status();
    }
    model_->setReport({});  // the shown lines are read from the grid being replaced
    // grid_, retrieved_ and taken_ change together; argumentLine and documentName depend on them
    // describing the same retrieve.
    grid_ = std::move(grid).value();
    retrieved_ = std::move(texts);
    taken_ = taken;
    showLayout();
    return host::Status::success();
}

void ReportScreen::showLayout() {
    // Spans from the previous layout's headings would otherwise stay over the new rows.
    view_->clearSpans();
    // Detail lines are made from grid_ as they are shown, not copied up front.
    host::dataview::LayoutOptions options;
    options.readDetailsFromGrid = true;
    host::dataview::ReportLayout shown = host::dataview::buildReportLayout(*grid_, options);
    // An export's first line: the title and the arguments retrieved with.
    shown.caption = host::dataview::reportCaption(shown.title, argumentLine());
    model_->setReport(std::move(shown));
    const auto& layout = model_->report();
    // Heading rows occupy the model's first rows (the spans below start at row 0), so Qt's own
    // header is shown only when there are none.
    view_->horizontalHeader()->setVisible(model_->headingRows() == 0);
    for (int r = 0; r < model_->headingRows(); ++r) {
        int c = 0;
        // Each heading cell covers h.span columns and c advances by the span: cells spanning 2, 1
        // and 3 cover columns 0–1, 2 and 3–5.
        for (const auto& h : layout.headings[static_cast<size_t>(r)]) {
            if (h.span > 1) view_->setSpan(r, c, 1, h.span);
            c += h.span;
        }
    }
    view_->resizeColumnsToContents();
    for (int c = 0; c < model_->columnCount(); ++c)
        view_->setColumnWidth(c, std::min(view_->columnWidth(c) + 12, 260));
    setWindowTitle(QStringLiteral("报表查询 - ") + toQ(layout.title));
    // The parent, such as the frame's subwindow, takes the same title.
    if (parentWidget()) parentWidget()->setWindowTitle(windowTitle());
    // Counts the grid's rows, not the model's, whose rows include the heading rows.
    status_->setText(QStringLiteral("共 %1 行").arg(grid_->rowCount()));
}

bool ReportScreen::takesCommand(std::string_view event) const {
    // Retrieve is offered whenever some entry is current, and print only once a grid exists; any
    // other event is refused.
    if (event == "ue_retrieve") return reports_->currentIndex() >= 0;
    return event == "ue_print" && grid_ != nullptr;
}

bool ReportScreen::runCommand(std::string_view event) {
    if (!takesCommand(event)) return false;
    if (event == "ue_print") {
        previewReport(*grid_, this, toQ(argumentLine()), toQ(documentName()));
    } else if (const host::Status done = retrieve(); !done) {
        QMessageBox::warning(this, windowTitle(), toQ(done.message()));
    }
    return true;
}

void ReportScreen::preparePrinter(QPrinter& printer) const {
    // Without a grid the printer is left untouched.
    if (grid_) setUpReportPrinter(*grid_, printer, toQ(documentName()));
}

ReportPrint ReportScreen::printOn(QPrinter& printer, const PrintObserver& observer) const {
    // Without a grid nothing is printed and a default ReportPrint is returned.
    if (!grid_) return {};
    return printReport(*grid_, printer, observer, toQ(argumentLine()));
}

std::string ReportScreen::argumentLine() const {
    const auto def = definition();
    if (!def) return {};
    // Before any retrieve the fields' current texts describe the report; afterwards the retrieved
    // texts and the taken moment do.
    if (!grid_) return host::dataview::reportArgumentLine(*def, argumentTexts(), today());
    return host::dataview::reportArgumentLine(*def, retrieved_, today(), taken_);
}

std::string ReportScreen::documentName() const {
    const auto def = definition();
    // The layout's title wins; when it is empty, the definition's title or else its name is used,
    // and with no definition the empty title stays.
    std::string title = model_->report().title.empty() && def
                            ? (def->title.empty() ? def->name : def->title)
                            : model_->report().title;
    if (!def) return title;
    if (!grid_) return host::dataview::reportFileName(title, *def, argumentTexts(), today());
    return host::dataview::reportFileName(title, *def, retrieved_, today(), taken_);
}

std::string ReportScreen::exportName(bool workbook) const {
    return documentName() + (workbook ? ".xlsx" : ".csv");
}

host::Result<std::string> ReportScreen::exportTo(const std::string& path, bool workbook) {
    const auto& layout = model_->report();
    // A missing grid and an empty grid are both refused with kNothingToExport, and no file is
    // written.
    if (!grid_ || grid_->rowCount() == 0) {
        status_->setText(QString::fromUtf8(kNothingToExport));
        return host::Status::failure(kNothingToExport);
    }
    host::Status written;
    if (workbook) {
        written = host::dataview::writeReportXlsx(layout, path);
    } else {
        host::dataview::CsvOptions options;
        // The GBK box only affects CSV; a workbook ignores it.
        if (gbk_->isChecked()) options.encoding = host::dataview::CsvEncoding::Gbk;
        written = host::dataview::writeReportCsv(layout, path, options);
    }
    if (!written) {
        const std::string failed = "导出失败：" + written.message();
        status_->setText(toQ(failed));
        return host::Status::failure(failed);
    }
    const std::string done = "已导出到：" + path;
    status_->setText(toQ(done));
    return done;
}

void ReportScreen::exportFile(bool workbook) {
    // A report without rows is said so before any file is chosen.
    if (grid_->rowCount() == 0) {
        status_->setText(QString::fromUtf8(kNothingToExport));
        QMessageBox::information(this, windowTitle(), QString::fromUtf8(kNothingToExport));
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        this, workbook ? QStringLiteral("导出Excel") : QStringLiteral("导出CSV"),
        toQ(exportName(workbook)),
        toQ(QtUiPort::qtFilter(workbook ? kReportXlsxFilter : kReportCsvFilter)));
    // An empty path means the dialog was cancelled, and nothing is exported.
    if (path.isEmpty()) return;
    const host::Result<std::string> done = exportTo(fromQ(path), workbook);
    if (done)
        QMessageBox::information(this, windowTitle(), toQ(*done));
    else
        QMessageBox::warning(this, windowTitle(), toQ(done.message()));
}

host::Result<ReportScreen*> openReportScreen(MainFrame& frame, Session& session,
                                             const std::string& shape) {
    // The operator's rights, as every window of the frame checks them.
    const host::Result<bool> granted = session.host().operatorRight(kReportScreenClass, 1);
    if (!granted)
        return host::Status::failure(host::app::unreadRightText("报表查询", granted.status()));
    if (!*granted) return host::Status::failure("您没有打开[报表查询]的权限！");
    // Splits shape on '/', keeping empty pieces: "" gives one empty part, and "A/x//y" gives A, x,
    // "", y, so parts[0] always exists.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t slash = shape.find('/', start);
        parts.push_back(
            shape.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    auto* screen = new ReportScreen(session);
    // Both the screen and its subwindow delete themselves on close.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    if (!parts[0].empty() && !screen->selectReport(parts[0])) {
        // The screen is not yet in the MDI area and has no parent, so it is deleted here.
        delete screen;
        return host::Status::failure("无此报表：" + parts[0]);
    }
    QMdiSubWindow* sub = frame.mdiArea()->addSubWindow(screen);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(screen->windowTitle());
    sub->showMaximized();
    // With a name, the remaining parts are the argument texts and the report is retrieved at once;
    // these failures return after the window is shown, so the screen stays open with the reason in
    // its status line.
    if (!parts[0].empty()) {
        if (host::Status set =
                screen->setArguments(std::vector<std::string>(parts.begin() + 1, parts.end()));
            !set)
            return set;
        if (host::Status retrieved = screen->retrieve(); !retrieved) return retrieved;
    }
    return screen;
}

namespace {

// The reports' submenus, one per group: every definition is read to know
// which are reports and their titles, so this waits for the menu's first
// opening instead of holding up the start.
void addReportGroups(QMenu& menu, MainFrame& frame, Session& session) {
    // Each entry passes just its name as the shape, so clicking it opens a screen that retrieves
    // at once with the default arguments.
    for (const ReportGroup& group : groupReports(reportChoices(session))) {
        QMenu* sub = menu.addMenu(toQ(group.title));
        for (const auto& c : group.reports) {
            QAction* a = sub->addAction(toQ(c.title.empty() ? c.name : c.title));
            a->setToolTip(toQ(c.name));
            a->setObjectName(toQ(c.name));
            // The name is copied into the lambda because the choices list, and c with it, is gone
            // when the action fires.
            const std::string name = c.name;
            QObject::connect(a, &QAction::triggered, &frame, [&frame, &session, name] {
                // A failure with an empty message is not shown.
                if (const auto opened = openReportScreen(frame, session, name);
                    !opened && !opened.message().empty())
                    QMessageBox::warning(&frame, frame.windowTitle(), toQ(opened.message()));
            });
        }
    }
}

}  // namespace

void installReportMenu(MainFrame& frame, Session& session) {
    auto* menu = new QMenu(QStringLiteral("报表(&R)"), &frame);
    menu->setObjectName(QStringLiteral("reports"));
    QAction* open = menu->addAction(QStringLiteral("报表查询(&Q)..."));
    // An empty shape opens the screen without choosing a report or retrieving.
    QObject::connect(open, &QAction::triggered, &frame, [&frame, &session] {
        if (const auto opened = openReportScreen(frame, session, {});
            !opened && !opened.message().empty())
            QMessageBox::warning(&frame, frame.windowTitle(), toQ(opened.message()));
    });
    menu->addSeparator();
    // Flag shared by every call of the slot, so the groups are added on the first aboutToShow
    // only; later openings keep the same submenus.
    auto filled = std::make_shared<bool>(false);
    QObject::connect(menu, &QMenu::aboutToShow, &frame, [menu, &frame, &session, filled] {
        if (*filled) return;
        *filled = true;
        addReportGroups(*menu, frame, session);
    });
    // Before the window menu, the last one.
    QList<QAction*> menus = frame.menuBar()->actions();
    // The menu goes before the bar's last action, or is simply appended to an empty bar.
    if (menus.isEmpty())
        frame.menuBar()->addMenu(menu);
    else
        frame.menuBar()->insertMenu(menus.back(), menu);
}

}  // namespace gui
