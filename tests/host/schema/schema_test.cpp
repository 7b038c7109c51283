#include "host/schema/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "host/db/transaction.h"
#include "host/schema/procedures.h"
#include "tests/support/test_database.h"

using host::db::kSqlFailed;
using host::db::kSqlOk;

namespace {

using host::Value;
using host::db::Transaction;

struct ColumnInfo {
    std::string type;
    std::string defaultValue;
    bool primaryKey = false;
};

// The catalogue as SQLite tells it; on the server the same from its own
// catalogue, its type names and defaults written as SQLite keeps them.
constexpr const char* kSqliteColumns =
    "SELECT name, type, dflt_value, pk FROM pragma_table_info(?)";
constexpr const char* kServerColumns =
    "SELECT a.attname, replace(replace(format_type(a.atttypid, a.atttypmod), "
    "'character varying', 'varchar'), ' without time zone', ''), "
    "regexp_replace(pg_get_expr(d.adbin, d.adrelid), '::[a-z ]+$', ''), "
    "CASE WHEN EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid AND i.indisprimary "
    "AND a.attnum = ANY (i.indkey)) THEN 1 ELSE 0 END "
    "FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
    "WHERE a.attrelid = ?::regclass AND a.attnum > 0 AND NOT a.attisdropped";
constexpr const char* kSqliteObjects = "SELECT name FROM sqlite_master WHERE type = ?";
constexpr const char* kServerObjects =
    "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname = current_schema() AND c.relkind = CASE ? WHEN 'table' THEN 'r' "
    "WHEN 'index' THEN 'i' WHEN 'view' THEN 'v' END";

class SchemaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        JXC_SKIP_WITHOUT_SERVER();
        database_ = std::make_unique<testing_support::TestDatabase>(false);
        tx = database_->connect();
        ASSERT_TRUE(tx);
    }

    std::map<std::string, ColumnInfo> columns(const std::string& table) {
        std::map<std::string, ColumnInfo> result;
        auto st = tx->prepare(testing_support::onServer() ? kServerColumns : kSqliteColumns);
        EXPECT_TRUE(st.valid()) << tx->sqlerrtext();
        st.bindText(1, table);
        while (st.step() == host::db::kSqlOk) {
            ColumnInfo info;
            info.type = std::string(st.columnText(1));
            info.defaultValue = st.columnIsNull(2) ? "" : std::string(st.columnText(2));
            info.primaryKey = st.columnInt(3) != 0;
            result[std::string(st.columnText(0))] = info;
        }
        st.reset();
        return result;
    }

    std::set<std::string> objects(const std::string& type) {
        std::set<std::string> names;
        auto st = tx->prepare(testing_support::onServer() ? kServerObjects : kSqliteObjects);
        st.bindText(1, type);
        while (st.step() == host::db::kSqlOk) names.insert(std::string(st.columnText(0)));
        st.reset();
        return names;
    }

    // The rows of `sql`, "a|b" a line, null as "null".
    std::string rows(const char* sql) {
        std::string out;
        auto st = tx->prepare(sql);
        while (st.step() == host::db::kSqlOk) {
            for (int c = 0; c < st.columnCount(); ++c)
                out += (st.columnIsNull(c) ? std::string("null") : std::string(st.columnText(c))) +
                       (c + 1 < st.columnCount() ? "|" : "\n");
        }
        st.reset();
        return out;
    }

    std::unique_ptr<testing_support::TestDatabase> database_;  // goes after tx
    std::unique_ptr<Transaction> tx;
};

TEST_F(SchemaTest, CreatesEveryTableAndIsIdempotent) {
    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    EXPECT_FALSE(tx->inTransaction());
    auto tables = objects("table");
    auto names = schema::tableNames();
    ASSERT_GT(names.size(), 20u);
    for (const auto& name : names) EXPECT_TRUE(tables.count(name)) << name;
    // No table is defined twice across the scripts.
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());

    tx->execute("INSERT INTO bi_t_branch_info (branch_no, branch_name) VALUES ('000001', 'x')");
    ASSERT_EQ(tx->commit(), kSqlOk);
    auto indexesBefore = objects("index");

    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    EXPECT_EQ(objects("table"), tables);
    EXPECT_EQ(objects("index"), indexesBefore);
    EXPECT_EQ(tx->selectValue("SELECT count(*) FROM bi_t_branch_info")
                  .value()
                  .value_or(host::Value())
                  .integer(),
              1);
    EXPECT_EQ(schema::storedVersion(*tx), schema::kVersion);
}

