/*
 * Tests a GridControl over a ResultGrid, built from YAML view definitions written to a temporary
 * folder, on an in-memory database. The fixture gives the context a grid factory that makes a
 * ResultGrid from a registry definition by name. typeText plays the operator: it makes the cell
 * current, checks the text against the column type and validation rule, then calls onItemChanged.
 * The text is stored only on the handler's answer 0. typeText returns -1 for a refused text, -2
 * for a bad cell, -3 for a read-only grid, and otherwise the handler's answer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/dataview/registry.h"
#include "host/dataview/result_grid.h"
#include "host/db/transaction.h"
#include "host/ui/grid_control.h"
#include "tests/host/ui/test_window.h"

using host::db::kSqlOk;

namespace host::ui {
namespace {

namespace fs = std::filesystem;
using testing::LoggingWindow;
using testing::TestContext;
using Log = std::vector<std::string>;

// The qty rule refuses negatives with its own message. The update section lets update write qty
// and amt back to t_lines by item_no.
const char* kLines = R"(name: ic_d_test_lines
arguments:
  - name: sheet_no
    type: string
sql: select item_no, qty, amt from t_lines where sheet_no = :sheet_no order by item_no
columns:
  - name: item_no
    db: t_lines.item_no
    type: char(13)
  - name: qty
    db: t_lines.qty
    type: decimal(4)
    validation: number(gettext()) >= 0
    validation_message: 数量不能为负数！
  - name: amt
    db: t_lines.amt
    type: decimal(2)
update:
  table: t_lines
  updatable: [qty, amt]
  keys: [item_no]
)";

// A second definition with no arguments, used to test swapping definitions.
const char* kCodes = R"(name: ic_d_test_codes
sql: select code from t_codes
columns:
  - name: code
    db: t_codes.code
    type: char(4)
)";

// A window with the line grid dw_2 over an in-memory table of two lines.
struct GridFixture : ::testing::Test {
    // The folder name includes the running test's name, so each test writes and removes its own
    // folder.
    fs::path root = fs::temp_directory_path() /
                    ("jxc_grid_" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Members are destroyed in reverse order of declaration, so the window and its grid control go
    // before the registry and the connection they use.
    std::unique_ptr<db::Transaction> tx = db::Transaction::connect(":memory:").valueOr(nullptr);
    std::unique_ptr<dataview::Registry> registry;
    TestContext t;
    std::unique_ptr<LoggingWindow> w;
    GridControl* dw = nullptr;

    GridFixture() {
        fs::remove_all(root);
        fs::create_directories(root / "views" / "test");
        std::ofstream(root / "views" / "test" / "ic_d_test_lines.yaml") << kLines;
        std::ofstream(root / "views" / "test" / "ic_d_test_codes.yaml") << kCodes;
        registry = std::make_unique<dataview::Registry>(root.string());
        tx->executeScript(
            "create table t_lines(sheet_no text, item_no text primary key, qty numeric, amt "
            "numeric);"
            "insert into t_lines values('S1', 'A001', 1, 10), ('S1', 'A002', 2, 20), ('S2', "
            "'B001', 5, 50);"
            "create table t_codes(code text); insert into t_codes values('01');");
        EXPECT_EQ(tx->commit(), kSqlOk);
        // Giving the context tx lets retrieve and update run on this connection.
        t.context.setTransaction(tx.get()).setGridFactory([this](const std::string& name) {
            auto definition = registry->find(name);
            return definition ? std::make_unique<dataview::ResultGrid>(definition, registry.get())
                              : nullptr;
        });
        w = std::make_unique<LoggingWindow>(t.context);
        dw = &w->add<GridControl>("dw_2");
        w->open();
        EXPECT_TRUE(dw->setDefinition("ic_d_test_lines"));
        // Sheet S1 has A001 and A002, so rows 1 and 2 hold quantities 1 and 2.
        EXPECT_EQ(dw->retrieve({Value("S1")}), 2);
        w->log.clear();
    }
    ~GridFixture() override { fs::remove_all(root); }

    // Reads a row's qty straight from the grid, not from the edit text.
    Value qty(long row) { return dw->grid().getItem(row, "qty"); }
};

// An answer to the message box is queued before each refused text. A refusal leaves qty at 1 and
// never calls onItemChanged. The box shows the rule's own message.
TEST_F(GridFixture, AFailingValidationRuleShowsItsMessageAndRejectsTheText) {
    int itemChanged = 0;
    dw->onItemChanged = [&](long, const std::string&, const std::string&) {
        return ++itemChanged, 0;
    };
    t.ui.answerMessageBox(1, "数量不能为负数");
    EXPECT_EQ(dw->typeText(1, "qty", "-3"), -1);
    EXPECT_EQ(itemChanged, 0);
    EXPECT_EQ(qty(1), Value(Decimal(1)));
    ASSERT_EQ(t.ui.messageBoxes().size(), 1u);
    EXPECT_EQ(t.ui.messageBoxes()[0].shape.title, "进销存");
    EXPECT_EQ(t.ui.messageBoxes()[0].shape.text, "数量不能为负数！");
    // Text that is no number at all is refused the same way, before the rule.
    t.ui.answerMessageBox(1);
    EXPECT_EQ(dw->typeText(1, "qty", "abc"), -1);
    EXPECT_EQ(itemChanged, 0);
    ASSERT_EQ(dw->typeText(1, "qty", "0"), 0);
    EXPECT_EQ(itemChanged, 1);
    EXPECT_EQ(qty(1), Value(Decimal(0)));
}

// The column is matched whatever its case and reaches the handler in lower case. An edit the
// handler makes to another column stays even when its answer refuses the text. Answers 1 and 2
// come back as typeText's result and leave qty at 2.
TEST_F(GridFixture, ItemChangedDecidesWhetherTheTextIsStored) {
    struct Case {
        int handlerAnswer;
        int expected;
        bool stored;
    } cases[] = {{0, 0, true}, {1, 1, false}, {2, 2, false}};
    for (const Case& c : cases) {
        ASSERT_EQ(dw->retrieve({Value("S1")}), 2);
        Log seen;
        dw->onItemChanged = [&](long row, const std::string& column, const std::string& text) {
            seen.push_back(std::to_string(row) + " " + column + " " + text);
            dw->grid().setItem(row, "amt", Value(Decimal(99)));  // stays whatever the answer
            return c.handlerAnswer;
        };
        EXPECT_EQ(dw->typeText(2, "QTY", "7"), c.expected) << c.handlerAnswer;
        EXPECT_EQ(seen, (Log{"2 qty 7"}));
        EXPECT_EQ(qty(2), Value(Decimal(c.stored ? 7 : 2))) << c.handlerAnswer;
        EXPECT_EQ(dw->grid().getItem(2, "amt"), Value(Decimal(99)));
    }
    EXPECT_TRUE(t.ui.messageBoxes().empty());
}

// Work posted from the handler runs after typeText stores the text, so it sees 4 where the handler
// saw the old 1.
TEST_F(GridFixture, WorkPostedByItemChangedRunsAfterTheValueIsStored) {
    Log log;
    dw->onItemChanged = [&](long row, const std::string&, const std::string&) {
        log.push_back("itemchanged sees " + qty(row).toString());
        w->post([&, row] { log.push_back("posted sees " + qty(row).toString()); });
        return 0;
    };
    EXPECT_EQ(dw->typeText(1, "qty", "4"), 0);
    EXPECT_EQ(log, (Log{"itemchanged sees 1", "posted sees 4"}));
}

// Row focus fires only when the row changes, and item focus only when the cell changes.
TEST_F(GridFixture, TypingMovesTheCurrentCellWithFocusEvents) {
    Log log;
    dw->onRowFocusChanged = [&](long row) { log.push_back("row " + std::to_string(row)); };
    dw->onItemFocusChanged = [&](long row, const std::string& column) {
        log.push_back("item " + std::to_string(row) + " " + column);
    };
    dw->typeText(2, "amt", "5");
    dw->typeText(2, "qty", "5");
    dw->typeText(2, "qty", "6");  // same cell: no focus change
    EXPECT_EQ(log, (Log{"row 2", "item 2 amt", "item 2 qty"}));
    EXPECT_EQ(dw->row(), 2);
    EXPECT_EQ(dw->column(), "qty");
}

// Row 3 lies past the two retrieved rows, and "nothing" is not a column.
TEST_F(GridFixture, BadCellsAndReadOnlyGridsRefuseTyping) {
    EXPECT_EQ(dw->typeText(3, "qty", "1"), -2);
    EXPECT_EQ(dw->typeText(1, "nothing", "1"), -2);
    dw->setReadOnly(true);
    EXPECT_EQ(dw->typeText(1, "qty", "1"), -3);
    EXPECT_EQ(qty(1), Value(Decimal(1)));
}

// An acceptText called from inside onItemChanged does not raise the event again. The outer
// acceptText returns 1, stores 8 and clears the pending edit text.
TEST_F(GridFixture, AcceptTextInsideItemChangedDoesNotRaiseItAgain) {
    int calls = 0;
    dw->onItemChanged = [&](long, const std::string&, const std::string&) {
        ++calls;
        dw->acceptText();
        return 0;
    };
    dw->setRow(1);
    dw->setColumn("qty");
    dw->setEditText("8");
    EXPECT_EQ(dw->acceptText(), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(qty(1), Value(Decimal(8)));
    EXPECT_FALSE(dw->editText().has_value());
}

// A nonzero answer from onUpdateStart cancels the write: update returns 0 and the database keeps
// qty 1. With no handler, update writes the 9 and returns 1.
TEST_F(GridFixture, UpdateStartCanCancelTheWrite) {
    ASSERT_EQ(dw->typeText(1, "qty", "9"), 0);
    dw->onUpdateStart = [] { return 1L; };
    EXPECT_EQ(dw->update(), 0);
    EXPECT_TRUE(dw->lastUpdateCancelled());
    EXPECT_EQ(tx->selectValue("select qty from t_lines where item_no = 'A001'")
                  .value()
                  .value_or(host::Value())
                  .toString(),
              "1");
    dw->onUpdateStart = nullptr;
    EXPECT_EQ(dw->update(), 1);
    EXPECT_FALSE(dw->lastUpdateCancelled());
    EXPECT_EQ(tx->selectValue("select qty from t_lines where item_no = 'A001'")
                  .value()
                  .value_or(host::Value())
                  .toDecimal(),
              std::optional<Decimal>(Decimal(9)));
}

// reference shows a grid the test owns. Once the control is destroyed, typing into that grid must
// no longer call the control's handler, whose captured counter no longer exists.
TEST_F(GridFixture, AReferencedGridOutlivesItsControl) {
    dataview::ResultGrid shared(registry->find("ic_d_test_lines"), registry.get());
    shared.setTransaction(tx.get());
    ASSERT_EQ(shared.retrieve({Value("S2")}), 1);
    {
        LoggingWindow other(t.context);
        auto& view = other.add<GridControl>("dw_view");
        view.reference(&shared);
        int calls = 0;
        view.onItemChanged = [&](long, const std::string&, const std::string&) {
            return ++calls, 0;
        };
        EXPECT_EQ(view.typeText(1, "qty", "6"), 0);
        EXPECT_EQ(calls, 1);
    }
    // The control is gone; typing into the grid directly must not reach it.
    EXPECT_TRUE(shared.setText(1, "qty", "7").accepted);
    EXPECT_EQ(shared.getItem(1, "qty"), Value(Decimal(7)));
}

// A failed setDefinition keeps the old definition and raises nothing. A good one raises
// onConstructed, and retrieve raises onRetrieveEnd with the row count and makes row 1 current.
TEST_F(GridFixture, SwappingTheDefinitionRaisesConstructedAndRetrieveEnd) {
    Log log;
    dw->onConstructed = [&] { log.push_back("constructed " + dw->definitionName()); };
    dw->onRetrieveEnd = [&](long rows) { log.push_back("retrieved " + std::to_string(rows)); };
    EXPECT_FALSE(dw->setDefinition("ic_d_nowhere"));
    EXPECT_EQ(dw->definitionName(), "ic_d_test_lines");
    EXPECT_TRUE(dw->setDefinition("ic_d_test_codes"));
    EXPECT_EQ(dw->retrieve(), 1);
    EXPECT_EQ(log, (Log{"constructed ic_d_test_codes", "retrieved 1"}));
    EXPECT_EQ(dw->row(), 1);
}

}  // namespace
}  // namespace host::ui
