// jxc: the desktop program. Opens (or creates) the database, logs the
// operator in, and shows the main frame with the module's windows.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPixmap>
#include <QStandardPaths>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/database_choice.h"
#include "app/demo_password.h"
#include "app/init_db.h"
#include "app/register_windows.h"
#include "gui/dialog_choose_code.h"
#include "gui/dialog_item_choose.h"
#include "gui/dialog_report_preview.h"
#include "gui/dialog_supcust.h"
#include "gui/login_dialog.h"
#include "gui/main_frame.h"
#include "gui/menu_picture.h"
#include "gui/qt_text.h"
#include "gui/qt_ui_port.h"
#include "gui/report_screen.h"
#include "gui/screenshot_watch.h"
#include "gui/session.h"
#include "host/app/host.h"
#include "host/db/address.h"
#include "host/db/engine_factory.h"
#include "host/db/planner_statistics.h"
#include "host/db/transaction.h"
#include "host/services/operators.h"
#include "host/services/warehouses.h"
#include "host/ui/buttons.h"
#include "host/ui/choice_controls.h"
#include "host/ui/clock.h"
#include "host/ui/context.h"
#include "host/ui/drop_down_list_box.h"
#include "host/ui/frame.h"
#include "host/ui/text_controls.h"
#include "host/ui/window.h"
#include "host/ui/window_registry.h"
#include "schema/demo.h"

namespace {

using gui::fromQ;
using gui::toQ;

// An error thrown by a window's event handler reaches the operator as a
// message instead of ending the program.
class JxcApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            QMessageBox::critical(activeWindow(), QStringLiteral("错误"),
                                  QString::fromUtf8(e.what()));
        }
        return false;
    }
};

void fail(const std::string& text) {
    std::fprintf(stderr, "jxc: %s\n", text.c_str());
}

