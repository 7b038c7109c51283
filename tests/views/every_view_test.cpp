// Every definition under views/ loads through the registry, binds its
// expressions, names real tables and columns of the schema, and retrieves
// against a fresh database with the real schema, both empty and with sample
// rows; drop-down children load and retrieve too.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/views/view_database.h"

namespace {

using host::Value;
using host::dataview::ArgumentType;
using host::dataview::Definition;
using host::dataview::EditKind;
using host::dataview::ResultGrid;
using host::db::Transaction;
using views_test::openGrid;
using views_test::openSchemaDatabase;
using views_test::registry;
using views_test::runScript;

// One row or two of everything the views read, dated inside 2024-03 and
// approved, so that each view of the documents and the host finds rows.
const char* kSampleRows = R"SQL(
INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('0001', '总仓'), ('0002', '一店');
INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES ('S001', 'S', '甲供应商'), ('C001', 'C', '乙客户');
INSERT INTO sa_t_operator_i (oper_id, oper_name) VALUES ('1001', '张三');
INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag) VALUES ('01', '食品', '0'), ('B1', '品牌一', '1'), ('N1', '品名一', '2');
INSERT INTO bi_t_item_info (item_no, item_subno, item_name, item_size, unit_no, item_clsno, sup_no, price, sale_price, num1, num2, other3)
  VALUES ('6901', '01', '饼干', '200g', '包', '01', 'S001', 2.5, 3.8, 12, 0, '箱');
INSERT INTO bi_t_currency_info (coin_no, coin_name, coin_rate) VALUES ('USD', '美元', 7.1);
INSERT INTO sys_t_trans_code (trans_no, trans_name) VALUES ('A', '进货入库'), ('G', '调拨'), ('P', '盘点'), ('J', '报损');
INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, supcust_no, total_amount, inout_amount, approve_flag,
    oper_date, oper_id, branch_no, d_branch_no, pay_date, work_date)
  VALUES ('PI0001', 'A', '+', 'S001', 25, 25, '1', '2024-03-10 09:00:00', '1001', '0001', NULL, '2024-03-10 00:00:00', '2024-03-10 09:00:00'),
         ('IO0001', 'G', '+', ' ', 38, 38, '1', '2024-03-11 09:00:00', '1001', '0001', '0002', '2024-03-11 00:00:00', '2024-03-11 09:00:00');
INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, unit_no, in_qty, valid_price, orgi_price, sub_amount, tax, valid_date, other2, other3)
  VALUES ('PI0001', '6901', '包', 10, 2.5, 3.8, 25, 0.13, '2025-03-10 00:00:00', '0.83', '25'),
         ('IO0001', '6901', '包', 10, 3.8, 2.5, 38, 0, NULL, '90.00', NULL);
INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, item_no, oper_date, real_qty, in_price, sale_price)
  VALUES ('PI0001', 'A', '+', '0001', '6901', '2024-03-10 09:00:00', 10, 2.5, 3.8),
         ('JO0001', 'J', '-', '0001', '6901', '2024-03-12 09:00:00', 2, 2.5, 3.8),
         ('PD0001', 'P', '-', '0001', '6901', '2024-03-13 09:00:00', -1, 2.5, 3.8);
INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES ('0001', '6901', 7, 2.5);
INSERT INTO ic_t_check_master (sheet_no, approve_flag, oper_date, oper_id, branch_no, meno, check_date)
  VALUES ('PD0001', '1', '2024-03-13 09:00:00', '1001', '0001', '一', '2024-03-13 09:00:00');
INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, sale_price, stock_qty, balance_qty)
  VALUES ('PD0001', '6901', 6, 2.5, 3.8, 7, -1);
)SQL";

// Views that read nothing from the database: their grids are filled by the windows.
const std::set<std::string> kNoTableViews = {"pub_dw_dummy", "pub_d_sheet_footer",
                                             "pub_d_pdtdata_import", "pub_d_sheet_setup"};