TEST_F(SchemaTest, KeyTablesHaveTheirKeyColumns) {
    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    struct Case {
        const char* table;
        std::vector<const char*> columns;
    };
    const Case cases[] = {
        {"bi_t_item_info",
         {"item_no", "item_subno", "item_name", "py_str", "unit_no", "item_clsno", "sup_no",
          "price", "sale_price", "num1", "num2", "display_flag"}},
        {"bi_t_item_cls", {"item_clsno", "item_clsname", "item_flag", "counter_flag"}},
        {"bi_t_supcust_info",
         {"supcust_no", "supcust_flag", "sup_name", "check_out_flag", "check_out_date",
          "check_out_day", "other3"}},
        {"ic_t_inout_store_master",
         {"sheet_no", "trans_no", "db_no", "voucher_no", "supcust_no", "total_amount",
          "approve_flag", "oper_date", "branch_no", "d_branch_no", "pay_date", "work_date",
          "coin_no"}},
        {"ic_t_inout_store_detail",
         {"flow_id", "sheet_no", "item_no", "unit_factor", "in_qty", "valid_price", "orgi_price",
          "sub_amount", "tax", "valid_date"}},
        {"ic_t_flow",
         {"sheet_no", "voucher_no", "trans_no", "db_no", "branch_no", "d_branch_no", "supcust_no",
          "item_no", "oper_date", "real_qty", "in_price", "sale_price", "sheet_amount", "memo"}},
        {"ic_t_branch_stock", {"branch_no", "item_no", "stock_qty", "cost_price", "display_flag"}},
        {"ic_t_check_master",
         {"sheet_no", "approve_flag", "branch_no", "meno", "check_date", "count_no"}},
        {"ic_t_check_detail",
         {"flow_id", "sheet_no", "item_no", "real_qty", "stock_qty", "balance_qty", "memo"}},
        {"ic_t_check_count",
         {"count_no", "branch_no", "meno", "begin_date", "bak_date", "bak_flow"}},
        {"ic_t_check_bak", {"count_no", "branch_no", "item_no", "stock_qty", "cost_price"}},
        {"co_t_order_main",
         {"sheet_no", "trans_no", "sup_no", "branch_no", "approve_flag", "order_status",
          "valid_date"}},
        {"co_t_order_child", {"sheet_no", "item_no", "order_qnty", "in_price", "tax_rate"}},
        {"pos_t_saleflow",
         {"com_no", "flow_no", "branch_no", "item_no", "source_price", "sale_price", "sale_qnty",
          "sale_money", "sell_way", "oper_date"}},
        {"sa_t_operator_i", {"oper_id", "oper_name", "oper_pw", "oper_status"}},
        {"sa_t_oper_grant", {"oper_id", "win_name", "grant_flag"}},
        {"sys_t_system", {"var_name", "var_value"}},
        {"sys_t_sheet_no", {"sheet_kind", "prefix", "last_no"}},
        {"pos_t_daysum",
         {"branch_no", "item_no", "oper_date", "sale_qnty", "ret_qnty", "giv_qnty", "sale_amount",
          "ret_amount"}},
        {"ic_t_branch_stock_target",
         {"branch_no", "item_no", "min_qty", "max_qty", "display_flag"}},
        {"ic_t_jxc_daysum",
         {"branch_no", "item_no", "oper_date", "avg_inprice", "in_qty", "pi_qty", "out_qty",
          "ls_amt", "deploy_qty", "sale_cost", "start_date", "other3", "flag", "check_qty",
          "check_amt", "sale_cost_tax"}},
        {"ic_t_total_inout_info",
         {"branch_no", "item_no", "oper_date", "init_qty", "settle_amt", "sale_profit", "end_date",
          "check_amt", "ro_qty", "sup_no"}},
        {"ic_t_fifo",
         {"sheet_no", "sup_no", "branch_no", "item_no", "issue_date", "oper_date", "rtn_qty",
          "other1", "other3_amt", "flag"}},
    };
    for (const Case& c : cases) {
        auto cols = columns(c.table);
        ASSERT_FALSE(cols.empty()) << c.table;
        for (const char* col : c.columns) EXPECT_TRUE(cols.count(col)) << c.table << "." << col;
    }
}

