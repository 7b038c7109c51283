#pragma once
// The fault sweep of a writer: its command run again and again from the same
// database, with the first, second, third ... statement failing, COMMIT
// included, until a run meets no failure. After every failed run the
// database holds what it held before the command (or a state the writer
// names as a whole earlier step), no transaction is left open, what the
// window shows for a retry is kept and the operator is told; the run that
// meets no failure writes. The table of every writer
// (tests/writers/fault_sweep_test.cpp) gives each writer as a SweptWrite and
// checks the counts in the result.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/dataview/result_grid.h"
#include "host/db/fault_injector.h"
#include "host/db/transaction.h"
#include "host/ui/scripted_ui.h"
#include "tests/support/database_copy.h"
#include "tests/support/database_dump.h"

namespace testing_support {

// Which statements a sweep fails: every statement the command runs (the reads
// before its unit of work included), or only those of its units of work,
// COMMIT included (so that a long read before the unit cannot hide a write
// of it, and a read after the commit is not taken for part of the write).
enum class Counted { Every, UnitOnly };

inline const char* countedName(Counted counted) {
    return counted == Counted::Every ? "every statement" : "unit of work only";
}

// What a failed save must keep of a grid: its rows, its deleted rows, which
// rows are still to be written (a failed save may mark more rows, e.g. the
// header it completed, but must not clear any) and the sheet number shown.
struct GridState {
    long rows = 0;
    long deleted = 0;
    std::vector<bool> pending;
    std::string sheetNo;
};

inline GridState gridState(host::dataview::ResultGrid& g) {
    GridState s;
    s.rows = g.rowCount();
    s.deleted = g.deletedCount();
    for (long r = 1; r <= g.rowCount(); ++r)
        s.pending.push_back(g.getRowStatus(r) != host::dataview::RowStatus::NotModified);
    if (g.columnIndex("sheet_no") >= 0 && g.rowCount() > 0)
        s.sheetNo = g.getItemString(1, "sheet_no");
    return s;
}

inline void expectKept(const GridState& before, const GridState& after, const char* grid) {
    SCOPED_TRACE(grid);
    EXPECT_EQ(after.rows, before.rows);
    EXPECT_EQ(after.deleted, before.deleted);
    EXPECT_EQ(after.sheetNo, before.sheetNo);
    for (size_t r = 0; r < before.pending.size() && r < after.pending.size(); ++r) {
        if (before.pending[r]) {
            EXPECT_TRUE(after.pending[r]) << "row " << r + 1 << " lost its status";
        }
    }
}

// What a document window shows for a retry: the row states of its header
// and line grids, taken before the write; the check compares them after a
// failed write while `shown` says the window still shows its grids.
inline std::function<void()> keepGridStates(
    const std::function<host::dataview::ResultGrid&()>& header,
    const std::function<host::dataview::ResultGrid&()>& lines,
    const std::function<bool()>& shown = [] { return true; }) {
    const GridState headerBefore = gridState(header());
    const GridState linesBefore = gridState(lines());
    return [header, lines, shown, headerBefore, linesBefore] {
        if (!shown()) return;
        expectKept(headerBefore, gridState(header()), "dw_1");
        expectKept(linesBefore, gridState(lines()), "dw_2");
    };
}

// A writer as the sweep runs it.
struct SweptWrite {
    // Brings the window to the point of the write (opens it, makes the
    // edits); run after the database is put back.
    std::function<void()> prepare;
    // The command under test.
    std::function<void()> write;
    // Takes what the window shows that a failed write must keep, before the
    // write; the check it returns compares the window with it after a failed
    // write (none: the window is not looked at).
    std::function<std::function<void()>()> keep;
    // Whether the messages shown (one a line) tell the operator of the
    // failure; by default a box carries the database's error.
    std::function<bool(const std::string& messages)> told = [](const std::string& messages) {
        return messages.find(host::db::FaultInjector::kInjectedText) != std::string::npos;
    };
    // The database after a failed run, against the one before the command;
    // by default it must be the same. `failed` is the statement that failed.
    std::function<void(const std::string& before, const std::string& after,
                       const std::string& failed)>
        expectUnchanged =
            [](const std::string& before, const std::string& after, const std::string& failed) {
                EXPECT_EQ(after, before) << "failed: " << failed;
            };
    // After the run that met no failure: what it must have written.
    std::function<void()> onSuccess;
    // After each run, failed or not (e.g. the window closed).
    std::function<void()> afterRun;
    // Questions the write asks take their default answer (the sweep turns
    // this on for the write and off after it); off: the test answers them.
    bool defaultAnswers = true;
    // The sweep ends at the first failed COMMIT: what runs after it is not
    // part of the write (a stamp whose failure changes nothing).
    bool stopAtCommit = false;
    int maxStatements = 400;
};

struct SweepResult {
    int failedInTurn = 0;       // runs in which a statement failed
    bool succeeded = false;     // a run met no failure
    bool commitFailed = false;  // the COMMIT was among the statements failed
};

inline std::string messageTexts(const host::ui::ScriptedUi& ui) {
    std::string out;
    for (const auto& box : ui.messageBoxes()) out += box.shape.text + "\n";
    return out;
}

// Sweeps `w` over the statements `counted` names; `ui` is the window's
// scripted UI (none for a writer without a window: `told` then gets ""). The database is put back
// to its state at the call before every run; the sweep leaves it as the run
// that went through (or the last one) left it.
inline SweepResult sweep(host::db::Transaction& tx, host::ui::ScriptedUi* ui, Counted counted,
                         const SweptWrite& w) {
    SCOPED_TRACE(countedName(counted));
    DatabaseCopy start(tx);
    SweepResult result;
    for (int n = 1; n <= w.maxStatements && !result.succeeded; ++n) {
        SCOPED_TRACE("statement " + std::to_string(n));
        EXPECT_TRUE(start.restore());
        w.prepare();
        const std::string before = databaseDump(tx);
        const std::function<void()> expectKept = w.keep ? w.keep() : std::function<void()>();
        if (ui) ui->clearRecords();
        if (ui && w.defaultAnswers) ui->allowDefaultAnswers(true);
        const int injected = tx.faults().failuresInjected();
        if (counted == Counted::Every)
            tx.faults().failNthStatement(n);
        else
            tx.faults().failNthUnitStatement(n);
        w.write();
        const bool failed = tx.faults().failuresInjected() > injected;
        const std::string statement = tx.faults().lastFailed();
        tx.faults().clear();
        if (ui && w.defaultAnswers) ui->allowDefaultAnswers(false);
        EXPECT_FALSE(tx.inTransaction());
        if (!failed) {
            result.succeeded = true;
            EXPECT_NE(databaseDump(tx), before) << "nothing was written";
            if (w.onSuccess) w.onSuccess();
        } else {
            ++result.failedInTurn;
            w.expectUnchanged(before, databaseDump(tx), statement);
            if (expectKept) expectKept();
            std::string journal;
            if (ui)
                for (const std::string& line : ui->journal()) journal += line + "\n";
            EXPECT_TRUE(w.told(ui ? messageTexts(*ui) : std::string()))
                << "the operator was not told of the failure of " << statement << ":\n"
                << journal;
            if (statement == "COMMIT") result.commitFailed = true;
        }
        if (w.afterRun) w.afterRun();
        if (failed && statement == "COMMIT" && w.stopAtCommit) break;
    }
    EXPECT_TRUE(result.succeeded || (w.stopAtCommit && result.commitFailed))
        << "no run went through";
    EXPECT_TRUE(result.commitFailed) << "the sweep never reached the COMMIT";
    return result;
}

// Sweeps `w` once for each way of counting in `sweeps`, each from the
// database as it is at the call; each fails at least `minStatements` runs.
inline void sweepEach(host::db::Transaction& tx, host::ui::ScriptedUi* ui,
                      const std::vector<Counted>& sweeps, const SweptWrite& w, int minStatements) {
    DatabaseCopy start(tx);
    for (const Counted counted : sweeps) {
        ASSERT_TRUE(start.restore());
        EXPECT_GE(sweep(tx, ui, counted, w).failedInTurn, minStatements) << countedName(counted);
    }
}

}  // namespace testing_support
