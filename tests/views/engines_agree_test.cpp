// Every definition under views/ retrieves the same rows on both engines: one
// SQLite database and one database on the server, both filled by the demo
// generator with the same seed, each definition retrieved on each with the
// same arguments (values the demo holds), its rows compared as sets of the
// values the grid shows. Runs in the PostgreSQL registration of the test
// program (it needs a server); the SQLite one has nothing to compare with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "schema/demo.h"
#include "tests/views/view_database.h"

namespace {

using host::Value;
using host::dataview::ArgumentType;
using host::dataview::Definition;
using host::dataview::ResultGrid;
using host::db::Transaction;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

schema::DemoOptions demoOptions() {
    schema::DemoOptions o;
    o.items = 150;
    o.warehouses = 3;
    o.days = 40;
    o.seed = 11;
    o.endDate = host::Date{2025, 3, 10};
    return o;
}

// The first value `sql` reads from the demo data, as text ("" when none).
std::string firstValue(Transaction& tx, const std::string& sql) {
    const Value v = tx.selectValue(sql).valueOr(std::nullopt).value_or(Value());
    EXPECT_FALSE(v.isNull()) << "the demo data holds nothing for " << sql;
    return v.isNull() ? std::string() : v.toString();
}

// The argument values of the walk, by argument name: values the demo data
// holds, so that a definition that compares with "=" finds rows; "%" (every
// value of a LIKE) for the others; the demo's months for dates.
class Arguments {
  public:
    explicit Arguments(Transaction& demo) {
        const std::string period =
            firstValue(demo, "SELECT max(issue_date) FROM ic_t_fifo WHERE sheet_no = ''");
        const std::string supplier = firstValue(
            demo, "SELECT min(sup_no) FROM ic_t_fifo WHERE issue_date = '" + period + "'");
        const std::string count =
            firstValue(demo, "SELECT min(sheet_no) FROM ic_t_check_master WHERE meno IS NOT NULL");
        texts_ = {
            {"as_supno", supplier},
            {"as_bef", period},
            {"ad_date", period},
            {"as_sheet", count},
            {"as_branch", firstValue(demo,
                                     "SELECT branch_no FROM ic_t_check_master "
                                     "WHERE sheet_no = '" +
                                         count + "'")},
            {"as_issue", firstValue(demo,
                                    "SELECT meno FROM ic_t_check_master "
                                    "WHERE sheet_no = '" +
                                        count + "'")},
            {"as_from", "20250101"},
            {"as_to", "20250331"},
            {"as_dateto", "2025-03-09"},
            {"as_min_max", "1"},
            {"as_items", firstValue(demo,
                                    "SELECT '[\"' || min(item_no) || '\",\"' || "
                                    "max(item_no) || '\"]' FROM ic_t_branch_stock")},
            {"as_moves", R"(["A","F","E","O+","I","D","K","J","O-","G","P","S"])"},
            {"as_lots", R"(["A","F","E","O+","I","D","K","J","O-","G","P","S"])"},
        };
    }

    std::vector<std::vector<Value>> of(const Definition& d) const {
        std::vector<std::vector<Value>> args;
        bool firstDate = true;
        for (const auto& a : d.arguments) {
            Value v;
            switch (a.type) {
                case ArgumentType::String: {
                    const auto found = texts_.find(lower(a.name));
                    v = Value(found == texts_.end() ? std::string("%") : found->second);
                    break;
                }
                case ArgumentType::Number:
                case ArgumentType::Decimal:
                    v = Value(28);
                    break;
                case ArgumentType::Date:
                case ArgumentType::DateTime:
                    v = Value(*host::DateTime::parse(firstDate ? "2025-01-01 00:00:00"
                                                               : "2025-03-31 23:59:59"));
                    firstDate = false;
                    break;
            }
            args.push_back({v});
        }
        return args;
    }

  private:
    std::map<std::string, std::string> texts_;
};

// The rows a grid holds, each the texts of its values, sorted: a set with
// its repeats.
std::vector<std::string> rowsOf(const ResultGrid& grid) {
    std::vector<std::string> rows;
    for (long r = 1; r <= grid.rowCount(); ++r) {
        std::string row;
        for (int c = 0; c < grid.columnCount(); ++c) {
            const Value v = grid.getItem(r, c);
            row += (v.isNull() ? std::string("<null>") : v.toString()) + "|";
        }
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The rows of `a` not in `b` (repeats counted), at most `most`.
std::string missing(const std::vector<std::string>& a, const std::vector<std::string>& b,
                    size_t most = 3) {
    std::vector<std::string> only;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
    std::string out;
    for (size_t i = 0; i < only.size() && i < most; ++i) out += "\n    " + only[i];
    if (only.size() > most) out += "\n    ... " + std::to_string(only.size() - most) + " more";
    return out;
}

TEST(EnginesAgree, EveryDefinitionRetrievesTheSameRowsOnBothEngines) {
    if (!testing_support::onServer())
        GTEST_SKIP() << "compares SQLite with a server: runs in the PostgreSQL registration";
    JXC_SKIP_WITHOUT_SERVER();
    views_test::SchemaDatabase lite;
    {
        auto opened = Transaction::connect(":memory:");
        ASSERT_TRUE(opened.ok()) << opened.message();
        lite = views_test::SchemaDatabase::adopt(std::move(opened).value());
    }
    views_test::SchemaDatabase server(false);
    ASSERT_TRUE(server);
    ASSERT_EQ(schema::generateDemo(*lite, demoOptions()), host::db::kSqlOk) << lite->sqlerrtext();
    ASSERT_EQ(schema::generateDemo(*server, demoOptions()), host::db::kSqlOk)
        << server->sqlerrtext();
    const Arguments arguments(*lite);

    int compared = 0, withRows = 0;
    for (const std::string& name : views_test::registry().names()) {
        SCOPED_TRACE(name);
        auto onLite = views_test::openGrid(name, *lite);
        auto onServer = views_test::openGrid(name, *server);
        ASSERT_TRUE(onLite && onServer);
        const auto args = arguments.of(onLite->definition());
        const long liteRows = onLite->retrieveLists(args);
        const long serverRows = onServer->retrieveLists(args);
        ASSERT_GE(liteRows, 0) << onLite->lastError();
        if (serverRows < 0) {
            ADD_FAILURE() << name << " does not retrieve on the server: " << onServer->lastError();
            continue;
        }
        ++compared;
        if (liteRows > 0) ++withRows;
        const std::vector<std::string> a = rowsOf(*onLite), b = rowsOf(*onServer);
        EXPECT_TRUE(a == b) << name << ": " << a.size() << " rows on SQLite, " << b.size()
                            << " on the server; only on SQLite:" << missing(a, b)
                            << "\n  only on the server:" << missing(b, a);
    }
    EXPECT_EQ(compared, static_cast<int>(views_test::registry().names().size()));
    // The walk compares rows, not only empty results.
    EXPECT_GT(withRows, 60) << "definitions with rows on the demo data";
}

}  // namespace
