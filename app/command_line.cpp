/*
 * Builds the program's command line from one table of options, so the parser and the hand-made
 * help show the same name, value placeholder and description for each option. addOptions registers
 * -h/--help first and then each table row, and helpText writes the same -h/--help entry first and
 * then one entry per row in table order. The texts are UTF-8 literals, turned into QStrings for
 * the parser and copied byte for byte into the help string.
 */
#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace app {
namespace {

// The options, as --help lists them.
struct OptionText {
    const char* name;
    const char* value;  // nullptr: the option takes none
    const char* description;
};
// The order of the rows is the order in which --help lists the options.
constexpr OptionText kOptions[] = {
    {"db", "文件", "数据库文件（不存在时新建）。"},
    {"demo", nullptr, "--db 的数据库不存在时，建立演示数据库。"},
    {"init-db", nullptr, "建立数据库和第一个操作员，然后退出。"},
    {"open", "类名[:参数]",
     "启动时打开一个窗口：类名或 类名:参数（报表用 report:报表名[/参数...]）。"},
    {"operator", "编号", "以这个操作员登录（密码用 --password 或 JXC_PASSWORD）。"},
    {"password", "密码", "操作员的密码（也可以用 JXC_PASSWORD）。"},
    {"name", "姓名", "第一个操作员的姓名（--init-db）。"},
    {"branch", "仓库号", "工作的仓库（默认为操作员自己的仓库）。"},
    {"views", "目录", "存放数据窗口定义 views/ 的目录。"},
    {"screenshot", "文件", "把主窗口画到一个 PNG 文件后退出。"},
    {"step", "步骤",
     "--open 之后依次操作最前面的窗口（可重复）：click:控件、edit:控件=文字、"
     "choose:控件=选项（#N 为第 N 项）、answer:N（下一个消息框的第 N 个按钮，从 1 数起）、"
     "command:事件（框架的命令，如 ue_filter）、menu:菜单[/子菜单]（打开框架的菜单，如 "
     "menu:报表/综合结算报表）、key:按键（在最前面的窗口或等待回答的对话框中按键，如打印预览中的 "
     "key:End）。"},
};

}  // namespace

void addOptions(QCommandLineParser& parser) {
    parser.addOption(QCommandLineOption({"h", "help"}, QStringLiteral("显示本帮助后退出。")));
    for (const OptionText& o : kOptions) {
        // A row with a value becomes an option that takes an argument under that placeholder; a
        // row without one becomes a plain flag.
        if (o.value)
            parser.addOption(QCommandLineOption(QString::fromUtf8(o.name),
                                                QString::fromUtf8(o.description),
                                                QString::fromUtf8(o.value)));
        else
            parser.addOption(
                QCommandLineOption(QString::fromUtf8(o.name), QString::fromUtf8(o.description)));
    }
}

// What --help prints.
std::string helpText() {
    std::string text =
        "用法：jxc [选项]\n进销存管理：连锁门店和仓库的采购、销售与库存。\n\n选项：\n"
        "  -h, --help\n      显示本帮助后退出。\n";
    for (const OptionText& o : kOptions) {
        text += std::string("  --") + o.name;
        // For example, the row {"db", "文件", ...} gives "  --db <文件>", and the next line holds its
        // description indented by six spaces.
        if (o.value) text += std::string(" <") + o.value + ">";
        text += std::string("\n      ") + o.description + "\n";
    }
    return text;
}

}  // namespace app