TEST_F(SchemaTest, TypesDefaultsAndIndexesAreAsReadersNeedThem) {
    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    auto item = columns("bi_t_item_info");
    EXPECT_EQ(item["item_no"].type, "varchar(13)");
    EXPECT_TRUE(item["item_no"].primaryKey);
    EXPECT_EQ(item["price"].type, "numeric(16,4)");

    auto master = columns("ic_t_inout_store_master");
    EXPECT_EQ(master["sheet_no"].type, "varchar(14)");
    EXPECT_EQ(master["approve_flag"].defaultValue, "'0'");
    EXPECT_EQ(master["display_flag"].defaultValue, "'1'");
    EXPECT_EQ(master["coin_no"].defaultValue, "'RMB'");
    EXPECT_EQ(master["oper_date"].type, "timestamp");

    // Settlement rows start as the result grids start them.
    auto daysum = columns("ic_t_jxc_daysum");
    EXPECT_EQ(daysum["out_price"].defaultValue, "0");
    EXPECT_EQ(daysum["flag"].defaultValue, "'0'");
    EXPECT_EQ(daysum["sale_cost_tax"].defaultValue, "");
    EXPECT_EQ(columns("ic_t_fifo")["other1"].defaultValue, "'0'");
    EXPECT_EQ(columns("ic_t_branch_stock_target")["max_qty"].defaultValue, "100");

    auto indexes = objects("index");
    for (const char* ix : {"ix_ic_t_flow_branch_item_date", "ix_ic_t_flow_voucher",
                           "ix_ic_t_inout_store_detail_sheet", "ix_ic_t_check_detail_sheet"})
        EXPECT_TRUE(indexes.count(ix)) << ix;

    // Identity columns are filled by the database and never reused.
    ASSERT_EQ(tx->execute("INSERT INTO ic_t_flow (voucher_no, real_qty) VALUES ('PI1', 1)"),
              kSqlOk);
    int64_t first = tx->lastInsertId("ic_t_flow", "sheet_no").value();
    ASSERT_EQ(tx->execute("DELETE FROM ic_t_flow"), kSqlOk);
    ASSERT_EQ(tx->execute("INSERT INTO ic_t_flow (voucher_no, real_qty) VALUES ('PI2', 1)"),
              kSqlOk);
    EXPECT_GT(tx->lastInsertId("ic_t_flow", "sheet_no").value(), first);

    // A four-place decimal reads back exactly.
    ASSERT_EQ(
        tx->execute("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) "
                    "VALUES ('000001', '6900000000001', :q, :p)",
                    {{":q", Value(*host::Decimal::parse("123456789.1234"))},
                     {":p", Value(*host::Decimal::parse("0.0001"))}}),
        kSqlOk)
        << tx->sqlerrtext();
    std::vector<Value> row;
    ASSERT_EQ(tx->selectInto("SELECT stock_qty, cost_price, display_flag FROM ic_t_branch_stock",
                             {}, row),
              kSqlOk);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0].toDecimal()->rounded(4).toString(4), "123456789.1234");
    EXPECT_EQ(row[1].toDecimal()->rounded(4).toString(4), "0.0001");
    EXPECT_EQ(row[2].toString(), "1");
    tx->rollback();
}

