// jxc: the desktop program. Opens (or creates) the database, logs the
// operator in, and shows the main frame with the module's windows.

#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/demo_password.h"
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
#include "gui/session.h"
#include "host/app/host.h"
#include "host/db/transaction.h"
#include "host/services/operators.h"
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

// A line from the terminal; without echo for passwords.
// What the first operator may open: every window class and the report screen.
std::vector<std::string> grantedClasses(const host::ui::WindowRegistry& registry) {
    std::vector<std::string> classes = registry.classNames();
    classes.push_back(gui::kReportScreenClass);
    return classes;
}

std::string askLine(const std::string& prompt, bool secret) {
    std::fprintf(stderr, "%s", prompt.c_str());
    std::fflush(stderr);
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (secret && tty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (secret && tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    return line;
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
    std::fprintf(stderr, "jxc: creating the demo database ...\n");
    if (schema::generateDemo(tx, options) != 0) {
        fail("the demo database could not be created: " + tx.sqlerrtext());
        return -1;
    }
    return 0;
}

int initDatabase(gui::Session& session, const QCommandLineParser& args,
                 const host::ui::WindowRegistry& registry) {
    if (host::app::hasOperators(session.sqlca())) {
        std::fprintf(stderr, "jxc: %s already has operators; nothing to do.\n",
                     session.options().database.c_str());
        return 0;
    }
    host::app::FirstOperator op;
    op.code = fromQ(args.value("operator"));
    if (op.code.empty())
        op.code = askLine("操作员编号 (operator code, up to 4 characters): ", false);
    op.name = fromQ(args.value("name"));
    if (op.name.empty() && !args.isSet("operator")) op.name = askLine("姓名 (name): ", false);
    op.password = fromQ(args.value("password"));
    if (op.password.empty())
        if (const char* env = std::getenv("JXC_PASSWORD")) op.password = env;
    if (op.password.empty()) {
        op.password = askLine("密码 (password): ", true);
        if (askLine("确认密码 (again): ", true) != op.password) {
            fail("the passwords differ");
            return 1;
        }
    }
    const host::Status created =
        host::app::createFirstOperator(session.sqlca(), op, grantedClasses(registry));
    if (!created) {
        fail(created.message());
        return 1;
    }
    std::fprintf(stderr, "jxc: operator %s created in %s\n", op.code.c_str(),
                 session.options().database.c_str());
    return 0;
}

// --screenshot always ends: when a modal window (a dialog, a message, the
// login) waits for an answer, what is on the screen - the main window with
// the modal window over it - is written to the file and the program ends;
// when nothing can be shown or written it ends with a message and a
// non-zero code.
void armScreenshotWatchdog(const QString& file) {
    static QString target;
    target = file;
    auto* timer = new QTimer(qApp);
    timer->setInterval(1500);
    static int ticks = 0;
    QObject::connect(timer, &QTimer::timeout, qApp, [] {
        ++ticks;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isModal()) modal = w;
        }
        if (!modal) {
            if (ticks < 40) return;  // a minute without a modal window and still not done
            fail("--screenshot: the program did not come to rest; nothing written");
            std::fflush(nullptr);
            std::_Exit(3);
        }
        QWidget* main = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != modal && w->isVisible() && qobject_cast<QMainWindow*>(w)) main = w;
        QPixmap shot;
        const QPixmap over = modal->grab();
        if (main) {
            shot = main->grab();
            QPainter painter(&shot);
            const QPoint at((shot.width() - over.width()) / 2, (shot.height() - over.height()) / 3);
            painter.fillRect(QRect(at + QPoint(4, 4), over.size()), QColor(0, 0, 0, 60));
            painter.drawPixmap(at, over);
        } else {
            shot = over;
        }
        const bool saved = !shot.isNull() && shot.save(target);
        std::fprintf(stderr, "jxc: --screenshot: the window “%s” waits for an answer; %s\n",
                     modal->windowTitle().toUtf8().constData(),
                     saved ? "the screen with it is written" : "cannot write the file");
        std::fflush(nullptr);
        std::_Exit(saved ? 0 : 1);
    });
    timer->start();
}

void addOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        "jxc - inventory, purchase, sales and stock of a chain of stores");
    parser.addHelpOption();
    parser.addOptions({
        {"db", "The database file (created when missing).", "PATH"},
        {"demo", "Create the demo database at --db when it does not exist."},
        {"init-db", "Create the database and its first operator, then exit."},
        {"open",
         "Open a window at start: CLASS or CLASS:PARAM (report:NAME[/ARG...] for a report).",
         "CLASS[:PARAM]"},
        {"operator", "Log in as this operator (with --password or JXC_PASSWORD).", "CODE"},
        {"password", "The operator's password (JXC_PASSWORD works too).", "PASSWORD"},
        {"name", "Name of the first operator (--init-db).", "NAME"},
        {"branch", "The warehouse to work in (default: the operator's own).", "NO"},
        {"views", "Folder holding views/ with the data view definitions.", "DIR"},
        {"screenshot", "Render the main window to a PNG file and exit.", "FILE"},
        {"step",
         "After --open, act on the window in front, in order (repeatable): click:CONTROL, "
         "edit:CONTROL=TEXT, choose:CONTROL=ITEM (#N: the N-th), answer:N (the next message "
         "box's button, 1-based), command:EVENT (a frame command, e.g. ue_filter), "
         "menu:TITLE[/SUBMENU] (opens the frame's menu, e.g. menu:报表/综合结算报表).",
         "STEP"},
    });
}

// One default database for scripts/run and jxc: --db, else $JXC_DB, else
// jxc.db in the user's data directory.
QString databasePath(const QCommandLineParser& parser) {
    QString db = parser.value("db");
    if (db.isEmpty()) db = QString::fromLocal8Bit(qgetenv("JXC_DB"));
    if (db.isEmpty())
        db = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/jxc.db";
    return db;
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
    if (!host::app::hasOperators(session.sqlca())) {
        if (screenshot) {
            fail("the database has no operator yet: run jxc --init-db first");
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
            fail("login refused: " + login.message());
            return LoginResult::Failed;
        }
    }
    if (!operatorCode.empty()) {
        const host::Status login = host.login(operatorCode, password, branch);
        if (!login) {
            fail("login refused: " + login.message());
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
    const std::string branchName = host::app::branchName(session.sqlca(), gvar.g_branch_no);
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
    // Calendars and date fields speak the operators' language.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    QCommandLineParser parser;
    addOptions(parser);
    parser.process(application);

    const QString db = databasePath(parser);
    const bool existed = QFileInfo::exists(db);
    const bool demo = parser.isSet("demo");
    const QString screenshot = parser.value("screenshot");
    if (!screenshot.isEmpty()) armScreenshotWatchdog(screenshot);
    QDir().mkpath(QFileInfo(db).absolutePath());

    host::ui::WindowRegistry registry;
    app::registerWindows(registry);
    gui::QtUiPort ui;
    gui::SessionOptions options;
    options.database = fromQ(db);
    options.viewsRoot = parser.isSet("views") ? fromQ(parser.value("views")) : defaultViewsRoot();
    auto opened = gui::Session::open(options, ui, registry);
    if (!opened) {
        fail(opened.message());
        return 1;
    }
    std::unique_ptr<gui::Session> session = std::move(opened).value();
    registerHostDialogs(ui, *session);
    if (demo && (!existed || !host::app::hasOperators(session->sqlca()))) {
        if (createDemo(session->sqlca(), session->context().clock().today()) != 0) return 1;
    }
    if (parser.isSet("init-db")) {
        const int status = initDatabase(*session, parser, registry);
        // A database this run created and could not set up is not left behind.
        if (status != 0 && !existed) {
            session.reset();
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(db + suffix);
            QFile::remove(QFileInfo(db).absolutePath() + "/jxc.ini");
        }
        return status;
    }

    switch (logIn(*session, parser, registry, demo, !screenshot.isEmpty())) {
        case LoginResult::Failed:
            return 1;
        case LoginResult::Cancelled:
            return 0;
        case LoginResult::LoggedIn:
            break;
    }
    session->context().setAppTitle(session->host().gvar.apptitle);

    gui::MainFrame frame(session->frame(), frameMenu(registry));
    setUpFrame(frame, *session, db);
    ui.setParentWidget(&frame);
    frame.show();

    int status = parser.isSet("open")
                     ? openAtStart(frame, *session, parser.value("open"), !screenshot.isEmpty())
                     : 0;
    for (const QString& step : parser.values("step")) {
        if (status != 0) break;
        QApplication::processEvents();
        status = runStep(frame, *session, ui, fromQ(step));
    }
    if (!screenshot.isEmpty()) return saveScreenshot(frame, *session, screenshot, status);
    const int result = application.exec();
    ui.setParentWidget(nullptr);
    return result;
}