// Lower-cases byte by byte, casting each char to unsigned char first as std::tolower requires, so
// bytes above 127 are not passed as negative values; this lets argument, table and column names be
// compared regardless of case.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Sample argument values: "%" for texts (the LIKE patterns), the whole of 2024 for dates.
std::vector<std::vector<Value>> sampleArguments(const Definition& d) {
    // One list per argument, in the definition's order, which is the form retrieveLists takes.
    std::vector<std::vector<Value>> args;
    // The first date or date-time argument gets the start of 2024 and every later one gets its
    // end, so a from/to pair spans the whole year and covers the sample rows dated 2024-03.
    bool firstDate = true;
    for (const auto& a : d.arguments) {
        Value v;
        switch (a.type) {
            // Text arguments are chosen by lower-cased name, so a definition may spell an argument
            // in any case; any name not listed gets "%".
            case ArgumentType::String:
                // An item list is a JSON array of item numbers, a list of
                // movements one of movement codes, bound whole.
                if (lower(a.name) == "as_items")
                    v = Value(R"(["6901"])");
                else if (lower(a.name) == "as_moves" || lower(a.name) == "as_lots")
                    v = Value(R"(["A","F","E","O+","I","D","K","J","O-","G","P","S"])");
                else
                    v = Value("%");
                break;
            case ArgumentType::Number:
            case ArgumentType::Decimal:
                // Numeric arguments are zero.
                v = Value(0);
                break;
            case ArgumentType::Date:
            case ArgumentType::DateTime:
                v = Value(*host::DateTime::parse(firstDate ? "2024-01-01 00:00:00"
                                                           : "2024-12-31 23:59:59"));
                firstDate = false;
                break;
        }
        // A list argument is bound with two copies of the value, so list binding is exercised with
        // more than one element; every other argument gets a single value.
        args.push_back(a.list ? std::vector<Value>{v, v} : std::vector<Value>{v});
    }
    return args;
}

// Column names of a table (or view) of the schema, lower case; empty when none.
std::set<std::string> tableColumns(Transaction& tx, const std::string& table) {
    // A failed columnsOf yields an empty set, which callers read as "no such table".
    std::set<std::string> names;
    for (const std::string& name : tx.columnsOf(table).valueOr(std::vector<std::string>{}))
        names.insert(lower(name));
    return names;
}

// The same registry names feed both the parameterised suite and the registry check at the end.
std::vector<std::string> viewNames() {
    return registry().names();
}

// The test parameter is a view name from the registry.
class EveryView : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryView, LoadsAndNamesRealColumns) {
    auto found = registry().load(GetParam());
    ASSERT_TRUE(found) << found.message();
    auto def = std::move(found).value();
    // The definition's own name, lower-cased, must equal the registry name it was loaded under.
    EXPECT_EQ(lower(def->name), GetParam()) << "the file name differs from the definition's name";
    auto tx = openSchemaDatabase();
    ASSERT_TRUE(tx);
    for (const auto& c : def->columns) {
        // Columns with no database name are skipped, since there is no table to check them
        // against.
        if (c.dbName.empty()) continue;
        // dbName is read as "table.column". Without a dot, find returns npos, so the table is the
        // whole name and dot + 1 wraps to 0, making the column the whole name as well.
        auto dot = c.dbName.find('.');
        std::string table = lower(c.dbName.substr(0, dot)),
                    column = lower(c.dbName.substr(dot + 1));
        auto columns = tableColumns(*tx, table);
        // ASSERT ends this test at the first missing table, before any column lookups against it.
        ASSERT_FALSE(columns.empty()) << c.name << ": no table " << table;
        EXPECT_TRUE(columns.count(column)) << c.name << ": no column " << c.dbName;
    }
    // The update settings are checked only when the definition names a table to write.
    if (!def->update.table.empty()) {
        EXPECT_FALSE(tableColumns(*tx, lower(def->update.table)).empty())
            << "no update table " << def->update.table;
        // Key columns and updatable columns are both written, so each must be bound to the update
        // table.
        std::vector<std::string> written = def->update.keys;
        written.insert(written.end(), def->update.updatable.begin(), def->update.updatable.end());
        for (const auto& name : written) {
            const auto& c = def->columns[static_cast<size_t>(def->columnIndex(name))];
            // Only the table part of the column's binding is compared, ignoring case.
            EXPECT_EQ(lower(c.dbName.substr(0, c.dbName.find('.'))), lower(def->update.table))
                << name << " is written but bound to " << c.dbName;
        }
    }
}