// The settlement summary tables' key leads with the day or period: a
// settlement's new rows go to the end of the key index, and the save reads a
// range's stored keys from the key index alone. A database of version 1 (key
// leading with the warehouse, an index on the day alone) is upgraded in
// place: every row and column kept, the old indexes gone.
TEST_F(SchemaTest, SummaryTablesKeyedByDayFirstAndOlderDatabasesUpgraded) {
    if (testing_support::onServer())
        GTEST_SKIP() << "the databases of earlier versions were SQLite files";
    ASSERT_EQ(tx->executeScript(
                  "CREATE TABLE sys_t_schema_version (id integer PRIMARY KEY, version integer);"
                  "INSERT INTO sys_t_schema_version VALUES (1, 1);"
                  "CREATE TABLE ic_t_jxc_daysum (branch_no char(6) NOT NULL, item_no varchar(13) "
                  "NOT NULL, oper_date char(10) NOT NULL, out_qty numeric(16,4) DEFAULT 0, "
                  "other3 varchar(20), PRIMARY KEY (branch_no, item_no, oper_date));"
                  "CREATE INDEX ix_ic_t_jxc_daysum_date ON ic_t_jxc_daysum (oper_date);"
                  "CREATE INDEX ix_ic_t_jxc_daysum_item ON ic_t_jxc_daysum (item_no, branch_no, "
                  "oper_date);"
                  "INSERT INTO ic_t_jxc_daysum VALUES ('000002', 'I1', '2024-03-02', 1.5, 'x'), "
                  "('000001', 'I''2', '2024-03-01', -2, NULL), ('000001', 'I1', '2024-03-02', 0, "
                  "'');"
                  "CREATE TABLE ic_t_total_inout_info (branch_no char(6) NOT NULL, item_no "
                  "varchar(13) NOT NULL, oper_date char(6) NOT NULL, settle_qty numeric(16,4), "
                  "PRIMARY KEY (branch_no, item_no, oper_date));"
                  "CREATE INDEX ix_ic_t_total_inout_info_date ON ic_t_total_inout_info (oper_date);"
                  "INSERT INTO ic_t_total_inout_info VALUES ('000001', 'I1', '202403', 7);"),
              kSqlOk)
        << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    EXPECT_EQ(schema::storedVersion(*tx), schema::kVersion);
    auto rows = [&](const char* sql) {
        std::string out;
        auto st = tx->prepare(sql);
        while (st.step() == host::db::kSqlOk) {
            for (int c = 0; c < st.columnCount(); ++c)
                out += (st.columnIsNull(c) ? std::string("null") : std::string(st.columnText(c))) +
                       (c + 1 < st.columnCount() ? "," : ";");
        }
        st.reset();
        return out;
    };
    EXPECT_EQ(rows("SELECT branch_no, item_no, oper_date, out_qty, other3, flag, sale_cost_tax "
                   "FROM ic_t_jxc_daysum ORDER BY branch_no, item_no, oper_date"),
              "000001,I'2,2024-03-01,-2,null,0,null;000001,I1,2024-03-02,0,,0,null;"
              "000002,I1,2024-03-02,1.5,x,0,null;");
    EXPECT_EQ(rows("SELECT branch_no, item_no, oper_date, settle_qty FROM ic_t_total_inout_info"),
              "000001,I1,202403,7;");
    // The keys lead with the day or period.
    for (const char* table : {"ic_t_jxc_daysum", "ic_t_total_inout_info"})
        EXPECT_EQ(rows((std::string("SELECT name FROM pragma_index_info('sqlite_autoindex_") +
                        table + "_1')")
                           .c_str()),
                  "oper_date;branch_no;item_no;")
            << table;
    auto indexes = objects("index");
    EXPECT_FALSE(indexes.count("ix_ic_t_jxc_daysum_date"));
    EXPECT_FALSE(indexes.count("ix_ic_t_total_inout_info_date"));
    EXPECT_FALSE(indexes.count("ix_ic_t_jxc_daysum_item"));
    EXPECT_TRUE(indexes.count("ix_ic_t_total_inout_info_item"));
    EXPECT_EQ(rows("SELECT name FROM sqlite_master WHERE name LIKE '%before%'"), "");

    auto plan = [&](const char* sql) {
        std::string out;
        auto st = tx->prepare(std::string("EXPLAIN QUERY PLAN ") + sql);
        while (st.step() == host::db::kSqlOk) out += std::string(st.columnText(3)) + ";";
        st.reset();
        return out;
    };
    EXPECT_NE(plan("SELECT rowid, branch_no, item_no, oper_date FROM ic_t_jxc_daysum "
                   "WHERE oper_date >= '2024-03-01' AND oper_date <= '2024-03-31'")
                  .find("COVERING INDEX sqlite_autoindex_ic_t_jxc_daysum_1"),
              std::string::npos);
    // Again: nothing changes.
    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    EXPECT_EQ(rows("SELECT count(*) FROM ic_t_jxc_daysum"), "3;");
}

