// One table of typings run through the item lookup of every kind of line: the
// count line, the purchase line, the stock target line and the document line
// walk the same road and each gives what its own rules say (the stock target
// line has no bar-code road and its own texts; the count line its failures in
// its own words; the document line opens the chooser over the items of a
// shared bar code or custom code as the count and purchase lines do, and
// tells an unknown code instead of offering it), asking through the same
// port.

#include <algorithm>
#include <string>
#include <vector>

#include "host/db/fault_injector.h"
#include "host/db/transaction.h"
#include "host/services/document_line_lookup.h"
#include "replenishment/purchase_line_lookup.h"
#include "replenishment/target_line_lookup.h"
#include "stockcheck/item_check.h"
#include "tests/support/window_fixture.h"

namespace lookup::testing {
namespace {

using host::services::ItemChoice;
using host::services::Tone;

// What the operator was asked or told, and the answers given: a pick list
// answers its last row's key (which reads the list with its bound values),
// the new-item entry is declined.
class Operator {
  public:
    // Keeps the transaction so that `choose` can read a pick list's rows the same way the real
    // chooser would.
    explicit Operator(host::db::Transaction& tx) : tx_(tx) {}
    // One entry per interaction, prefixed "tell", "choose", "offer" or "list failed"; `joined`
    // later folds it into `Outcome::asked`.
    std::vector<std::string> asked;

    void tell(const std::string& text) { asked.push_back("tell " + text); }
    std::string choose(const ItemChoice& choice) {
        // The list is read with the lookup's own transaction, so it sees the rows the module data
        // seeded.
        const host::Result<host::services::ChoiceRows> rows =
            host::services::readChoiceRows(tx_, choice.query);
        if (!rows) {
            asked.push_back("list failed " + rows.message());
            return "";
        }
        const auto key = std::find(rows->columns.begin(), rows->columns.end(), choice.keyColumn);
        // This index is used only after the check below confirms the key column exists.
        const auto column = static_cast<size_t>(key - rows->columns.begin());
        // The entry is logged before the empty and missing-column checks, so even an empty list is
        // recorded as "choose <title> 0".
        asked.push_back("choose " + choice.title + " " + std::to_string(rows->rows.size()));
        if (key == rows->columns.end() || rows->rows.empty()) return "";
        std::vector<std::string> keys;
        for (const auto& row : rows->rows) keys.push_back(row[column].toString());
        // Picks the largest key as text. For SH1 the list holds I001 and I002, so I002 is chosen;
        // for S2 it is I005, and for K'1 it is I007.
        return *std::max_element(keys.begin(), keys.end());
    }
    bool offer(const std::string& question) {
        asked.push_back("offer " + question);
        // Every offer is declined, so no new item is ever created and the lookup ends with "none".
        return false;
    }

  private:
    host::db::Transaction& tx_;
};

// Count-line port. The three shared calls go to `Operator`. `lookupStart` returns fixed values,
// `repeatLine` returns 0 so no row is seen as a repeat, and `applyRepeat` does nothing.
class CountPort : public stockcheck::CountLinePort {
  public:
    explicit CountPort(Operator& op) : op_(op) {}
    void tell(const std::string& text, Tone /*tone*/) override { op_.tell(text); }
    std::string choose(const ItemChoice& choice) override { return op_.choose(choice); }
    bool offerNewItem(const std::string& question, const std::string& /*code*/) override {
        return op_.offer(question);
    }
    // The two "000001" codes match the branch passed to the purchase and document lookups.
    stockcheck::LookupStart lookupStart() override { return {"0", "000001", "000001"}; }
    long repeatLine(long /*row*/, const std::string& /*itemNo*/) override { return 0; }
    void applyRepeat(long /*row*/, long /*repeatLine*/, const std::string& /*entered*/,
                     stockcheck::RepeatPath /*path*/, const std::string& /*checkFlag*/) override {}