// Each test opens its own database with the real schema, so rows loaded here do not reach other
// tests.
TEST_P(EveryView, RetrievesFromEmptyAndSampleDatabase) {
    auto tx = openSchemaDatabase();
    ASSERT_TRUE(tx);
    auto grid = openGrid(GetParam(), *tx);
    ASSERT_TRUE(grid);
    const Definition& d = grid->definition();
    auto args = sampleArguments(d);

    // On the empty schema every view must return exactly zero rows; a negative count is an error
    // and is reported through lastError.
    EXPECT_EQ(grid->retrieveLists(args), 0) << grid->lastError();

    // The sample rows go into the same database, and the same arguments are retrieved again.
    runScript(*tx, kSampleRows);
    long rows = grid->retrieveLists(args);
    ASSERT_GE(rows, 0) << grid->lastError();
    // Only definitions whose source lies under views/documents/ or views/host/ are required to
    // find a sample row; the others may return nothing with these arguments.
    bool ownView = d.source.find("views/documents/") != std::string::npos ||
                   d.source.find("views/host/") != std::string::npos;
    // The views in kNoTableViews read no table, so they are exempt from the row check.
    if (ownView && !kNoTableViews.count(lower(d.name))) {
        EXPECT_GT(rows, 0) << "no sample row is retrieved";
    }

    // A new row takes every initial value; then every computed field,
    // visibility and protect expression is evaluated on every row.
    ASSERT_GT(grid->insertRow(0), 0) << grid->lastError();
    // This loop runs over every row, including the one just inserted. The results are discarded:
    // the loop only exercises every visibility, protect and computed-field expression.
    for (long r = 1; r <= grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            grid->columnVisible(c, r);
            grid->columnProtected(c, r);
        }
        for (const auto& f : d.computed) grid->getItem(r, f.name);
    }
    // Initial values are checked on the last row, the one the test treats as new.
    for (size_t c = 0; c < d.columns.size(); ++c) {
        const auto& col = d.columns[c];
        // "today" and "now" are left out of the check. For any other initial value, a null means
        // its text did not convert to the column's type.
        if (col.initial && lower(*col.initial) != "today" && lower(*col.initial) != "now") {
            EXPECT_FALSE(grid->getItem(grid->rowCount(), static_cast<int>(c)).isNull())
                << col.name << ": initial value '" << *col.initial << "' does not convert to "
                << col.type.toString();
        }
    }
}

TEST_P(EveryView, DropDownChildrenRetrieveTheirColumns) {
    auto tx = openSchemaDatabase();
    ASSERT_TRUE(tx);
    // Sample rows are loaded first, so every drop-down child has rows to return.
    runScript(*tx, kSampleRows);
    auto grid = openGrid(GetParam(), *tx);
    ASSERT_TRUE(grid);
    for (const auto& c : grid->definition().columns) {
        // Only drop-down columns have a child grid to check.
        if (c.edit.kind != EditKind::DropDown) continue;
        auto found = grid->getChild(c.name);
        ASSERT_TRUE(found) << c.name << ": " << found.message();
        ResultGrid* child = *found;
        // The child must hold both the column it shows and the column whose value goes into the
        // parent.
        EXPECT_GE(child->columnIndex(c.edit.displayColumn), 0)
            << c.edit.child << " has no " << c.edit.displayColumn;
        EXPECT_GE(child->columnIndex(c.edit.dataColumn), 0)
            << c.edit.child << " has no " << c.edit.dataColumn;
        // The child is retrieved with no arguments and must return at least one row from the
        // sample data.
        EXPECT_GT(child->retrieve(), 0) << c.edit.child << ": " << child->lastError();
    }
}

// One instance per registry name, each test named after its view; googletest only accepts names
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Views, EveryView, ::testing::ValuesIn(viewNames()),
                         [](const ::testing::TestParamInfo<std::string>& paramInfo) {
                             return paramInfo.param;
                         });

// A fixed list of document and host views must be in the registry, so the parameterised suite
// cannot pass by having these names missing from it.
TEST(ViewRegistry, FindsTheDocumentAndHostViews) {
    auto names = viewNames();
    std::set<std::string> have(names.begin(), names.end());
    for (const char* n :
         {"ic_d_form_supply_master", "ic_d_form_supsend_master", "ic_d_form_customer_master",
          "ic_d_form_interuse_master", "ic_d_form_io_master", "ic_d_inout_pifrom_detail",
          "ic_d_inout_pifrom_detail_01", "ic_d_inout_pifrom_detail_mbow", "ic_d_redeploy_detail",
          "ic_d_inout_from_detail", "bi_d_branch_ds_info", "bi_d_supcus_ds_info", "sa_d_oper",
          "bi_d_item_cls_select", "bi_d_item_unit_ds_info"})
        EXPECT_TRUE(have.count(n)) << n;
}

}  // namespace