// Version 3: a count sheet names its count and keeps its batch trimmed; the
// backup keeps each row's cost price and when it was taken. A version 2
// database is upgraded in place: every sheet entered with a date is given
// the count it was entered in (a sheet entered while another of its
// warehouse and batch waited for its approval, or on the day of the count's
// last approval, joins that count; the same batch a month later is a count
// of its own), the batch loses its blanks; version 4 gives the sheets
// without a date the count of the first of them, each count its record, and
// drops the old backup, which keeps no time (it may have been taken at a
// lock in the middle of a count).
TEST_F(SchemaTest, CountSheetsOfAnOlderDatabaseAreGivenTheirCounts) {
    if (testing_support::onServer())
        GTEST_SKIP() << "the databases of earlier versions were SQLite files";
    ASSERT_EQ(
        tx->executeScript(
            "CREATE TABLE sys_t_schema_version (id integer PRIMARY KEY, version integer);"
            "INSERT INTO sys_t_schema_version VALUES (1, 2);"
            "CREATE TABLE ic_t_check_master (sheet_no char(14) NOT NULL PRIMARY KEY, "
            "approve_flag char(1) DEFAULT '0', oper_date datetime, oper_id varchar(4), "
            "branch_no char(6), meno varchar(50), check_date datetime, confirm_man varchar(4), "
            "confirm_date datetime);"
            "CREATE TABLE ic_t_check_bak (branch_no char(6) NOT NULL, item_no varchar(13) NOT "
            "NULL, stock_qty numeric(16,4) DEFAULT 0, PRIMARY KEY (branch_no, item_no));"
            "INSERT INTO ic_t_check_bak VALUES ('000001', 'I1', 100);"
            "INSERT INTO ic_t_check_master (sheet_no, approve_flag, oper_date, branch_no, meno, "
            "check_date, confirm_date) VALUES "
            "('PD260331000001', '1', '2026-03-31 09:00:00', '000001', '月盘', "
            "'2026-03-31 00:00:00', '2026-03-31 18:00:00'),"
            "('PD260331000002', '1', '2026-03-31 10:00:00', '000001', '月盘 ', "
            "'2026-03-31 00:00:00', '2026-03-31 17:00:00'),"
            "('PD260331000003', '1', '2026-03-31 19:00:00', '000001', ' 月盘', "
            "'2026-03-31 00:00:00', '2026-04-01 08:00:00'),"
            "('PD260331000004', '1', '2026-03-31 09:30:00', '000002', '月盘', "
            "'2026-03-31 00:00:00', '2026-03-31 18:00:00'),"
            "('PD260331000005', '1', '2026-03-31 09:40:00', '000001', '  ', "
            "'2026-03-31 00:00:00', '2026-03-31 18:00:00'),"
            "('PD260430000001', '0', '2026-04-30 09:00:00', '000001', '月盘', "
            "'2026-04-30 00:00:00', NULL),"
            "('PD260430000002', '0', NULL, '000001', '月盘', NULL, NULL);"),
        kSqlOk)
        << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    EXPECT_EQ(schema::storedVersion(*tx), schema::kVersion);
    EXPECT_EQ(rows("SELECT sheet_no, meno, count_no FROM ic_t_check_master ORDER BY sheet_no"),
              "PD260331000001|月盘|PD260331000001\n"
              "PD260331000002|月盘|PD260331000001\n"
              "PD260331000003|月盘|PD260331000001\n"
              "PD260331000004|月盘|PD260331000004\n"
              "PD260331000005||PD260331000005\n"
              "PD260430000001|月盘|PD260430000001\n"
              "PD260430000002|月盘|PD260430000002\n");
    EXPECT_EQ(rows("SELECT count_no, branch_no, meno, begin_date, bak_date FROM ic_t_check_count "
                   "ORDER BY count_no"),
              "PD260331000001|000001|月盘|2026-03-31 00:00:00|null\n"
              "PD260331000004|000002|月盘|2026-03-31 00:00:00|null\n"
              "PD260331000005|000001||2026-03-31 00:00:00|null\n"
              "PD260430000001|000001|月盘|2026-04-30 00:00:00|null\n"
              "PD260430000002|000001|月盘|null|null\n");
    EXPECT_EQ(rows("SELECT count(*) FROM ic_t_check_bak"), "0\n");
    EXPECT_TRUE(objects("index").count("ix_ic_t_check_master_count"));
    // Again: nothing changes.
    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    EXPECT_EQ(rows("SELECT count(*) FROM ic_t_check_master WHERE count_no IS NOT NULL"), "7\n");
    EXPECT_EQ(rows("SELECT count(*) FROM ic_t_check_count"), "5\n");
}

