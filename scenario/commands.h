#pragma once
// The commands of the scenario language: name, words, block, and the
// function that runs each. The functions live in commands_setup.cpp,
// commands_actions.cpp and commands_expect.cpp.

#include <string>
#include <string_view>
#include <vector>

namespace scenario {

class Execution;
struct Step;

// Sql: SQL lines; Rows: expected rows; Steps: scenario steps run when
// something happens (a response window opens, a long pass yields).
enum class Block { None, Sql, Rows, Steps };

// What a failing command means for the rest of the file.
enum class Role {
    Setup,   // fixture and settings: a failure stops the file
    Action,  // operator actions: a failure stops the file
    Answer,  // queued answers: cannot fail when read correctly
    Expect,  // expectations: a failure is reported and the file goes on
};

using CommandFn = void (*)(Execution&, const Step&);

struct CommandShape {
    const char* name;  // "expect cell"
    int minArgs;       // words after the name
    int maxArgs;       // -1: any number
    Block block;
    Role role;
    const char* usage;  // "expect cell GRID ROW COLUMN VALUE"
    CommandFn run;
};

// The command whose name the line starts with: the longest name that
// matches the first words (case-insensitive); nullptr when none does.
// `words` receives the number of words the name has.
const CommandShape* findCommand(const std::vector<std::string>& firstWords, size_t* words);

// Thrown by a command that fails; the message says what and why, one or
// more lines.
struct StepFailure {
    std::string message;
};

// --- the commands -------------------------------------------------------------
void cmdSql(Execution&, const Step&);
void cmdSetOperator(Execution&, const Step&);
void cmdSetBranch(Execution&, const Step&);
void cmdSetClock(Execution&, const Step&);
void cmdSetIni(Execution&, const Step&);
void cmdSetSysvar(Execution&, const Step&);
void cmdSetGvar(Execution&, const Step&);
void cmdFaultNth(Execution&, const Step&);
void cmdFaultTable(Execution&, const Step&);
void cmdFaultOff(Execution&, const Step&);

// Database files besides the scenario's own (commands_database.cpp).
void cmdDatabase(Execution&, const Step&);
void cmdExpectDatabaseRefused(Execution&, const Step&);

void cmdOpen(Execution&, const Step&);
void cmdWindow(Execution&, const Step&);
void cmdType(Execution&, const Step&);
void cmdEdit(Execution&, const Step&);
void cmdCheck(Execution&, const Step&);
void cmdUncheck(Execution&, const Step&);
void cmdChoose(Execution&, const Step&);
void cmdClick(Execution&, const Step&);
void cmdDoubleClick(Execution&, const Step&);
void cmdEvent(Execution&, const Step&);
void cmdClose(Execution&, const Step&);
void cmdInsert(Execution&, const Step&);
void cmdDelete(Execution&, const Step&);

// Tree views and keys (commands_tree.cpp).
void cmdExpand(Execution&, const Step&);
void cmdSelect(Execution&, const Step&);
void cmdPress(Execution&, const Step&);
void cmdExpectTree(Execution&, const Step&);
void cmdExpectSelected(Execution&, const Step&);

void cmdAnswer(Execution&, const Step&);
void cmdDialog(Execution&, const Step&);
void cmdResponse(Execution&, const Step&);
void cmdFile(Execution&, const Step&);
void cmdPopup(Execution&, const Step&);
void cmdAllowDefault(Execution&, const Step&);

void cmdExpectMessage(Execution&, const Step&);
void cmdExpectNoMessage(Execution&, const Step&);
void cmdExpectCell(Execution&, const Step&);
void cmdExpectRows(Execution&, const Step&);
void cmdExpectControl(Execution&, const Step&);
void cmdExpectToolbar(Execution&, const Step&);
void cmdExpectVar(Execution&, const Step&);
void cmdExpectTitle(Execution&, const Step&);
void cmdExpectButton(Execution&, const Step&);
void cmdExpectColumn(Execution&, const Step&);
void cmdExpectClosed(Execution&, const Step&);
void cmdExpectOpen(Execution&, const Step&);
void cmdQuery(Execution&, const Step&);

void cmdRespond(Execution&, const Step&);
void cmdOnYield(Execution&, const Step&);
void cmdKey(Execution&, const Step&);
void cmdRaise(Execution&, const Step&);
void cmdExpectResponse(Execution&, const Step&);
void cmdExpectProgress(Execution&, const Step&);
void cmdPick(Execution&, const Step&);
void cmdExpectChoices(Execution&, const Step&);
void cmdExpectChoicesTitle(Execution&, const Step&);

void cmdReport(Execution&, const Step&);
void cmdExportReport(Execution&, const Step&);
void cmdExpectReport(Execution&, const Step&);
void cmdExpectReportTitle(Execution&, const Step&);
void cmdExpectReportCsv(Execution&, const Step&);
void cmdExpectReportRefused(Execution&, const Step&);
void cmdExpectShown(Execution&, const Step&);
void cmdExpectCsv(Execution&, const Step&);

}  // namespace scenario