  private:
    Operator& op_;
};

class PurchasePort : public replenishment::LineLookupPort {
  public:
    explicit PurchasePort(Operator& op) : op_(op) {}
    void tell(const std::string& text, Tone /*tone*/) override { op_.tell(text); }
    std::string choose(const ItemChoice& choice) override { return op_.choose(choice); }
    bool offerNewItem(const std::string& question, const std::string& /*code*/) override {
        return op_.offer(question);
    }
    // Returning 0 means no row is reported as a duplicate of the typed code.
    [[nodiscard]] long duplicateRow(long /*row*/, const std::string& /*code*/) const override {
        return 0;
    }

  private:
    Operator& op_;
};

class TargetPort : public replenishment::TargetLinePort {
  public:
    explicit TargetPort(Operator& op) : op_(op) {}
    void tell(const std::string& text, Tone /*tone*/) override { op_.tell(text); }
    std::string choose(const ItemChoice& choice) override { return op_.choose(choice); }
    bool offerNewItem(const std::string& question, const std::string& /*code*/) override {
        return op_.offer(question);
    }
    // Returns 0 for the same reason: the item is never reported as already on another row.
    [[nodiscard]] long repeatedItem(long /*row*/, const std::string& /*itemNo*/) const override {
        return 0;
    }

  private:
    Operator& op_;
};

// The document line needs only the three calls shared by every port.
class DocumentPort : public host::services::ItemLookupPort {
  public:
    explicit DocumentPort(Operator& op) : op_(op) {}
    void tell(const std::string& text, Tone /*tone*/) override { op_.tell(text); }
    std::string choose(const ItemChoice& choice) override { return op_.choose(choice); }
    bool offerNewItem(const std::string& question, const std::string& /*code*/) override {
        return op_.offer(question);
    }

  private:
    Operator& op_;
};

// What a kind of line came to, and what it asked on the way: "I003",
// "none", or "failed <message>", then the port's log joined by " | ".
struct Outcome {
    std::string item;
    std::string asked;
};

class ItemLookupKinds : public testing_support::WindowTest {
  public:
    // The fixture's clock is fixed at one moment, so every run sees the same time.
    ItemLookupKinds() : WindowTest({testing_support::at("2026-03-14 10:30:00")}) {}

    // Seed rows for the test. S1 is the custom code of one item, and S2 and K'1 are each shared by
    // two items. B100 is a second bar code of I003, and SH1 is shared by I001 and I002. Doubled
    // quotes in the SQL store the apostrophes in A'1 and K'1.
    std::string moduleData() const override {
        return "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, py_str, price, "
               "sale_price) VALUES ('I001', 'X1', '商品一', 'SP1', 2, 3), "
               "('I002', 'X2', '商品二', 'SP2', 5, 8), ('I003', 'S1', '可口可乐', 'KKKL', 4, 6), "
               "('I004', 'S2', '百事可乐', 'BSKL', 3, 5), ('I005', 'S2', '雪碧', 'XB', 2, 4), "
               "('A''1', 'Z1', '撇号', 'PH', 1, 2), ('I006', 'K''1', '甲', 'J', 1, 1), "
               "('I007', 'K''1', '乙', 'Y', 1, 1);"
               "INSERT INTO bi_t_item_multi_barcode (item_barcode, item_no, bar_flag) VALUES "
               "('B100', 'I003', '1'), ('SH1', 'I001', '2'), ('SH1', 'I002', '2');";
    }

    static std::string joined(const std::vector<std::string>& asked) {
        std::string out;
        // The separator goes only between entries, so an empty log gives "", which is the expected
        // text when nothing was asked.
        for (const std::string& a : asked) out += (out.empty() ? "" : " | ") + a;
        return out;
    }

