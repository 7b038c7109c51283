#pragma once
// Internal to the demo data generator: the in-memory model of the chain
// (items, warehouses with their stock and cost) and the writer that turns it
// into rows. Master data lives in demo_master.cpp, the documents, flow and
// sales in demo_activity.cpp.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/datetime.h"
#include "schema/demo.h"
#include "schema/demo_random.h"

namespace schema::demo {

// Money and prices in ten-thousandths of a yuan: exact fixed point at the four
// places the tables keep.
using Units = int64_t;
inline constexpr Units kUnit = 10000;

// Rounds `value / divisor` half away from zero.
Units divideRounded(__int128 value, __int128 divisor);

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One prepared INSERT whose parameters are bound in order.
class Insert {
  public:
    Insert() = default;
    Insert(host::db::Transaction& tx, std::string_view sql);
    Insert& text(std::string_view value);
    Insert& textOrNull(std::string_view value);  // "" binds null
    Insert& money(Units value);
    Insert& integer(int64_t value);
    Insert& null();
    void run();  // throws Failure with the database's message

  private:
    host::db::Transaction* tx_ = nullptr;
    host::db::Statement st_;
    int next_ = 1;
};

struct Item {
    std::string no;     // 13-digit bar code
    std::string subno;  // custom code
    std::string unit;
    int leaf = 0;      // index into leafClasses()
    int supplier = 0;  // index into suppliers
    Units price = 0;   // purchase price
    Units retail = 0;  // retail price
    int pack = 0;      // units per big unit, 0 when none
};

struct Slot {
    int item = 0;
    int64_t qty = 0;
    Units cost = 0;
};

struct Warehouse {
    std::string no;
    std::vector<Slot> slots;
    std::vector<int> slotOf;  // item index -> slot index, -1 when not stocked
};

struct Partner {
    std::string no;
    int termMode = 0;
    int termDays = 0;
    int termDay = 1;
};

struct Line {
    int item = 0;
    int64_t qty = 0;
    Units price = 0;  // the line's price
};

struct DocHeader {
    std::string kind;  // "PI", "GI", ...
    char trans = 'A';
    char db = '+';
    int branch = 0;
    int toBranch = -1;    // receiving warehouse of a transfer
    std::string supcust;  // supplier or customer number, "" for none
    std::string voucher;
    std::string oper;
    host::Date day;
    std::string time;  // "hh:mm:ss"
    bool approved = true;
    std::string memo;
};

class Generator {
  public:
    Generator(host::db::Transaction& tx, const DemoOptions& options, const ProgressFn& progress);
    void run();
    [[nodiscard]] const DemoSummary& summary() const { return summary_; }

  private:
    // demo_master.cpp
    void prepareStatements();
    void writeMasterData();
    void writeBranches();
    void writeClasses();
    void writePartners();
    void writeItems();
    void writeOperators();
    void writeSystem();
    void writePrices();

    // demo_activity.cpp
    void planAssortment();
    void writeOpeningStock();
    void simulateDay(int dayIndex);
    void sellAtCounter(int w, const host::Date& day);
    struct Till;
    void ringUp(Till& till, const Warehouse& wh, const Item& it, int64_t qty, int64_t& saleQty,
                Units& saleAmount);
    void takeBackOne(Till& till, const Warehouse& wh, const Item& it);
    void restock(int w, const host::Date& day, const std::vector<int>& low);
    void occasionalDocuments(int w, const host::Date& day, int dayIndex);
    std::vector<Line> pickStocked(const Warehouse& wh, int count, int64_t maxQty);
    DocHeader dayHeader(int w, const host::Date& day, const char* kind, char trans, char db);
    void supplierGift(int w, const host::Date& day);
    void returnToSupplier(int w, const host::Date& day);
    void wholesale(const host::Date& day);
    void customerReturn(const host::Date& day);
    void purchaseOrder(const host::Date& day, bool approved);
    void countSheet(int w, const host::Date& day, bool approved);
    void priceSheet(const host::Date& day);
    void openDocuments(const host::Date& day);
    DocHeader openHeader(const host::Date& day, const char* kind, char trans, char db, int w);
    void openDocumentOfEveryKind(const host::Date& day);
    void writeBranchStock();
    void writeTargetsAndBackup();
    void writeMonths();
    void writeStockSettlement();
    void writeSettledPeriods();
    // demo_history.cpp
    void writeSettledDays();
    void writeReceiptBatches();
    void writeCounters();

    std::string writeInoutDocument(const DocHeader& header, const std::vector<Line>& lines);
    void writeFlow(std::string_view voucher, char trans, char db, int w, int other,
                   std::string_view supcust, int item, std::string_view when, int64_t qty,
                   Units inPrice, Units amount, std::string_view oper);
    // Moves stock of one warehouse; incoming goods at a price re-average the cost.
    void move(int w, int item, int64_t delta, Units receiptPrice, bool reprices);
    Slot& slot(int w, int item);  // adds the slot when the item is not stocked yet
    std::string sheetNo(std::string_view kind, const host::Date& day);
    std::string timeOfDay(int fromHour, int toHour);
    std::string oper();
    void report(std::string_view stage, double fraction);

    host::db::Transaction& tx_;
    DemoOptions options_;
    const ProgressFn& progress_;
    Random rng_;
    DemoSummary summary_;
    host::Date firstDay_;
    int64_t dailyBudget_ = 0;  // flow rows per warehouse and day
    int assortment_ = 0;       // items stocked by a store

    std::vector<Item> items_;
    std::vector<Warehouse> warehouses_;
    std::vector<Partner> suppliers_;
    std::vector<Partner> customers_;
    std::vector<std::vector<int>> itemsOfSupplier_;
    std::map<std::string, int> counters_;  // kind + date prefix -> last number

    struct Receipt {
        std::string sheet;
        int supplier = 0;
        std::vector<Line> lines;
    };
    std::vector<Receipt> lastReceipt_;  // per warehouse, for returns to supplier
    struct SaleSheet {
        std::string sheet;
        int customer = 0;
        std::vector<Line> lines;
    };
    std::vector<SaleSheet> recentSales_;

    Insert insMaster_, insDetail_, insFlow_, insPos_, insDaysum_;
    Insert insCheckMaster_, insCheckDetail_, insSale_, insSaleDetail_;
    Insert insOrder_, insOrderLine_, insStock_;
};

}  // namespace schema::demo
