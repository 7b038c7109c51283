// The stores and readers behind the host's windows and dialogs: the new-item
// entry's lists, code check and save, a stored document's deletion, a master
// row by its key, the item and partner searches, the start-up's test for
// another program's database. Each answers what it found, what it did not
// find, and a read that failed as that failure, never as no row; each write
// is one unit, rolled back whole.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "failed_reads.h"
#include "host/db/fault_injector.h"
#include "host/schema/foreign_database.h"
#include "host/services/item_entry_store.h"
#include "host/services/item_search.h"
#include "host/services/master_row.h"
#include "host/services/partners.h"
#include "host/services/stored_sheets.h"

namespace host::app {
namespace {

using services::StoredSheets;
using testing::AppTest;

class HostStoresTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        sql("INSERT INTO bi_t_item_info (item_no, item_name, unit_no, price, sale_price) VALUES "
            "('I001', '商品一', '瓶', 2, 3), ('I002', '商品二', '盒', 5, 8), "
            "('I003', '商品三', '瓶', 1, 1);"
            "INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag) VALUES "
            "('02', '日用', '0'), ('01', NULL, '0'), ('B1', '品牌', '1');"
            "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name) VALUES "
            "('S001', 'S', '供应商一');"
            "INSERT INTO ic_t_inout_store_master (sheet_no, approve_flag) VALUES "
            "('PI1', '0'), ('PI2', '1'), ('PI3', NULL);"
            "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no) VALUES "
            "('PI1', 'I001'), ('PI1', 'I002'), ('PI3', 'I001');");
    }
    services::ItemEntryStore items() { return services::ItemEntryStore(*sqlca_); }
    StoredSheets sheets() {
        return StoredSheets(*sqlca_, "ic_t_inout_store_master", "ic_t_inout_store_detail");
    }
    int64_t linesOf(const std::string& sheet) {
        return scalar("SELECT count(*) FROM ic_t_inout_store_detail WHERE sheet_no = :s",
                      {{"s", Value(sheet)}})
            .toInteger()
            .value_or(-1);
    }
};

TEST_F(HostStoresTest, TheNewItemEntryListsUnitsOnceAndTheClassTreesClasses) {
    EXPECT_EQ(items().unitsInUse().value(), (std::vector<std::string>{"瓶", "盒"}));
    const auto classes = items().classes();
    ASSERT_TRUE(classes.ok()) << classes.message();
    ASSERT_EQ(classes->size(), 2u);
    EXPECT_EQ((*classes)[0].code, "01");
    EXPECT_EQ((*classes)[0].name, "") << "a null name";
    EXPECT_EQ((*classes)[1].code + " " + (*classes)[1].name, "02 日用");
    EXPECT_TRUE(items().exists("I001").value());
    EXPECT_FALSE(items().exists("I00").value());
}

TEST_F(HostStoresTest, ANewItemIsWrittenWithItsSecondBarCodeOrNotAtAll) {
    services::NewItem item;
    item.itemNo = "N1";
    item.name = "新品";
    item.barcode = "6901";
    item.price = Decimal(3);
    item.salePrice = Decimal(4);
    // The bar code's row fails: the item's row goes with it.
    sqlca_->faults().failWritesTo("bi_t_item_multi_barcode");
    const Status failed = items().create(item);
    sqlca_->faults().clear();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.message(), db::FaultInjector::kInjectedText);
    EXPECT_FALSE(items().exists("N1").value());

    ASSERT_TRUE(items().create(item).ok());
    EXPECT_EQ(scalar("SELECT item_no FROM bi_t_item_multi_barcode WHERE item_barcode = '6901'"),
              Value("N1"));
    EXPECT_EQ(scalar("SELECT item_subno IS NULL FROM bi_t_item_info WHERE item_no = 'N1'")
                  .toInteger()
                  .value_or(-1),
              1)
        << "an empty text is stored as null";
    // The bar code that is the item code is no second bar code.
    item.itemNo = "6902";
    item.barcode = "6902";
    ASSERT_TRUE(items().create(item).ok());
    EXPECT_EQ(count("bi_t_item_multi_barcode"), 1);
}

TEST_F(HostStoresTest, ADeletionEndsAsTheStoredDocumentStands) {
    struct Case {
        const char* sheet;
        bool asRetrieved;
        StoredSheets::Deletion ended;
        int64_t linesLeft;
    };
    using D = StoredSheets::Deletion;
    for (const Case& c : {Case{"PI9", true, D::Gone, 0}, Case{"PI2", true, D::Approved, 0},
                          Case{"PI1", false, D::Changed, 2}, Case{"PI3", true, D::Deleted, 0},
                          Case{"PI1", true, D::Deleted, 0}}) {
        SCOPED_TRACE(c.sheet);
        const auto ended =
            sheets().remove(c.sheet, [&]() -> Result<bool> { return c.asRetrieved; });
        ASSERT_TRUE(ended.ok()) << ended.message();
        EXPECT_EQ(*ended, c.ended);
        EXPECT_EQ(linesOf(c.sheet), c.linesLeft);
    }
    EXPECT_EQ(count("ic_t_inout_store_master"), 1) << "only the approved document is left";
}

