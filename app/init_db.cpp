// jxc --init-db (app/init_db.h).

#include "app/init_db.h"

#include <termios.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/demo_password.h"
#include "gui/qt_text.h"
#include "gui/session.h"
#include "host/db/address.h"
#include "host/services/operators.h"

namespace app {
namespace {

using gui::fromQ;

// Says a failure on the terminal with the program's prefix; the caller chooses the exit status.
void fail(const std::string& text) {
    std::fprintf(stderr, "jxc: %s\n", text.c_str());
}

// A line from the terminal; without echo for passwords.
std::string askLine(const std::string& prompt, bool secret) {
    // The prompt goes to stderr and is flushed, so it shows before the read blocks.
    std::fprintf(stderr, "%s", prompt.c_str());
    std::fflush(stderr);
    termios old{};
    // Echo is changed only when stdin is a terminal whose settings could be read; piped input is
    // read as it comes.
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (secret && tty) {
        termios quiet = old;
        // Only ECHO is cleared, so line editing stays on and Enter still ends the line.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    // At end of input the line stays empty.
    std::getline(std::cin, line);
    // The old settings come back, and a newline is printed because the operator's Enter was not
    // echoed.
    if (secret && tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    return line;
}

}  // namespace

int initDatabase(gui::Session& session, const QCommandLineParser& args,
                 const std::vector<std::string>& windowClasses, bool demoMade) {
    const std::string db = session.options().database.shown();
    const host::Result<bool> has = host::services::hasOperators(session.sqlca());
    if (!has) {
        fail(has.message());
        return 1;
    }
    const bool named = args.isSet("operator");
    // Operators already there and no demo made in this run: without --operator there is nothing to
    // do (0); with --operator the request is refused (1).
    if (*has && !demoMade) {
        if (!named) {
            std::fprintf(stderr, "jxc: 数据库 %s 中已经有操作员，无需再建立。\n", db.c_str());
            return 0;
        }
        fail("数据库 " + db + " 中已经有操作员，没有建立操作员 " + fromQ(args.value("operator")) +
             "：--init-db 只为还没有操作员的数据库建立第一个操作员");
        return 1;
    }
    // Here the operators are the demo's, made in this run; without --operator the demo operator is
    // only named.
    if (*has && !named) {
        std::fprintf(stderr, "jxc: 演示数据库 %s 已建立，演示操作员为 %s。\n", db.c_str(),
                     kDemoOperator);
        return 0;
    }
    host::services::FirstOperator op;
    op.code = fromQ(args.value("operator"));
    if (op.code.empty()) op.code = askLine("操作员编号（1 至 4 个字符）：", false);
    op.name = fromQ(args.value("name"));
    // The name is asked for only when --operator was not given; with --operator a missing --name
    // stays empty.
    if (op.name.empty() && !named) op.name = askLine("姓名：", false);
    op.password = fromQ(args.value("password"));
    // The password comes from --password, then JXC_PASSWORD, then the terminal, where it is asked
    // twice; if the two differ, nothing is created.
    if (op.password.empty())
        if (const char* env = std::getenv("JXC_PASSWORD")) op.password = env;
    if (op.password.empty()) {
        op.password = askLine("密码：", true);
        if (askLine("再输入一次密码：", true) != op.password) {
            fail("两次输入的密码不一样，没有建立操作员 " + op.code);
            return 1;
        }
    }
    const host::Status created =
        host::services::createFirstOperator(session.sqlca(), op, windowClasses);
    if (!created) {
        fail("没有建立操作员 " + op.code + "：" + created.message());
        return 1;
    }
    std::fprintf(stderr, "jxc: 已在数据库 %s 中建立操作员 %s。\n", db.c_str(), op.code.c_str());
    return 0;
}

}  // namespace app