    // Each kind's helper builds a fresh `Operator` and port, so the logs of one run never leak
    // into the next; all lookups use row 1.
    Outcome count(const std::string& column, const std::string& typed) {
        Operator op(*sqlca_);
        CountPort port(op);
        stockcheck::CheckItem item;
        const host::Result<stockcheck::LookupAnswer> answer =
            stockcheck::CountItemLookup(*sqlca_, port).lookup(1, column, typed, item);
        std::string shown = "none";
        // A failed `Result` is shown with its message. A successful answer other than Found, such
        // as a declined offer, is shown as "none".
        if (!answer)
            shown = "failed " + answer.message();
        else if (*answer == stockcheck::LookupAnswer::Found)
            shown = item.item_no;
        return {shown, joined(op.asked)};
    }

    template <class Item>
    static std::string shownOf(const replenishment::LookedUp<Item>& found) {
        return found.answer == replenishment::ItemAnswer::Found ? found.item.item_no : "none";
    }

    Outcome purchase(const std::string& column, const std::string& typed) {
        Operator op(*sqlca_);
        PurchasePort port(op);
        replenishment::PurchaseLineLookup lookup(*sqlca_, port, "000001", "000001");
        // An "item_no" typing goes to the item-code entry point, and any other column goes to the
        // custom-code entry point.
        const auto found =
            column == "item_no" ? lookup.byItemCode(1, typed) : lookup.bySubno(1, typed);
        return {shownOf(found), joined(op.asked)};
    }

    Outcome target(const std::string& column, const std::string& typed) {
        Operator op(*sqlca_);
        TargetPort port(op);
        const auto found = replenishment::TargetLineLookup(*sqlca_, port).lookup(1, column, typed);
        return {shownOf(found), joined(op.asked)};
    }