// Whether the operator sees what the program shows: a display, or the
// picture --screenshot takes of it. Without either (offscreen, no picture)
// a message box would wait for an answer nobody can give.
bool operatorSees(bool screenshot) {
    const QString platform = QGuiApplication::platformName();
    return screenshot ||
           (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"));
}

// The program cannot start: said on the terminal and, where the operator
// sees the screen, in a message box (a program started from a desktop menu
// has no terminal anyone reads).
void failAtStart(const std::string& text, bool screenshot) {
    fail(text);
    if (operatorSees(screenshot))
        QMessageBox::critical(nullptr, QStringLiteral("进销存管理"),
                              toQ("程序无法启动：\n\n" + text));
}

// What the first operator may open: every window class and the report screen.
std::vector<std::string> grantedClasses(const host::ui::WindowRegistry& registry) {
    std::vector<std::string> classes = registry.classNames();
    classes.push_back(gui::kReportScreenClass);
    return classes;
}

std::string defaultViewsRoot() {
    if (const char* env = std::getenv("JXC_VIEWS")) return env;
    // Next to the program when installed, else the source tree it was built from.
    const QString installed = QCoreApplication::applicationDirPath() + "/../share/jxc";
    if (QFileInfo::exists(installed + "/views")) return fromQ(QDir(installed).canonicalPath());
    return JXC_SOURCE_DIR;
}

// The demo's activity ends on the session's today, so that every window and
// report shows recent movements.
int createDemo(host::db::Transaction& tx, const host::Date& today) {
    schema::DemoOptions options;
    options.operatorPassword = app::kDemoPassword;
    options.endDate = today;
    std::fprintf(stderr, "jxc: 正在建立演示数据库……\n");
    if (schema::generateDemo(tx, options) != host::db::kSqlOk) {
        fail("演示数据库无法建立：" + tx.sqlerrtext());
        return -1;
    }
    return 0;
}

// --screenshot always ends. The watch pictures a window that waits for an
// answer (a dialog, a message, the login) over the main window and ends the
// program; it waits for a run that shows its progress; when nothing can be
// shown or written the program ends with a message and a non-zero code.
void watchScreenshot(const QString& file, gui::PendingSteps& steps) {
    static QString target;
    target = file;
    gui::ScreenshotWatch::Handlers handlers;
    handlers.picture = [](QWidget* waiting) {
        const QPixmap shot = gui::ScreenshotWatch::picture(waiting);
        const bool saved = !shot.isNull() && shot.save(target);
        std::fprintf(stderr, "jxc: --screenshot: %s waits for an answer; %s\n",
                     gui::ScreenshotWatch::describe(waiting).c_str(),
                     saved ? "the screen with it is written" : "cannot write the file");
        std::fflush(nullptr);
        std::_Exit(saved ? 0 : 1);
    };
    handlers.giveUp = [](const std::string& why) {
        fail("--screenshot: " + why + "; nothing written");
        std::fflush(nullptr);
        std::_Exit(3);
    };
    (new gui::ScreenshotWatch(steps, std::move(handlers)))->start();
}

void registerHostDialogs(gui::QtUiPort& ui, gui::Session& session) {
    gui::registerChooseCodeDialog(ui.dialogs(),
                                  [&clock = session.context().clock()] { return clock.now(); });
    gui::registerSupcustDialog(ui.dialogs(), session.sqlca());
    gui::registerItemChooseDialog(ui.dialogs(), session.sqlca());
    gui::registerReportPreviewDialog(ui.dialogs());
}

enum class LoginResult { LoggedIn, Cancelled, Failed };

// The first operator of a new database (a dialog), then the login: from
// --operator and the password (--password, JXC_PASSWORD, or the demo's own for
// a demo screenshot), else through the login dialog.
LoginResult logIn(gui::Session& session, const QCommandLineParser& parser,
                  const host::ui::WindowRegistry& registry, bool demo, bool screenshot) {
    host::app::Host& host = session.host();
    const std::string branch = fromQ(parser.value("branch"));
    const host::Result<bool> has = host::services::hasOperators(session.sqlca());
    if (!has) {
        failAtStart(has.message(), screenshot);
        return LoginResult::Failed;
    }
    if (!*has) {
        if (screenshot) {
            fail("数据库中还没有操作员：请先运行 jxc --init-db");
            return LoginResult::Failed;
        }
        gui::FirstOperatorDialog first(host, grantedClasses(registry));
        if (first.exec() != QDialog::Accepted) return LoginResult::Cancelled;
    }
    std::string operatorCode = fromQ(parser.value("operator"));
    std::string password = fromQ(parser.value("password"));
    if (password.empty())
        if (const char* env = std::getenv("JXC_PASSWORD")) password = env;
    // A screenshot of the demo database (made now or earlier) logs in as the
    // demo operator; on any other database the demo's password does not fit
    // and the login dialog is what the picture shows.
    if (screenshot && password.empty() &&
        (operatorCode.empty() || operatorCode == app::kDemoOperator)) {
        const host::Status login = host.login(app::kDemoOperator, app::kDemoPassword, branch);
        if (login) return LoginResult::LoggedIn;
        if (demo || !operatorCode.empty()) {
            failAtStart("登录失败：" + login.message(), screenshot);
            return LoginResult::Failed;
        }
    }
    if (!operatorCode.empty()) {
        const host::Status login = host.login(operatorCode, password, branch);
        if (!login) {
            failAtStart("登录失败：" + login.message(), screenshot);
            return LoginResult::Failed;
        }
        return LoginResult::LoggedIn;
    }
    gui::LoginDialog login(host);
    if (!branch.empty()) {
        int at = login.branchCombo()->findData(toQ(branch));
        if (at >= 0) login.branchCombo()->setCurrentIndex(at);
    }
    return login.exec() == QDialog::Accepted ? LoginResult::LoggedIn : LoginResult::Cancelled;
}

// The frame's menu of the registered windows and browsers, its title and the
// session line.
std::vector<gui::MenuEntry> frameMenu(const host::ui::WindowRegistry& registry) {
    std::vector<gui::MenuEntry> menu;
    for (const auto& entry : app::windowMenu())
        if (registry.contains(entry.className))
            menu.push_back({entry.menu, entry.title, entry.className, entry.param});
    for (const auto& entry : app::browseMenu())
        menu.push_back({entry.menu, entry.title, entry.className, entry.param});
    return menu;
}

void setUpFrame(gui::MainFrame& frame, gui::Session& session, const QString& db) {
    const host::app::Global& gvar = session.host().gvar;
    frame.setWindowTitle(toQ(gvar.apptitle));
    gui::installReportMenu(frame, session);
    // The title names the warehouse by its number alone when its name cannot
    // be read; the windows that work on it say the failure themselves.
    const std::string branchName = host::services::Warehouses(session.sqlca())
                                       .name(gvar.g_branch_no)
                                       .valueOr(std::nullopt)
                                       .value_or(std::string());
    frame.setSessionText(toQ(gvar.operinfo.operid + " " + gvar.operinfo.opername),
                         toQ(gvar.g_branch_no + " " + branchName), db);
}

// --open CLASS[:PARAM], or report:NAME[/arg/...] for the report screen.
// 0, or 1 when the window could not be opened.
int openAtStart(gui::MainFrame& frame, gui::Session& session, const QString& shape,
                bool screenshot) {
    const int colon = shape.indexOf(':');
    const std::string className = fromQ(colon < 0 ? shape : shape.left(colon));
    const std::string param = colon < 0 ? std::string() : fromQ(shape.mid(colon + 1));
    if (className == "report") {
        if (const auto opened = gui::openReportScreen(frame, session, param); !opened) {
            fail(opened.message());
            return 1;
        }
    } else if (screenshot) {
        // Without an operator to read it, the failure is the run's own.
        if (const auto opened = frame.openWindow(className, param); !opened) {
            fail(opened.message());
            return 1;
        }
    } else {
        frame.openWindowOrWarn(className, param);
    }
    return 0;
}

// A --step on a screen of its own in front (the report screen): a click of
// one of its buttons, by the button's name.
int runScreenStep(gui::MainFrame& frame, const std::string& step, const std::string& kind,
                  const std::string& name) {
    QMdiSubWindow* sub = frame.mdiArea()->currentSubWindow();
    QAbstractButton* button =
        sub && sub->widget() ? sub->widget()->findChild<QAbstractButton*>(toQ(name)) : nullptr;
    if (kind != "click") {
        fail("--step " + step + ": the screen in front takes only clicks of its buttons");
        return 1;
    }
    if (!button) {
        fail("--step " + step + ": the screen in front has no button " + name);
        return 1;
    }
    if (!button->isEnabled()) {
        fail("--step " + step + ": the button " + name + " is disabled");
        return 1;
    }
    button->click();
    frame.syncViews();
    QApplication::processEvents();
    return 0;
}

// One --step on the window in front: the operator's click, typing or
// choice, a frame command, the answer to the next message box, or a menu of
// the frame opened (for the picture). 0, or 1 with a message when the step
// cannot be done.
int runStep(gui::MainFrame& frame, gui::Session& session, gui::QtUiPort& ui,
            const std::string& step) {
    const auto colon = step.find(':');
    const std::string kind = step.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : step.substr(colon + 1);
    const auto equals = rest.find('=');
    const std::string name = rest.substr(0, equals);
    const std::string text = equals == std::string::npos ? std::string() : rest.substr(equals + 1);
    if (kind == "answer") {
        ui.answerNextMessageBox(std::atoi(rest.c_str()));
        return 0;
    }
    if (kind == "command") {
        for (const gui::FrameCommand& c : gui::frameCommands())
            if (c.events.front() == rest) {
                if (frame.runCommand(c)) return 0;
                fail("--step " + step + ": the window in front does not take it");
                return 1;
            }
        fail("--step " + step + ": no such command");
        return 1;
    }
    if (kind == "menu") {
        const host::Status opened = gui::openMenu(frame, toQ(rest));
        if (opened) return 0;
        fail("--step " + step + ": " + opened.message());
        return 1;
    }
    if (kind == "key") {
        const host::Status pressed =
            gui::ScreenshotWatch::runWaitingStep(gui::ScreenshotWatch::waitingWindow(), step);
        QApplication::processEvents();
        if (pressed) return 0;
        fail("--step " + step + ": " + pressed.message());
        return 1;
    }
    if (!frame.hostWindowInFront()) return runScreenStep(frame, step, kind, name);
    host::ui::Window* window = session.frame().active();
    host::ui::Control* control = window ? window->findControl(name) : nullptr;
    if (!control) {
        fail("--step " + step + ": the window in front has no control " + name);
        return 1;
    }
    bool done = false;
    if (kind == "click") {
        if (auto* b = dynamic_cast<host::ui::CommandButton*>(control)) done = b->click();
        if (auto* b = dynamic_cast<host::ui::CheckBox*>(control)) done = b->click();
        if (auto* b = dynamic_cast<host::ui::RadioButton*>(control)) done = b->click();
    } else if (kind == "edit") {
        if (auto* e = dynamic_cast<host::ui::SingleLineEdit*>(control)) done = e->type(text);
        if (auto* d = dynamic_cast<host::ui::DropDownListBox*>(control)) done = d->type(text);
    } else if (kind == "choose") {
        if (auto* d = dynamic_cast<host::ui::DropDownListBox*>(control)) {
            int index = text.size() > 1 && text[0] == '#' ? std::atoi(text.c_str() + 1) : 0;
            for (int i = 1; index == 0 && i <= d->totalItems(); ++i)
                if (d->itemText(i) == text) index = i;
            done = index > 0 && d->choose(index);
        }
    }
    frame.syncViews();
    QApplication::processEvents();
    if (!done) {
        fail("--step " + step + ": not done (unknown step, or the control does not take it)");
        return 1;
    }
    return 0;
}

// Renders the frame, with the menus a step opened, once the events have
// settled and closes every window without questions (the screenshot changed
// nothing).
int saveScreenshot(gui::MainFrame& frame, gui::Session& session, const QString& file, int status) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    frame.syncViews();
    QApplication::processEvents();
    if (!gui::grabWithOpenMenus(frame).save(file)) {
        fail("cannot write " + fromQ(file));
        return 1;
    }
    session.frame().closeAll();
    return status;
}

