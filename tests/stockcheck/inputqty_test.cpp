// The quantity-entry dialog: what the opener adds for each way of closing
// it, and its layout. What each way hands back is the scenario file
// tests/scenarios/count_quantity_dialog_closing.scn.

#include <functional>
#include <optional>

#include "check_fixture.h"
#include "host/ui/keys.h"

namespace stockcheck::testing {
namespace {

using Drive = std::function<void(ic_w_check_inputqty&)>;

struct QtyCase {
    const char* name;
    Drive drive;
    // Normalized decimal text of the added quantity, or "none" when the opener adds nothing; zero,
    // negative, non-numeric and empty entries, Escape and the title-bar close all expect "none".
    const char* added;  // what the opener adds, "none"
};

void pressEnter(ic_w_check_inputqty& d) {
    d.key(host::ui::keys::Enter);
}

// EnterAtOnce expects 1 because the field opens preset to 1; the other cases type into em_1 first,
// and the typed value replaces that preset, so "3" comes back as 3, not 13.
const QtyCase kQtyCases[] = {
    {"EnterAtOnce", pressEnter, "1"},
    {"TypeThreeAndClick",
     [](auto& d) {
         d.em_1.type("3");
         d.cb_1.click();
     },
     "3"},
    {"TypeAFractionAndEnter",
     [](auto& d) {
         d.em_1.type("2.5");
         pressEnter(d);
     },
     "2.5"},
    {"Escape", [](auto& d) { d.key(host::ui::keys::Escape); }, "none"},
    {"TypeZeroAndEnter",
     [](auto& d) {
         d.em_1.type("0");
         pressEnter(d);
     },
     "none"},
    {"TypeANegativeNumber",
     [](auto& d) {
         d.em_1.type("-2");
         pressEnter(d);
     },
     "none"},
    {"TypeText",
     [](auto& d) {
         d.em_1.type("abc");
         pressEnter(d);
     },
     "none"},
    {"ClearTheField",
     [](auto& d) {
         d.em_1.type("");
         d.cb_1.click();
     },
     "none"},
    {"TitleBarClose", [](auto& d) { d.close(); }, "none"},
};

class QuantityDialog : public CheckTest, public ::testing::WithParamInterface<QtyCase> {
  protected:
    void queue(const Drive& drive) {
        // driveResponse holds this callback until the next response window opens; the cast checks
        // that window is the quantity dialog, and a failed ASSERT_NE ends only the callback, not
        // the test.
        ui_.driveResponse([drive](host::ui::Window& w) {
            auto* d = dynamic_cast<ic_w_check_inputqty*>(&w);
            ASSERT_NE(d, nullptr);
            drive(*d);
        });
    }
};

// askAddedQuantity opens the dialog from window f, so the queued drive runs inside it; an empty
// optional prints as "none" to compare with the case.
TEST_P(QuantityDialog, TheOpenerAddsOnlyAPositiveQuantity) {
    auto& f = open("/PD");
    queue(GetParam().drive);
    const std::optional<Decimal> added = askAddedQuantity(f);
    EXPECT_EQ(added ? added->normalized().toString() : "none", GetParam().added);
}

INSTANTIATE_TEST_SUITE_P(Closing, QuantityDialog, ::testing::ValuesIn(kQtyCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(CheckTest, TheQuantityDialogOpensWithTheOneSelectedAndTheButtonAsDefault) {
    ic_w_check_inputqty d(context_);
    ASSERT_TRUE(d.open());
    EXPECT_EQ(d.kind(), host::ui::WindowKind::Response);
    EXPECT_EQ(d.title(), "盘点数量");
    EXPECT_EQ(d.st_1.text(), "本次累加数量：");
    EXPECT_EQ(d.em_1.text(), "1");
    EXPECT_EQ(d.em_1.maskType(), host::ui::EditMask::Type::Number);
    EXPECT_EQ(d.em_1.mask(), "");
    EXPECT_TRUE(d.em_1.bold());
    // Selection positions are 1-based here: start 1 and length 1 cover the single character of the
    // preset "1", so a typed value replaces it.
    EXPECT_EQ(d.em_1.selectionStart(), 1);
    EXPECT_EQ(d.em_1.selectionLength(), 1);  // the whole preset
    EXPECT_EQ(d.em_1.tabOrder(), 1);
    EXPECT_EQ(d.cb_1.text(), "确定");
    EXPECT_TRUE(d.cb_1.isDefault());
    EXPECT_EQ(d.cb_1.tabOrder(), 2);

    // The answer is also left in the message object.
    d.em_1.type("4");
    d.key(host::ui::keys::Enter);
    EXPECT_FALSE(d.isOpen());
    EXPECT_EQ(plain(host_->message.numberParm), "4");
}

}  // namespace
}  // namespace stockcheck::testing