// Version 4: a count has its record and a backup belongs to its count. A
// version 3 database (one backup per warehouse, with its time) is upgraded
// in place: a batch typed with the ideographic space loses it; each
// warehouse's backup goes to its latest count when none of that count's
// sheets was approved before the backup was taken, with every flow row from
// that time on counted as after it; a backup taken inside a count (after one
// of its approvals) or without its time belongs to no count and goes.
TEST_F(SchemaTest, AnUpgradedDatabaseGivesEachBackupToTheCountItWasTakenFor) {
    if (testing_support::onServer())
        GTEST_SKIP() << "the databases of earlier versions were SQLite files";
    ASSERT_EQ(
        tx->executeScript(
            "CREATE TABLE sys_t_schema_version (id integer PRIMARY KEY, version integer);"
            "INSERT INTO sys_t_schema_version VALUES (1, 3);"
            "CREATE TABLE ic_t_check_master (sheet_no char(14) NOT NULL PRIMARY KEY, "
            "approve_flag char(1) DEFAULT '0', oper_date datetime, oper_id varchar(4), "
            "branch_no char(6), meno varchar(50), check_date datetime, confirm_man varchar(4), "
            "confirm_date datetime, count_no char(14));"
            "CREATE TABLE ic_t_check_bak (branch_no char(6) NOT NULL, item_no varchar(13) NOT "
            "NULL, stock_qty numeric(16,4) DEFAULT 0, cost_price numeric(16,4), bak_date "
            "datetime, PRIMARY KEY (branch_no, item_no));"
            "CREATE TABLE ic_t_flow (sheet_no INTEGER PRIMARY KEY AUTOINCREMENT, voucher_no "
            "char(14), trans_no char(1), db_no char(1), branch_no char(6), d_branch_no char(6), "
            "supcust_no varchar(8), item_no varchar(13), oper_date datetime, real_qty "
            "numeric(16,4) DEFAULT 0, in_price numeric(16,4) DEFAULT 0, sale_price numeric(16,4) "
            "DEFAULT 0, sheet_amount numeric(16,4) DEFAULT 0, memo varchar(20), oper_id "
            "varchar(4));"
            // 000001: March's count, then April's (its sheet typed with the
            // ideographic space, still to approve), backed up as April's began.
            // 000002: its count's sheet approved at 09:00, backed up at 10:00
            // (a lock inside the count). 000003: a backup without its time.
            "INSERT INTO ic_t_check_master (sheet_no, approve_flag, oper_date, branch_no, meno, "
            "check_date, confirm_date, count_no) VALUES "
            "('PD260331000001', '1', '2026-03-31 09:00:00', '000001', '月盘', "
            "'2026-03-31 09:00:00', '2026-03-31 18:00:00', 'PD260331000001'),"
            "('PD260430000001', '0', '2026-04-30 09:00:00', '000001', '月盘　', "
            "'2026-04-30 09:00:00', NULL, 'PD260430000001'),"
            "('PD260430000002', '1', '2026-04-30 08:00:00', '000002', 'B区', "
            "'2026-04-30 08:00:00', '2026-04-30 09:00:00', 'PD260430000002'),"
            "('PD260430000003', '0', '2026-04-30 08:00:00', '000003', 'B区', "
            "'2026-04-30 08:00:00', NULL, 'PD260430000003');"
            "INSERT INTO ic_t_check_bak VALUES "
            "('000001', 'I1', 20, 2.5, '2026-04-30 09:05:00'), "
            "('000001', 'I2', 3, NULL, '2026-04-30 09:05:00'), "
            "('000002', 'I1', 40, 2, '2026-04-30 10:00:00'), "
            "('000003', 'I1', 9, 1, NULL);"
            "INSERT INTO ic_t_flow (sheet_no, voucher_no, branch_no, item_no, oper_date) VALUES "
            "(7, 'PI260415000001', '000001', 'I1', '2026-04-15 10:00:00'), "
            "(8, 'PI260430000001', '000001', 'I1', '2026-04-30 09:05:00'), "
            "(9, 'PD260430000002', '000002', 'I1', '2026-04-30 09:00:00');"),
        kSqlOk)
        << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    EXPECT_EQ(schema::storedVersion(*tx), schema::kVersion);
    EXPECT_EQ(rows("SELECT sheet_no, meno, count_no FROM ic_t_check_master ORDER BY sheet_no"),
              "PD260331000001|月盘|PD260331000001\n"
              "PD260430000001|月盘|PD260430000001\n"
              "PD260430000002|B区|PD260430000002\n"
              "PD260430000003|B区|PD260430000003\n");
    // The flow row of the backup's own second is after it.
    EXPECT_EQ(rows("SELECT count_no, branch_no, meno, begin_date, bak_date, bak_flow FROM "
                   "ic_t_check_count ORDER BY count_no"),
              "PD260331000001|000001|月盘|2026-03-31 09:00:00|null|null\n"
              "PD260430000001|000001|月盘|2026-04-30 09:00:00|2026-04-30 09:05:00|7\n"
              "PD260430000002|000002|B区|2026-04-30 08:00:00|null|null\n"
              "PD260430000003|000003|B区|2026-04-30 08:00:00|null|null\n");
    EXPECT_EQ(rows("SELECT count_no, branch_no, item_no, stock_qty, cost_price FROM "
                   "ic_t_check_bak ORDER BY item_no"),
              "PD260430000001|000001|I1|20|2.5\n"
              "PD260430000001|000001|I2|3|null\n");
    EXPECT_FALSE(objects("table").count("ic_t_check_bak_before_v4"));
    // Again: nothing changes.
    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    EXPECT_EQ(rows("SELECT count(*) FROM ic_t_check_bak"), "2\n");
    EXPECT_EQ(rows("SELECT count(*) FROM ic_t_check_count"), "4\n");
}