TEST_F(HostStoresTest, ADeletionThatFailsLeavesTheDocumentWhole) {
    // The header's delete fails after the lines' delete ran: both stay.
    sqlca_->faults().failWritesTo("ic_t_inout_store_master");
    const auto failed = sheets().remove("PI1", []() -> Result<bool> { return true; });
    sqlca_->faults().clear();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.message(), db::FaultInjector::kInjectedText);
    EXPECT_EQ(linesOf("PI1"), 2);
    EXPECT_EQ(sheets().state("PI1").value(), StoredSheets::State::Open);
    // A compare that cannot be read deletes nothing either.
    const auto unread =
        sheets().remove("PI1", []() -> Result<bool> { return Status::failure("compare unread"); });
    EXPECT_FALSE(unread.ok());
    EXPECT_EQ(linesOf("PI1"), 2);
}

TEST_F(HostStoresTest, AMasterRowIsReadByItsKeyOrIsNotThere) {
    const auto row = services::readMasterRow(*sqlca_, "bi_t_item_info", "item_no",
                                             {"item_name", "unit_no"}, "I002");
    ASSERT_TRUE(row.ok()) << row.message();
    ASSERT_TRUE(row->has_value());
    EXPECT_EQ((**row)[0], Value("商品二"));
    EXPECT_EQ((**row)[1], Value("盒"));
    EXPECT_EQ(
        services::readMasterRow(*sqlca_, "bi_t_item_info", "item_no", {"item_name"}, "I00").value(),
        std::nullopt);
    const auto chosen = services::chosenItemColumns(*sqlca_, "I001");
    ASSERT_TRUE(chosen.ok() && chosen->has_value());
    EXPECT_EQ((*chosen)->size(), std::size(services::kChosenItemColumns));
    EXPECT_EQ((**chosen)[0], Value("I001"));
}

// The one test every reader of the host's windows needs: the read fails, and
// the caller is handed that failure (the database's code and text), never an
// empty list, a free code, a missing document or no row.
TEST_F(HostStoresTest, AFailedReadIsSaidNotTakenForNoRow) {
    const std::vector<testing::NamedRead> readers = {
        {"units in use", [&] { return items().unitsInUse().status(); }},
        {"item classes", [&] { return items().classes().status(); }},
        {"item code taken", [&] { return items().exists("I001").status(); }},
        {"stored document", [&] { return sheets().state("PI1").status(); }},
        {"master row",
         [&] {
             return services::readMasterRow(*sqlca_, "bi_t_item_info", "item_no", {"item_name"},
                                            "I001")
                 .status();
         }},
        {"chosen item", [&] { return services::chosenItemColumns(*sqlca_, "I001").status(); }},
        {"item search",
         [&] {
             return services::searchItems(*sqlca_, services::ItemSearchBy::Code, "I", {}, 10)
                 .status();
         }},
        {"partner search",
         [&] { return services::Partners(*sqlca_).search("S", "", 10).status(); }},
    };
    testing::expectEachFailedReadSaid(*sqlca_, readers);
}

TEST_F(HostStoresTest, AnotherProgramsDatabaseIsToldFromAnEmptyOneAndOurs) {
    EXPECT_FALSE(schema::isForeignDatabase(*sqlca_).value()) << "ours";
    auto other = testing::openDatabase(testing::freshDatabasePath());
    ASSERT_TRUE(other);
    EXPECT_FALSE(schema::isForeignDatabase(*other).value()) << "empty";
    ASSERT_EQ(other->execute("CREATE TABLE invoices (id INTEGER PRIMARY KEY)"), db::kSqlOk);
    if (other->inTransaction()) {
        ASSERT_EQ(other->commit(), db::kSqlOk);
    }
    EXPECT_TRUE(schema::isForeignDatabase(*other).value());
    // The catalogue's read fails (the first statement is the version's,
    // which answers 0 for an unreadable one): said, never taken for empty.
    other->faults().failNthStatement(2);
    const Result<bool> unread = schema::isForeignDatabase(*other);
    other->faults().clear();
    ASSERT_FALSE(unread.ok());
    EXPECT_EQ(unread.message(), db::FaultInjector::kInjectedText);
}

}  // namespace
}  // namespace host::app