    Outcome document(const std::string& column, const std::string& typed) {
        Operator op(*sqlca_);
        DocumentPort port(op);
        using host::services::ItemCodeKind;
        // `find` returns a `Result` whose value may be empty. An outer failure is shown as
        // "failed", and an empty value is shown as "none".
        const auto found =
            host::services::DocumentLineLookup(*sqlca_, port, "000001")
                .find(typed, column == "item_no" ? ItemCodeKind::ItemNo : ItemCodeKind::SubNo);
        std::string shown = "none";
        if (!found)
            shown = "failed " + found.message();
        else if (*found)
            shown = (*found)->item_no;
        return {shown, joined(op.asked)};
    }
};

// One typing and the outcome expected from each of the four kinds of line.
struct Typing {
    const char* what;
    const char* column;
    const char* typed;
    Outcome count;
    Outcome purchase;
    Outcome target;
    Outcome document;
};

TEST_F(ItemLookupKinds, EachKindOfLineGivesWhatItsRulesSayForTheSameTyping) {
    // The pick list expected for the shared bar code SH1 on the lines that offer it, holding its
    // two items.
    const std::string sharedList = "choose 选择一码多品 2";
    const Typing typings[] = {
        {"an item code", "item_no", "I001", {"I001", ""}, {"I001", ""}, {"I001", ""}, {"I001", ""}},
        {"a shared bar code",
         "item_no",
         "SH1",
         {"I002", sharedList},
         {"I002", sharedList},
         {"none", "offer 不存在商品(SH1)是否增加"},
         {"I002", sharedList}},
        {"a second bar code",
         "item_no",
         "B100",
         {"I003", ""},
         {"I003", ""},
         {"none", "offer 不存在商品(B100)是否增加"},
         {"I003", ""}},
        {"a custom code of one item",
         "item_subno",
         "S1",
         {"I003", ""},
         {"I003", ""},
         {"I003", ""},
         {"I003", ""}},
        {"a custom code of several items",
         "item_subno",
         "S2",
         {"I005", "choose 相同简码的商品信息 2"},
         {"I005", "choose 相同简码的商品信息 2"},
         {"I005", "choose 通用选择 2"},
         {"I005", "choose 相同简码的商品信息 2"}},
        {"a custom code of no item",
         "item_subno",
         "S9",
         {"none", "offer 不存在商品[自定义码为:S9], 是否增加?"},
         {"none", "offer 不存在商品[自定义码为:S9], 是否增加?"},
         {"none", "offer 不存在商品(S9)是否增加"},
         {"none", "tell 商品[S9]不存在！"}},
        {"a custom code typed as an item code",
         "item_no",
         "S1",
         {"none", "offer 不存在商品[编码为:S1], 是否增加?"},
         {"none", "offer 不存在商品[编码为:S1], 是否增加?"},
         {"none", "offer 不存在商品(S1)是否增加"},
         {"I003", ""}},
        {"an unknown code",
         "item_no",
         "NEW1",
         {"none", "offer 不存在商品[编码为:NEW1], 是否增加?"},
         {"none", "offer 不存在商品[编码为:NEW1], 是否增加?"},
         {"none", "offer 不存在商品(NEW1)是否增加"},
         {"none", "tell 商品[NEW1]不存在！"}},
        {"an item code with an apostrophe",
         "item_no",
         "A'1",
         {"A'1", ""},
         {"A'1", ""},
         {"A'1", ""},
         {"A'1", ""}},
        {"a custom code with an apostrophe",
         "item_subno",
         "K'1",
         {"I007", "choose 相同简码的商品信息 2"},
         {"I007", "choose 相同简码的商品信息 2"},
         {"I007", "choose 通用选择 2"},
         {"I007", "choose 相同简码的商品信息 2"}},
    };
    // Every typing runs through all four lookups against the same seeded data.
    for (const Typing& t : typings) {
        SCOPED_TRACE(t.what);
        // Each tuple calls its lookup while the braced list is being built, so all four lookups
        // run before any expectation is checked.
        for (const auto& [kind, got, expected] :
             {std::tuple{"count", count(t.column, t.typed), t.count},
              std::tuple{"purchase", purchase(t.column, t.typed), t.purchase},
              std::tuple{"stock target", target(t.column, t.typed), t.target},
              std::tuple{"document", document(t.column, t.typed), t.document}}) {
            SCOPED_TRACE(kind);
            EXPECT_EQ(got.item, expected.item);
            EXPECT_EQ(got.asked, expected.asked);
        }
    }
}

TEST_F(ItemLookupKinds, AFailedReadIsSaidInEachKindsWordsAndOffersNoNewItem) {
    const std::string injected = host::db::FaultInjector::kInjectedText;
    // One entry per kind of line, with the outcome it must give when the first statement fails.
    struct Kind {
        const char* name;
        // A pointer to a member function, so one loop can drive all four lookup helpers.
        Outcome (ItemLookupKinds::*run)(const std::string&, const std::string&);
        std::string item;   // what the first statement failing gives
        std::string asked;  // and what was told
    };
    for (const char* column : {"item_no", "item_subno"}) {
        // The typed code exists in its column, so any failure can only come from the injected
        // fault.
        const std::string typed = std::string(column) == "item_no" ? "I001" : "S1";
        const Kind kinds[] = {
            {"count", &ItemLookupKinds::count,
             "failed 读取商品[" + typed + "]的资料失败，本行未录入！\r\n" + injected, ""},
            {"purchase", &ItemLookupKinds::purchase, "none",
             "tell 读取商品资料失败：\n\n" + injected},
            {"stock target", &ItemLookupKinds::target, "none",
             "tell 读取商品资料失败：\n\n" + injected},
            {"document", &ItemLookupKinds::document,
             "failed 读取商品[" + typed + "]的资料失败！\r\n\n错误信息:" + injected, ""},
        };
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(k.name) + " " + column);
            // Only the first statement fails. Clearing the fault right after the call means the
            // next kind starts with a working connection.
            sqlca_->faults().failNthStatement(1);
            const Outcome got = (this->*k.run)(column, typed);
            sqlca_->faults().clear();
            EXPECT_EQ(got.item, k.item);
            EXPECT_EQ(got.asked, k.asked);
        }
    }
}

}  // namespace
}  // namespace lookup::testing