// Version 5: the tills' changes name their days (triggers on the sale
// lines), and the day-end sums only those. A database of version 4, whose
// day-end rebuilt every day, names every day its lines hold as it is
// upgraded, so that its first day-end sums them all; its later ones only
// what changed. On both engines.
TEST_F(SchemaTest, AnUpgradedDatabaseSumsEveryTillDayAtItsFirstDayEnd) {
    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    // The database as version 4 left it: no days named, no triggers.
    const char* back = testing_support::onServer()
                           ? "DROP TRIGGER pos_tr_saleflow_added ON pos_t_saleflow;"
                             "DROP TRIGGER pos_tr_saleflow_removed ON pos_t_saleflow;"
                             "DROP TRIGGER pos_tr_saleflow_changed ON pos_t_saleflow;"
                             "DROP FUNCTION pos_f_saleflow_added();"
                             "DROP FUNCTION pos_f_saleflow_removed();"
                             "DROP FUNCTION pos_f_saleflow_changed();"
                           : "DROP TRIGGER pos_tr_saleflow_added;"
                             "DROP TRIGGER pos_tr_saleflow_removed;"
                             "DROP TRIGGER pos_tr_saleflow_changed;"
                             "DROP TRIGGER pos_tr_saleflow_removed_key;"
                             "DROP TRIGGER pos_tr_saleflow_moved_key;";
    ASSERT_EQ(
        tx->executeScript(std::string(back) +
                          "DROP TABLE pos_t_changed_day;"
                          "DROP TABLE pos_t_gone_key_day;"
                          "UPDATE sys_t_schema_version SET version = 4;"
                          "INSERT INTO pos_t_saleflow (branch_no, item_no, oper_date, "
                          " sell_way, sale_price, source_price, sale_qnty, sale_money) VALUES"
                          " ('000001', 'A1', '2024-03-01 09:00:00', 'A', 3, 3, 2, 6),"
                          " ('000001', 'A1', '2024-03-01 18:00:00', 'B', 3, 3, 1, 3),"
                          " ('000001', 'A1', '2024-03-02 10:00:00', 'A', 0, 2.5, 4, 0),"
                          " ('000002', 'B2', '2024-03-05 23:59:59', NULL, 1.5, 2, 3, 4.5);"
                          // A stale sum of a day with lines, a sum of a day without.
                          "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, "
                          " sale_qnty, ret_qnty, giv_qnty, sale_amount, ret_amount, "
                          " giv_amount) VALUES ('000001', 'A1', '20240301', 9, 9, 9, 9, 9, 9),"
                          " ('000003', 'C3', '20240220', 1, 0, 0, 5, 0, 0);"),
        kSqlOk)
        << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    ASSERT_EQ(schema::storedVersion(*tx), 4);

    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    EXPECT_EQ(schema::storedVersion(*tx), schema::kVersion);
    EXPECT_EQ(rows("SELECT oper_date FROM pos_t_changed_day ORDER BY oper_date"),
              "20240301\n20240302\n20240305\n");
    const char* sums =
        "SELECT oper_date, branch_no, item_no, CAST(sale_qnty AS integer), "
        "CAST(ret_qnty AS integer), CAST(giv_qnty AS integer), CAST(sale_amount * 10 AS integer), "
        "CAST(ret_amount * 10 AS integer), CAST(giv_amount * 10 AS integer) FROM pos_t_daysum "
        "ORDER BY oper_date, branch_no, item_no";
    schema::registerProcedures(*tx);
    ASSERT_EQ(tx->executeProcedureText("execute POS_PR_DAYSUM"), kSqlOk) << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    EXPECT_EQ(rows(sums),
              "20240220|000003|C3|1|0|0|50|0|0\n"
              "20240301|000001|A1|2|1|0|60|30|0\n"
              "20240302|000001|A1|0|0|4|0|0|100\n"
              "20240305|000002|B2|3|0|0|45|0|0\n");
    EXPECT_EQ(rows("SELECT count(*) FROM pos_t_changed_day"), "0\n");

    // The triggers are there: a late line of a past day names that day, and
    // the next day-end sums it alone.
    ASSERT_EQ(tx->executeScript("UPDATE pos_t_daysum SET sale_qnty = 7 WHERE oper_date = "
                                "'20240305';"
                                "INSERT INTO pos_t_saleflow (branch_no, item_no, oper_date, "
                                " sell_way, sale_price, source_price, sale_qnty, sale_money) VALUES"
                                " ('000001', 'A1', '2024-03-02 11:00:00', 'A', 3, 3, 1, 3);"),
              kSqlOk);
    ASSERT_EQ(tx->commit(), kSqlOk);
    EXPECT_EQ(rows("SELECT oper_date FROM pos_t_changed_day"), "20240302\n");
    ASSERT_EQ(tx->executeProcedureText("execute POS_PR_DAYSUM"), kSqlOk) << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    EXPECT_EQ(rows(sums),
              "20240220|000003|C3|1|0|0|50|0|0\n"
              "20240301|000001|A1|2|1|0|60|30|0\n"
              "20240302|000001|A1|1|0|4|30|0|100\n"
              "20240305|000002|B2|7|0|0|45|0|0\n");
}