// Qt ends the program with its plugin text when there is no display; say
// instead what is missing. --init-db and --help need none and run offscreen.
bool displayMissing(int argc, char** argv) {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--init-db" || a == "--help" || a == "-h" || a == "--help-all") {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            return false;
        }
    }
    return true;
}

// Calendars and date fields speak the operators' language, and so do Qt's
// own dialogs (files, printing, the print preview's tools).
void speakChinese(QApplication& application) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* qtTexts = new QTranslator(&application);
    if (qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTexts);
}

// The session's database and the folder of its data view definitions.
gui::SessionOptions sessionOptions(const QCommandLineParser& parser,
                                   const host::db::Address& address) {
    gui::SessionOptions options;
    options.database = address;
    options.viewsRoot = parser.isSet("views") ? fromQ(parser.value("views")) : defaultViewsRoot();
    // A server's workstation keeps its settings in the user's data directory.
    if (address.onServer())
        options.iniPath =
            fromQ(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/jxc.ini");
    return options;
}

// --demo: the demo data, made in a database this run created or in one
// without operators (`made` says whether it was made now). False, told to
// the operator, when it could not be made.
bool demoReady(gui::Session& session, bool existed, bool screenshot, bool& made) {
    made = false;
    if (existed) {
        const host::Result<bool> has = host::services::hasOperators(session.sqlca());
        if (!has) {
            failAtStart(has.message(), screenshot);
            return false;
        }
        if (*has) return true;
    }
    if (createDemo(session.sqlca(), session.context().clock().today()) == 0) {
        made = true;
        return true;
    }
    if (operatorSees(screenshot))
        QMessageBox::critical(nullptr, QStringLiteral("进销存管理"),
                              QStringLiteral("程序无法启动：演示数据库无法建立。"));
    return false;
}

// What a start may have made of the database and the settings file.
struct NewDatabase {
    host::db::Address address;
    bool existed;  // the database was there before this run
    QString ini;
    bool iniExisted;
};

// --demo and --init-db on the session just opened: -1 to go on to the
// login, else the program's exit status. A database this run created and
// could not set up is not left behind.
int prepareDatabase(std::unique_ptr<gui::Session>& session, const QCommandLineParser& parser,
                    const host::ui::WindowRegistry& registry, const NewDatabase& made,
                    bool screenshot) {
    auto dropCreated = [&] {
        if (made.existed) return;
        session.reset();
        host::db::removeCreatedDatabase(made.address);
        if (!made.iniExisted) QFile::remove(made.ini);
    };
    bool demoMade = false;
    if (parser.isSet("demo") && !demoReady(*session, made.existed, screenshot, demoMade)) {
        dropCreated();
        return 1;
    }
    if (!parser.isSet("init-db")) return -1;
    const int status = app::initDatabase(*session, parser, grantedClasses(registry), demoMade);
    if (status != 0) dropCreated();
    return status;
}

// The logged-in run: the main frame, the window --open names, the --step
// steps, then either the --screenshot picture or the operator's session until
// the frame closes. Answers the program's exit status.
int runFrame(QApplication& application, gui::Session& session, gui::QtUiPort& ui,
             const host::ui::WindowRegistry& registry, const QCommandLineParser& parser,
             const QString& db, gui::PendingSteps& steps) {
    const QString screenshot = parser.value("screenshot");
    session.context().setAppTitle(session.host().gvar.apptitle);

    gui::MainFrame frame(session.frame(), frameMenu(registry));
    setUpFrame(frame, session, db);
    ui.setParentWidget(&frame);
    frame.show();

    int status = parser.isSet("open")
                     ? openAtStart(frame, session, parser.value("open"), !screenshot.isEmpty())
                     : 0;
    // The watch takes the steps meant for a window that waits for an answer.
    while (status == 0 && !steps.empty()) {
        const std::string step = steps.front();
        steps.pop_front();
        QApplication::processEvents();
        status = runStep(frame, session, ui, step);
    }
    const int result = screenshot.isEmpty() ? application.exec()
                                            : saveScreenshot(frame, session, screenshot, status);
    ui.setParentWidget(nullptr);
    host::db::keepPlannerStatistics(session.sqlca());  // as SQLite advises before it closes
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (displayMissing(argc, argv)) {
        fail(
            "no display to show the windows on: run it in a desktop session (DISPLAY or "
            "WAYLAND_DISPLAY set), or render a picture without one: "
            "QT_QPA_PLATFORM=offscreen jxc --screenshot FILE.png");
        return 1;
    }
    JxcApplication application(argc, argv);
    QApplication::setApplicationName("jxc");
    QApplication::setApplicationDisplayName(QStringLiteral("进销存管理"));
    speakChinese(application);

    QCommandLineParser parser;
    app::addOptions(parser);
    parser.process(application);
    if (parser.isSet("help")) {
        std::fputs(app::helpText().c_str(), stdout);
        return 0;
    }

    const std::optional<host::db::Address> address = app::databaseAddress(parser);
    if (!address) return 1;
    const QString db = toQ(address->text());
    // A server's database is no file: nothing of it is made or removed here.
    const bool server = address->onServer();
    const bool existed = server || QFileInfo::exists(db);
    const QString ini =
        server ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/jxc.ini"
               : QFileInfo(db).absolutePath() + "/jxc.ini";
    const bool iniExisted = QFileInfo::exists(ini);
    const bool demo = parser.isSet("demo");
    const QString screenshot = parser.value("screenshot");
    // A picture of a database that is not there shows nothing and leaves
    // nothing behind: only --demo makes one for it.
    if (!screenshot.isEmpty() && !existed && !demo) {
        fail("--screenshot: the database " + fromQ(db) + " does not exist (--demo creates it)");
        return 1;
    }
    gui::PendingSteps steps;
    for (const QString& step : parser.values("step")) steps.push_back(fromQ(step));
    if (!screenshot.isEmpty()) watchScreenshot(screenshot, steps);
    QDir().mkpath(QFileInfo(ini).absolutePath());

    host::ui::WindowRegistry registry;
    app::registerWindows(registry);
    gui::QtUiPort ui;
    auto opened = gui::Session::open(sessionOptions(parser, *address), ui, registry);
    if (!opened) {
        // A database that cannot be opened (damaged, another program's, ...).
        failAtStart(opened.message(), !screenshot.isEmpty());
        return 1;
    }
    std::unique_ptr<gui::Session> session = std::move(opened).value();
    registerHostDialogs(ui, *session);
    const NewDatabase made{*address, existed, ini, iniExisted};
    if (const int status = prepareDatabase(session, parser, registry, made, !screenshot.isEmpty());
        status >= 0)
        return status;

    switch (logIn(*session, parser, registry, demo, !screenshot.isEmpty())) {
        case LoginResult::Failed:
            return 1;
        case LoginResult::Cancelled:
            return 0;
        case LoginResult::LoggedIn:
            break;
    }
    return runFrame(application, *session, ui, registry, parser, db, steps);
}
