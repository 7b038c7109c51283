/*
 * Holds the table of every scenario command and finds which one a script line starts with. Each
 * entry gives the command's name as lowercase words, the number of words it takes after the name,
 * whether it owns a block up to `end`, its role (which decides whether a failure stops the file)
 * and the function that runs it. findCommand compares the line's first words with each name and
 * keeps the longest name that matches, so a command whose name extends another one wins. For
 * example, "expect report title" beats "expect report", and "expect choices title" beats "expect
 * choices". The table is read only through findCommand.
 */
#include "scenario/commands.h"

#include <iterator>

#include "scenario/tokens.h"

namespace scenario {

// Declared here because the list of command functions in commands.h leaves it out, and the table
// entry for "expect command" needs a function to point at.
void cmdExpectCommand(Execution&, const Step&);  // commands_expect.cpp

namespace {

// clang-format off
const CommandShape kCommands[] = {
    {"sql",               0,  0, Block::Sql,  Role::Setup,  "sql (SQL lines) end", cmdSql},
    {"set operator",      1,  1, Block::None, Role::Setup,  "set operator CODE", cmdSetOperator},
    {"set branch",        1,  1, Block::None, Role::Setup,  "set branch NO", cmdSetBranch},
    {"set clock",         1,  2, Block::None, Role::Setup,  "set clock YYYY-MM-DD [HH:MM:SS]", cmdSetClock},
    {"set ini",           2, -1, Block::None, Role::Setup,  "set ini SECTION KEY VALUE", cmdSetIni},
    {"set sysvar",        1, -1, Block::None, Role::Setup,  "set sysvar NAME VALUE", cmdSetSysvar},
    {"set gvar",          1, -1, Block::None, Role::Setup,  "set gvar FIELD VALUE", cmdSetGvar},
    {"fault nth",         1,  1, Block::None, Role::Setup,  "fault nth N", cmdFaultNth},
    {"fault table",       1,  1, Block::None, Role::Setup,  "fault table TABLE", cmdFaultTable},
    {"fault off",         0,  0, Block::None, Role::Setup,  "fault off", cmdFaultOff},
    {"database",          1,  1, Block::Sql,  Role::Setup,  "database NAME (SQL lines) end", cmdDatabase},

    {"open",              1, -1, Block::None, Role::Action, "open CLASS [PARAMETER]", cmdOpen},
    {"window",            1,  1, Block::None, Role::Action, "window CLASS", cmdWindow},
    {"type",              3, -1, Block::None, Role::Action, "type GRID ROW COLUMN TEXT", cmdType},
    {"edit",              1, -1, Block::None, Role::Action, "edit CONTROL TEXT", cmdEdit},
    {"check",             1,  1, Block::None, Role::Action, "check CONTROL", cmdCheck},
    {"uncheck",           1,  1, Block::None, Role::Action, "uncheck CONTROL", cmdUncheck},
    {"choose",            2, -1, Block::None, Role::Action, "choose CONTROL ITEM", cmdChoose},
    {"click",             1,  3, Block::None, Role::Action, "click CONTROL | click GRID BUTTON [ROW] | click GRID ROW COLUMN", cmdClick},
    {"doubleclick",       3,  3, Block::None, Role::Action, "doubleclick GRID ROW COLUMN", cmdDoubleClick},
    {"event",             1,  2, Block::None, Role::Action, "event [CONTROL] NAME", cmdEvent},
    {"close",             0,  0, Block::None, Role::Action, "close", cmdClose},
    {"insert",            1,  2, Block::None, Role::Action, "insert GRID [BEFORE-ROW]", cmdInsert},
    {"delete",            2,  2, Block::None, Role::Action, "delete GRID ROW", cmdDelete},
    {"key",               1,  2, Block::None, Role::Action, "key [GRID] KEY", cmdKey},
    {"raise",             2, -1, Block::None, Role::Action, "raise GRID EVENT [ROW [COLUMN|BUTTON [TEXT]]]", cmdRaise},
    {"expand",            2, -1, Block::None, Role::Action, "expand TREE PATH", cmdExpand},
    {"select",            2, -1, Block::None, Role::Action, "select TREE PATH", cmdSelect},
    {"press",             2,  2, Block::None, Role::Action, "press GRID KEY", cmdPress},

    {"answer",            1,  1, Block::None, Role::Answer, "answer yes|no|cancel|ok|retry|abort|ignore|N", cmdAnswer},
    {"dialog",            1, -1, Block::None, Role::Answer, "dialog NAME [ANSWER]", cmdDialog},
    {"response",          0, -1, Block::None, Role::Answer, "response [VALUE]", cmdResponse},
    {"file",              1, -1, Block::None, Role::Answer, "file PATH | file cancel", cmdFile},
    {"popup",             1,  1, Block::None, Role::Answer, "popup N", cmdPopup},
    {"allow default",     0,  0, Block::None, Role::Answer, "allow default", cmdAllowDefault},
    {"pick",              1, -1, Block::None, Role::Answer, "pick DIALOG [#N|KEY...]", cmdPick},
    {"respond",           1,  1, Block::Steps, Role::Answer, "respond CLASS (steps) end", cmdRespond},
    {"on yield",          0,  1, Block::Steps, Role::Answer, "on yield [N] (steps) end", cmdOnYield},

    {"expect message",    1, -1, Block::None, Role::Expect, "expect message TEXT [icon ICON] [buttons BUTTONS]", cmdExpectMessage},
    {"expect no message", 0,  0, Block::None, Role::Expect, "expect no message", cmdExpectNoMessage},
    {"expect cell",       3, -1, Block::None, Role::Expect, "expect cell GRID ROW COLUMN VALUE", cmdExpectCell},
    {"expect shown",      3, -1, Block::None, Role::Expect, "expect shown GRID ROW|total COLUMN TEXT", cmdExpectShown},
    {"expect rows",       2,  2, Block::None, Role::Expect, "expect rows GRID N", cmdExpectRows},
    {"expect control",    2, -1, Block::None, Role::Expect, "expect control NAME PROPERTY VALUE", cmdExpectControl},
    {"expect toolbar",    4, -1, Block::None, Role::Expect, "expect toolbar NAME BUTTON enabled|visible|usable|text VALUE", cmdExpectToolbar},
    {"expect title",      1, -1, Block::None, Role::Expect, "expect title TEXT", cmdExpectTitle},
    {"expect button",     4, -1, Block::None, Role::Expect, "expect button GRID BUTTON visible|enabled|text VALUE", cmdExpectButton},
    {"expect column",     4, -1, Block::None, Role::Expect, "expect column GRID COLUMN visible|readonly|label|width VALUE", cmdExpectColumn},
    {"expect command",    3,  3, Block::None, Role::Expect, "expect command EVENT[,EVENT...] enabled true|false", cmdExpectCommand},
    {"expect var",        1, -1, Block::None, Role::Expect, "expect var NAME VALUE", cmdExpectVar},
    {"expect closed",     0,  0, Block::None, Role::Expect, "expect closed", cmdExpectClosed},
    {"expect open",       0,  0, Block::None, Role::Expect, "expect open", cmdExpectOpen},
    {"expect tree",       2, -1, Block::None, Role::Expect, "expect tree TREE PATH|/ [CHILD,CHILD...]", cmdExpectTree},
    {"expect selected",   2, -1, Block::None, Role::Expect, "expect selected TREE PATH", cmdExpectSelected},
    {"query",             1, -1, Block::Rows, Role::Expect, "query SQL (expected rows a|b|c) end", cmdQuery},
    {"expect response",   0, -1, Block::None, Role::Expect, "expect response VALUE", cmdExpectResponse},
    {"expect progress",   0,  0, Block::Rows, Role::Expect, "expect progress (init|TITLE|MAX, step|N|TEXT, stop) end", cmdExpectProgress},
    {"expect choices",    0,  0, Block::Rows, Role::Expect, "expect choices (heading|a|b, rows a|b) end", cmdExpectChoices},
    {"expect database refused", 2, -1, Block::None, Role::Expect, "expect database refused NAME TEXT", cmdExpectDatabaseRefused},
    {"expect choices title", 1, -1, Block::None, Role::Expect, "expect choices title TEXT", cmdExpectChoicesTitle},

    {"report",            1, -1, Block::None, Role::Action, "report NAME [ARGUMENT...]", cmdReport},
    {"export report",     1,  2, Block::None, Role::Action, "export report FILE [utf8|gbk]", cmdExportReport},
    {"expect report",     0,  0, Block::Rows, Role::Expect, "expect report (expected lines kind|a|b) end", cmdExpectReport},
    {"expect report title", 1, -1, Block::None, Role::Expect, "expect report title TEXT", cmdExpectReportTitle},
    {"expect report csv", 0,  0, Block::Rows, Role::Expect, "expect report csv (expected records a|b|c) end", cmdExpectReportCsv},
    {"expect report refused", 2, -1, Block::None, Role::Expect, "expect report refused MESSAGE NAME [ARGUMENT...]", cmdExpectReportRefused},
    {"expect csv",        1, -1, Block::Rows, Role::Expect, "expect csv FILE (expected records a|b|c) end", cmdExpectCsv},
};
// clang-format on

size_t wordCount(std::string_view name) {
    // The count is one more than the number of single spaces, so a name must keep exactly one
    // space between its words. For example, "expect report csv" has two spaces and counts 3 words,
    // while a name with no space counts 1.
    size_t n = 1;
    for (char c : name)
        if (c == ' ') ++n;
    return n;
}

}  // namespace

// Every table entry is tried. Line words are lowercased before they are compared, and the table
// names are already lowercase, so "Expect Cell" finds "expect cell".
const CommandShape* findCommand(const std::vector<std::string>& firstWords, size_t* words) {
    const CommandShape* best = nullptr;
    size_t bestWords = 0;
    for (const CommandShape& shape : kCommands) {
        const size_t n = wordCount(shape.name);
        // A name longer than the line cannot match. A name no longer than the best match so far
        // can only tie it or lose to it, so it is skipped. Example: with "expect report title T",
        // "expect report" matches with 2 words, then "expect report title" replaces it with 3, and
        // "expect report csv" is skipped because 3 is not more than 3.
        if (n > firstWords.size() || n <= bestWords) continue;
        std::string joined;
        for (size_t i = 0; i < n; ++i) joined += (i ? " " : "") + lower(firstWords[i]);
        if (joined == shape.name) {
            best = &shape;
            bestWords = n;
        }
    }
    // `words` may be null. It receives 0 when nothing matched, because bestWords keeps its start
    // value.
    if (words) *words = bestWords;
    return best;
}

}  // namespace scenario
