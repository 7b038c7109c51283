/*
 * Fills a fresh schema database with a small March stock flow and turns report layouts into text,
 * so the report tests can compare whole reports as lists of strings. FlowReports opens the
 * database and runs kFlow in SetUp. Its march helper opens a named view's grid over that same
 * transaction, retrieves the drop-down lists, then retrieves the rows for March. render flattens
 * each layout line into its kind letter and shown cell texts, and headings does the same for the
 * heading rows.
 */
#pragma once
// A small stock flow over the real schema for the report tests: receipts, an
// outgoing and an incoming "O", a transfer between two warehouses, a count
// gain and a count loss, a row with an unknown direction and a row outside
// the period; the transfer's documents; and a text form of report layouts.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/dataview/report_layout.h"
#include "host/dataview/result_grid.h"
#include "tests/views/view_database.h"

namespace report_test {

// Each ic_t_flow row's direction is in db_no: '+', '-', or '*' on the XX0001 row. PD0002 stores a
// quantity of -1 under '-'. PI0003 falls in April, so a March retrieve leaves it out. IO0001
// appears twice, leaving 0001 and entering 0002, matching its master row's branch_no and
// d_branch_no. Of the four master sheets, only IO0002 has approve_flag '0'.
inline const char* kFlow = R"SQL(
INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('0001', '总仓'), ('0002', '一店');
INSERT INTO bi_t_item_info (item_no, item_subno, item_name, item_clsno, unit_no) VALUES
  ('6901', '01', '饼干', '01', '包'), ('6902', '02', '牛奶', '02', '盒');
INSERT INTO bi_t_item_cls (item_clsno, item_clsname) VALUES ('01', '食品'), ('02', '饮料');
INSERT INTO sys_t_trans_code (trans_no, trans_name) VALUES
  ('A', '进货入库'), ('O', '其他'), ('G', '调拨'), ('P', '盘点'), ('J', '报损');
INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES ('S001', 'S', '甲供应商');
INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, item_no, oper_date, real_qty, in_price, sale_price) VALUES
  ('PI0001', 'A', '+', '0001', '6901', '2024-03-01 09:00:00', 10, 2.5, 3.8),
  ('PI0002', 'A', '+', '0001', '6902', '2024-03-02 10:00:00', 20, 4, 5.5),
  ('OO0001', 'O', '-', '0001', '6901', '2024-03-03 11:00:00', 2, 2.5, 3.8),
  ('OO0002', 'O', '+', '0002', '6902', '2024-03-03 12:00:00', 1, 4, 5.5),
  ('IO0001', 'G', '-', '0001', '6902', '2024-03-04 08:00:00', 5, 4, 5.5),
  ('IO0001', 'G', '+', '0002', '6902', '2024-03-04 08:00:00', 5, 4, 5.5),
  ('PD0001', 'P', '+', '0002', '6902', '2024-03-05 18:00:00', 2, 4, 5.5),
  ('PD0002', 'P', '-', '0001', '6901', '2024-03-05 18:00:00', -1, 2.5, 3.8),
  ('XX0001', 'J', '*', '0001', '6901', '2024-03-06 09:00:00', 4, 2.5, 3.8),
  ('PI0003', 'A', '+', '0001', '6901', '2024-04-01 00:00:01', 99, 1, 1);
INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, approve_flag, oper_date, branch_no, d_branch_no,
                                     supcust_no, inout_amount, oper_id) VALUES
  ('PI0001', 'A', '+', '1', '2024-03-01 09:00:00', '0001', NULL, 'S001', 25, NULL),
  ('OO0001', 'O', '-', '1', '2024-03-03 11:00:00', '0001', NULL, NULL, 7.6, NULL),
  ('IO0001', 'G', '-', '1', '2024-03-04 08:00:00', '0001', '0002', NULL, 20, NULL),
  ('IO0002', 'G', '-', '0', '2024-03-04 09:00:00', '0001', '0002', NULL, 8, NULL);
INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, in_qty, orgi_price, valid_price) VALUES
  ('IO0001', '6902', 5, 4, 4.2),
  ('IO0001', '6901', 3, 2.5, NULL),
  ('IO0002', '6902', 2, 4, 4);
)SQL";

// One text line per report line: a letter for its kind, then the cells
// separated by '|', trailing empty cells left out.
inline std::vector<std::string> render(const host::dataview::ReportLayout& layout) {
    using host::dataview::LineKind;
    std::vector<std::string> out;
    for (const auto& line : layout.lines) {
        // Starts as "?" so that a kind the switch does not handle still yields a line instead of
        // an empty string.
        const char* kind = "?";
        switch (line.kind) {
            case LineKind::PageHeader:
                kind = "P";
                break;
            case LineKind::GroupHeader:
                kind = "H";
                break;
            case LineKind::Detail:
                kind = "D";
                break;
            case LineKind::GroupTrailer:
                kind = "T";
                break;
            case LineKind::Summary:
                kind = "S";
                break;
            case LineKind::PageFooter:
                kind = "F";
                break;
        }
        // Trailing cells whose shown text is empty are dropped, so cells "a", "", "" render as
        // "D|a". Empty cells before a non-empty one stay as empty fields, as in "D||b".
        size_t last = line.cells.size();
        while (last > 0 && line.cells[last - 1].shown().empty()) --last;
        std::string text = kind;
        // Every cell is preceded by '|', so a line without shown cells, such as a page header,
        // renders as the bare letter "P".
        for (size_t i = 0; i < last; ++i) text += "|" + line.cells[i].shown();
        out.push_back(text);
    }
    return out;
}

// One text line per heading row, each ending in a newline. Each heading is followed by '|', with
// "*n" appended first when it spans n > 1 columns, so a heading spanning three columns reads
// "X*3|".
inline std::string headings(const host::dataview::ReportLayout& layout) {
    std::string out;
    for (const auto& row : layout.headings) {
        for (const auto& h : row)
            out += h.text + (h.span > 1 ? "*" + std::to_string(h.span) : "") + "|";
        out += "\n";
    }
    return out;
}

class FlowReports : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own database; the ASSERT ends SetUp before the script runs if it
        // could not be opened.
        tx = views_test::openSchemaDatabase();
        ASSERT_TRUE(tx);
        views_test::runScript(*tx, kFlow);
    }
    // The report over March 2024, with its drop-down lists retrieved.
    std::unique_ptr<host::dataview::ResultGrid> march(const std::string& view) {
        auto grid = views_test::openGrid(view, *tx);
        // A view that cannot be opened yields null, which callers check with ASSERT_TRUE.
        if (!grid) return nullptr;
        // Drop-down lists are retrieved before the rows, so that shown texts can be the names from
        // those lists rather than the stored codes.
        host::dataview::retrieveDropDowns(*grid);
        // The two arguments are the first and last second of March, which keeps the 2024-04-01
        // 00:00:01 receipt out of every report.
        long n = grid->retrieve({host::Value(*host::DateTime::parse("2024-03-01 00:00:00")),
                                 host::Value(*host::DateTime::parse("2024-03-31 23:59:59"))});
        // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function returning a
        // value. A failed retrieve still returns the grid, and the message carries lastError.
        EXPECT_GE(n, 0) << grid->lastError();
        return grid;
    }
    views_test::SchemaDatabase tx;
};

}  // namespace report_test
