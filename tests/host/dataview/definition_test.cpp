/*
 * Checks the view definition files and their loader. Every definition under the source tree must
 * load through a Registry, and two stock-check definitions are compared column by column,
 * including database names, edit styles and update settings. The code-table and column-type
 * parsers are run on texts they must accept and texts they must reject. Each malformed definition
 * gives one message that begins with the file's path and names the line. A last test builds its
 * own temporary views folder to show that the registry finds names regardless of case, returns its
 * cached definition, and reports both missing and broken files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "host/dataview/definition_loader.h"
#include "host/dataview/registry.h"

using namespace host::dataview;

namespace {

// Definitions are read from the source root that the build supplies as JXC_SOURCE_DIR.
const std::string kRoot = JXC_SOURCE_DIR;

// The static registry lives across calls, so each definition is loaded once and shared. A failed
// load is reported with EXPECT and returned as null, which the caller's ASSERT_TRUE then stops on.
std::shared_ptr<const Definition> stockcheck(const std::string& name) {
    static Registry registry(kRoot);
    auto found = registry.load(name);
    EXPECT_TRUE(found) << found.message();
    auto d = std::move(found).valueOr(nullptr);
    return d;
}

}  // namespace

// Every definition file in the tree loads: a broken file anywhere fails here
// with its file and line.
TEST(DefinitionFiles, EveryViewLoads) {
    Registry registry(kRoot);
    auto names = registry.names();
    // The floor of 9 keeps a mis-rooted or empty registry from passing with nothing checked.
    EXPECT_GE(names.size(), 9u);
    for (const auto& name : names) {
        auto found = registry.load(name);
        EXPECT_TRUE(found) << found.message();
    }
}

TEST(DefinitionFiles, StockCheckLineGrid) {
    auto d = stockcheck("ic_d_chech_input_form");
    ASSERT_TRUE(d);
    ASSERT_EQ(d->columns.size(), 20u);
    const char* order[] = {"flow_id",      "item_no",     "item_subno",  "item_name",
                           "item_size",    "sale_price",  "in_price",    "unit_no",
                           "real_qty",     "out_price1",  "out_price2",  "sheet_no",
                           "stock_qty",    "balance_qty", "memo",        "item_subname",
                           "product_area", "item_other1", "item_other2", "item_other3"};
    // Columns keep the order the definition file gives them.
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(d->columns[i].name, order[i]);
    const Column& real = d->columns[d->columnIndex("real_qty")];
    EXPECT_EQ(real.type.kind, ColumnType::Decimal);
    EXPECT_EQ(real.type.size, 4);
    EXPECT_EQ(real.validation, "number( gettext() ) >= 0");
    // A database name is table.column and can differ from the grid name: out_price1 reads
    // ic_t_check_detail.in_price.
    EXPECT_EQ(real.dbName, "ic_t_check_detail.real_qty");
    EXPECT_EQ(real.tabOrder, 5);
    EXPECT_EQ(d->columns[d->columnIndex("out_price1")].dbName, "ic_t_check_detail.in_price");
    EXPECT_EQ(d->columns[d->columnIndex("in_price")].dbName, "bi_t_item_info.price");
    EXPECT_EQ(d->columns[d->columnIndex("memo")].visible, "0");
    // The tag is optional; here it is present and holds a single blank.
    EXPECT_EQ(*d->columns[d->columnIndex("item_name")].tag, " ");
    EXPECT_EQ(d->update.table, "ic_t_check_detail");
    EXPECT_EQ(d->update.identity, "flow_id");
    EXPECT_EQ(d->update.keys, (std::vector<std::string>{"flow_id", "item_no", "sheet_no"}));
    EXPECT_EQ(d->update.where, WhereMode::KeyAndUpdatable);
    // computedIndex gives a negative number for a name that is not a computed field.
    for (const char* name : {"c_balance_qty", "out_price1_amt", "out_price2_amt", "pd_price1_amt",
                             "pd_price2_amt", "compute_1", "compute_2", "compute_3", "compute_4",
                             "yk_sub_total", "compute_5", "c_total_amount"})
        EXPECT_GE(d->computedIndex(name), 0) << name;
}

TEST(DefinitionFiles, StockCheckHeader) {
    auto d = stockcheck("ic_d_check_form_master");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->style, Style::Freeform);
    ASSERT_EQ(d->columns.size(), 11u);
    EXPECT_EQ(d->columns[6].name, "other");
    // The column named other is stored in the database column meno.
    EXPECT_EQ(d->columns[6].dbName, "ic_t_check_master.meno");
    const Column& flag = d->columns[8];
    EXPECT_EQ(flag.name, "check_flag");
    // The radio's codes pair a display text with a stored value; this column starts at "0".
    EXPECT_EQ(flag.edit.kind, EditKind::Radio);
    ASSERT_EQ(flag.edit.codes.size(), 2u);
    EXPECT_EQ(flag.edit.codes[0].display, "录入");
    EXPECT_EQ(flag.edit.codes[1].value, "1");
    EXPECT_EQ(*flag.initial, "0");
    const Column& branch = d->columns[4];
    EXPECT_EQ(branch.edit.kind, EditKind::DropDown);
    EXPECT_EQ(branch.edit.child, "bi_d_branch_ds_info");
    // The dropdown takes its choices from the child definition and is limited to 6 characters.
    EXPECT_EQ(branch.edit.limit, 6);
    EXPECT_EQ(d->update.where, WhereMode::KeyAndUpdatable);
    // The count the sheet belongs to is shown, never written by the grid.
    EXPECT_EQ(d->columns[9].name, "count_no");
    EXPECT_EQ(d->columns[10].name, "count_date");
    // Shown columns must be absent from the updatable list, so the grid never writes them.
    for (const char* shown : {"count_no", "count_date"})
        EXPECT_EQ(std::count(d->update.updatable.begin(), d->update.updatable.end(), shown), 0)
            << shown;
    int buttons = 0;
    for (const auto& o : d->objects)
        if (o.kind == ObjectKind::Button) ++buttons;
    EXPECT_EQ(buttons, 3);
}

TEST(DefinitionFiles, CodeTableText) {
    // A code table is display, tab, value for each entry, with every entry ending in a slash. An
    // entry without a tab makes the whole parse fail.
    auto codes = parseCodeTable("录入\t0/复查\t1/");
    ASSERT_TRUE(codes);
    ASSERT_EQ(codes->size(), 2u);
    EXPECT_EQ((*codes)[1].display, "复查");
    EXPECT_FALSE(parseCodeTable("no tab here/"));
}

TEST(DefinitionFiles, ColumnTypes) {
    // The kind is ignored for rejected texts. The size is 0 for kinds that take none.
    struct Case {
        const char* text;
        bool ok;
        ColumnType::Kind kind;
        int size;
    } cases[] = {
        {"char(13)", true, ColumnType::Char, 13},
        {"decimal(4)", true, ColumnType::Decimal, 4},
        {"long", true, ColumnType::Long, 0},
        {"number", true, ColumnType::Number, 0},
        {"datetime", true, ColumnType::DateTime, 0},
        {"DATE", true, ColumnType::Date, 0},
        {"decimal", false, {}, 0},
        {"decimal(19)", false, {}, 0},
        {"chr(5)", false, {}, 0},
        {"long(3)", false, {}, 0},
    };
    // The accepted "DATE" shows that kinds match regardless of case. decimal(19), a misspelt kind
    // and a size on long are rejected.
    for (const auto& c : cases) {
        auto t = ColumnType::parse(c.text);
        EXPECT_EQ(t.has_value(), c.ok) << c.text;
        // Kind and size are compared only when the text both parsed and was meant to; a wrong
        // parse has already failed the has_value check.
        if (t && c.ok) {
            EXPECT_EQ(t->kind, c.kind) << c.text;
            EXPECT_EQ(t->size, c.size) << c.text;
        }
    }
}

// A malformed file gives one clear message naming the file and the line.
TEST(DefinitionFiles, MalformedFilesNameFileAndLine) {
    const std::string head = "name: x\nsql: SELECT a FROM t\ncolumns:\n";
    // A line of 0 skips the line check, and an empty says matches any message; both are used for
    // the YAML syntax error, whose wording and line come from the YAML parser.
    struct Case {
        std::string text;
        int line;
        const char* says;
    } cases[] = {
        {head + "  - {name: a, type: chr(5)}\n", 4, "unknown type 'chr(5)'"},
        {head + "  - {name: a, type: long}\n    colour: red\n", 0, ""},  // YAML syntax error
        {head + "  - name: a\n    type: long\n    colour: red\n", 6, "unknown key 'colour'"},
        {head + "  - {name: a, type: long}\n  - {name: A, type: long}\n", 5, "used twice"},
        {"name: x\nsql: SELECT a FROM t WHERE a = :arg\ncolumns:\n  - {name: a, type: long}\n", 2,
         "not an argument"},
        {head + "  - {name: a, type: long}\nupdate:\n  table: t\n  keys: [b]\n", 7,
         "'b', which is not a column"},
        {head + "  - {name: a, type: long, validation: \"a >\"}\n", 4, "validation"},
        {head + "  - {name: a, type: long}\ncomputed:\n  - {name: c, expression: nosuch + 1}\n", 6,
         "nosuch"},
        {head + "  - {name: a, type: long, edit: {style: dropdown, child: y}}\n", 4, "dropdown"},
        {"name: x\ncolumns:\n  - {name: a, type: long}\n", 1, "has no sql"},
        {"name: x\narguments:\n  - {name: s, codes: \"no tab\"}\nsql: SELECT a FROM t WHERE a = "
         ":s\ncolumns:\n  - {name: a, type: long}\n",
         3, "code table"},
    };
    for (const auto& c : cases) {
        auto d = loadDefinition(c.text, "views/test/x.yaml");
        EXPECT_FALSE(d) << c.text;
        const std::string& error = d.message();
        // rfind with position 0 tests for a prefix: the message must start with the path it was
        // loaded under.
        EXPECT_EQ(error.rfind("views/test/x.yaml:", 0), 0u) << error;
        if (c.line > 0) {
            EXPECT_NE(error.find("x.yaml:" + std::to_string(c.line) + ":"), std::string::npos)
                << error;
        }
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(DefinitionFiles, RegistryFindsCachesAndReportsMissing) {
    auto dir = std::filesystem::temp_directory_path() / "dv_registry_test";
    // Leftovers from an earlier run are cleared first, so the folder holds only the two files
    // written here.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "views" / "host");
    {
        std::ofstream(dir / "views" / "host" / "d_one.yaml")
            << "name: d_one\nsql: SELECT 1\ncolumns:\n  - {name: a, type: long}\n";
        std::ofstream(dir / "views" / "host" / "d_bad.yaml")
            << "name: d_bad\nsql: SELECT 1\ncolumns:\n  - {name: a}\n";
    }
    Registry registry(dir.string());
    // Looked up in capitals, the name still finds d_one.yaml.
    auto found = registry.load("D_ONE");
    ASSERT_TRUE(found) << found.message();
    auto one = std::move(found).valueOr(nullptr);
    // find returns the same object that load produced, so the definition is cached rather than
    // read again.
    EXPECT_EQ(one.get(), registry.find("d_one").get());
    auto none = registry.load("d_none");
    EXPECT_FALSE(none);
    // A missing definition's message names the definition that was asked for.
    EXPECT_NE(none.message().find("d_none"), std::string::npos);
    auto bad = registry.load("d_bad");
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.message().find("d_bad.yaml:4"), std::string::npos) << bad.message();
    std::filesystem::remove_all(dir);
}