// Version 6: a server's day-end looks for day sums whose key no till line
// has only in the days marked for it (a line deleted or moved out of the day,
// the day's sums repaired to another code). A database of version 5 kept no
// marks, so every day that has sums is marked as it is upgraded: a sum its
// repair moved and a sum of a deleted line go at the first day-end that sums
// their day. The triggers that mark are there after it. On both engines.
TEST_F(SchemaTest, AnUpgradedDatabaseMarksEveryDayOfItsTillSums) {
    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    // The database as version 5 left it: no marks, the table and (on SQLite)
    // its triggers not there; lines only added from here, which mark nothing.
    const char* back = testing_support::onServer() ? ""
                                                   : "DROP TRIGGER pos_tr_saleflow_removed_key;"
                                                     "DROP TRIGGER pos_tr_saleflow_moved_key;";
    ASSERT_EQ(
        tx->executeScript(
            std::string(back) +
            "DROP TABLE pos_t_gone_key_day;"
            "UPDATE sys_t_schema_version SET version = 5;"
            "INSERT INTO pos_t_saleflow (branch_no, item_no, oper_date, sell_way, sale_price, "
            " source_price, sale_qnty, sale_money) VALUES"
            " ('000001', 'A1', '2024-03-01 09:00:00', 'A', 3, 3, 2, 6),"
            " ('000001', 'a1', '2024-03-02 10:00:00', 'A', 3, 3, 1, 3),"
            " ('000001', 'C3', '2024-03-03 10:00:00', 'A', 1, 1, 1, 1);"
            // Day-ends have summed every day; the repair moved March 2's sum
            // to the master's code; a line of B2 on March 3 was deleted since,
            // which named that day.
            "DELETE FROM pos_t_changed_day;"
            "INSERT INTO pos_t_changed_day (oper_date, day_from, day_to) VALUES"
            " ('20240303', '2024-03-03 00:00:00', '2024-03-04 00:00:00');"
            "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, "
            " giv_qnty, sale_amount, ret_amount, giv_amount) VALUES"
            " ('000001', 'A1', '20240301', 2, 0, 0, 6, 0, 0),"
            " ('000001', 'A1', '20240302', 1, 0, 0, 3, 0, 0),"
            " ('000001', 'B2', '20240303', 4, 0, 0, 8, 0, 0),"
            " ('000001', 'C3', '20240303', 1, 0, 0, 1, 0, 0);"),
        kSqlOk)
        << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    ASSERT_EQ(schema::storedVersion(*tx), 5);

    ASSERT_EQ(schema::create(*tx), kSqlOk) << tx->sqlerrtext();
    EXPECT_EQ(schema::storedVersion(*tx), schema::kVersion);
    EXPECT_EQ(rows("SELECT oper_date FROM pos_t_gone_key_day ORDER BY oper_date"),
              "20240301\n20240302\n20240303\n");
    EXPECT_EQ(rows("SELECT oper_date FROM pos_t_changed_day"), "20240303\n");

    // A late line of the repaired day: its day-end and the named day's drop
    // the sums no line has.
    ASSERT_EQ(
        tx->executeScript("INSERT INTO pos_t_saleflow (branch_no, item_no, oper_date, "
                          " sell_way, sale_price, source_price, sale_qnty, sale_money) "
                          " VALUES ('000001', 'a1', '2024-03-02 15:00:00', 'A', 3, 3, 1, 3);"),
        kSqlOk);
    ASSERT_EQ(tx->commit(), kSqlOk);
    schema::registerProcedures(*tx);
    ASSERT_EQ(tx->executeProcedureText("execute POS_PR_DAYSUM"), kSqlOk) << tx->sqlerrtext();
    ASSERT_EQ(tx->commit(), kSqlOk);
    EXPECT_EQ(rows("SELECT oper_date, branch_no, item_no, CAST(sale_qnty AS integer), "
                   "CAST(sale_amount AS integer) FROM pos_t_daysum "
                   "ORDER BY oper_date, branch_no, item_no"),
              "20240301|000001|A1|2|6\n"
              "20240302|000001|a1|2|6\n"
              "20240303|000001|C3|1|1\n");
    EXPECT_EQ(rows("SELECT oper_date FROM pos_t_gone_key_day"), "20240301\n");

    // A deleted line marks its day.
    ASSERT_EQ(tx->executeScript("DELETE FROM pos_t_saleflow WHERE item_no = 'C3';"), kSqlOk);
    ASSERT_EQ(tx->commit(), kSqlOk);
    EXPECT_EQ(rows("SELECT oper_date FROM pos_t_gone_key_day ORDER BY oper_date"),
              "20240301\n20240303\n");
}

TEST_F(SchemaTest, RefusesADatabaseOfANewerSchema) {
    ASSERT_EQ(schema::create(*tx), kSqlOk);
    ASSERT_EQ(tx->execute("UPDATE sys_t_schema_version SET version = :v",
                          {{":v", Value(schema::kVersion + 1)}}),
              kSqlOk);
    ASSERT_EQ(tx->commit(), kSqlOk);
    EXPECT_EQ(schema::create(*tx), kSqlFailed);
    EXPECT_NE(tx->sqlerrtext().find("比本程序（版本 " + std::to_string(schema::kVersion) + "）新"),
              std::string::npos)
        << tx->sqlerrtext();
    EXPECT_FALSE(tx->inTransaction());
}

TEST_F(SchemaTest, AFailingScriptLeavesNothingBehind) {
    tx->faults().failWritesTo("sys_t_schema_version");
    EXPECT_EQ(schema::create(*tx), kSqlFailed);
    tx->faults().clear();
    EXPECT_FALSE(objects("table").count("ic_t_flow"));
}

}  // namespace
