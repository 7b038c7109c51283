// The payment due date of a purchase receipt: the pure rule as a table of
// cases, and the header's typed supplier setting pay_date.

#include <gtest/gtest.h>

#include "documents/payment_due.h"
#include "form_fixture.h"

namespace documents::testing {
namespace {

using host::Date;

// Tests the payment due date rule. A table of settlement terms is given to paymentDueDate
// directly, and on the form, typing a supplier into a purchase receipt header sets pay_date from
// that supplier's stored terms. Modes 0 and 3 give today. Mode 1 adds the whole part of the days.
// Mode 2 gives the chosen day of the next month, cut to that month's last day. A null or negative
// day count, a day outside 1 to 31 or with a fraction, and an unknown or empty mode all give no
// date, and the form then leaves pay_date unchanged. The form test also shows that other kinds,
// customers' codes and codes the host refuses do not touch pay_date.
struct DueCase {
    const char* name;
    const char* mode;
    const char* dayOfMonth;  // nullptr: null
    const char* days;        // nullptr: null
    const char* today;
    const char* due;  // nullptr: pay_date unchanged
};

// A null pointer stands for a null column and becomes an empty optional; any other text is parsed
// by dec.
std::optional<Decimal> opt(const char* text) {
    if (!text) return std::nullopt;
    return dec(text);
}

// Mode 2 always moves to the next month, even when the chosen day is still ahead in the current
// one. For example, day 31 from March 14 gives April 30, and day 1 from June 30 gives July 1.
TEST(PaymentDueDateTest, TableOfTerms) {
    const DueCase cases[] = {
        {"mode 0 is today", "0", "10", "5", "2026-03-14", "2026-03-14"},
        {"mode 3 is today like 0", "3", nullptr, nullptr, "2026-03-14", "2026-03-14"},
        {"mode 1 zero days", "1", nullptr, "0", "2026-03-14", "2026-03-14"},
        {"mode 1 45 days across month ends", "1", nullptr, "45", "2026-01-20", "2026-03-06"},
        {"mode 1 across the year", "1", nullptr, "30", "2026-12-15", "2027-01-14"},
        {"mode 1 fraction of a day is dropped", "1", nullptr, "2.9", "2026-03-14", "2026-03-16"},
        {"mode 1 without days", "1", nullptr, nullptr, "2026-03-14", nullptr},
        {"mode 1 negative days", "1", nullptr, "-3", "2026-03-14", nullptr},
        {"mode 2 January day 30", "2", "30", nullptr, "2026-01-15", "2026-02-28"},
        {"mode 2 January day 30 leap year", "2", "30", nullptr, "2028-01-15", "2028-02-29"},
        {"mode 2 January day 29 leap year", "2", "29", nullptr, "2024-01-31", "2024-02-29"},
        {"mode 2 January day 28", "2", "28", nullptr, "2026-01-02", "2026-02-28"},
        {"mode 2 December day 31", "2", "31", nullptr, "2026-12-10", "2027-01-31"},
        {"mode 2 March day 31", "2", "31", nullptr, "2026-03-14", "2026-04-30"},
        {"mode 2 March day 30", "2", "30", nullptr, "2026-03-14", "2026-04-30"},
        {"mode 2 May day 31", "2", "31", nullptr, "2026-05-01", "2026-06-30"},
        {"mode 2 July day 31", "2", "31", nullptr, "2026-07-31", "2026-08-31"},
        {"mode 2 August day 31", "2", "31", nullptr, "2026-08-01", "2026-09-30"},
        {"mode 2 October day 31", "2", "31", nullptr, "2026-10-09", "2026-11-30"},
        {"mode 2 November day 31", "2", "31", nullptr, "2026-11-09", "2026-12-31"},
        {"mode 2 February day 31", "2", "31", nullptr, "2026-02-20", "2026-03-31"},
        {"mode 2 day 1", "2", "1", nullptr, "2026-06-30", "2026-07-01"},
        {"mode 2 stored with decimals", "2", "15.0000", nullptr, "2026-06-30", "2026-07-15"},
        {"mode 2 day 0", "2", "0", nullptr, "2026-06-30", nullptr},
        {"mode 2 day 32", "2", "32", nullptr, "2026-06-30", nullptr},
        {"mode 2 fractional day", "2", "10.5", nullptr, "2026-06-30", nullptr},
        {"mode 2 no day", "2", nullptr, nullptr, "2026-06-30", nullptr},
        {"unknown mode", "9", "10", "10", "2026-06-30", nullptr},
        {"empty mode", "", "10", "10", "2026-06-30", nullptr},
    };
    for (const auto& c : cases) {
        // The terms are the mode, the day of the month and the day count, in that order.
        SettlementTerms terms{c.mode, opt(c.dayOfMonth), opt(c.days)};
        // Every today in the table must parse, since the result is dereferenced without a check.
        const auto due = paymentDueDate(terms, *Date::parse(c.today));
        if (!c.due) {
            EXPECT_FALSE(due.has_value()) << c.name << ": " << due->toString();
        } else {
            ASSERT_TRUE(due.has_value()) << c.name;
            EXPECT_EQ(due->toString(), c.due) << c.name;
        }
    }
}

class PaymentDueFormTest : public FormTest {
  protected:
    // In the rows below, check_out_date holds mode 2's day of the month and check_out_day holds
    // mode 1's day count. S001 becomes mode 2 with day 31, S002 mode 1 with 10 days, and C002 a
    // customer with mode 0.
    void SetUp() override {
        FormTest::SetUp();
        sql("UPDATE bi_t_supcust_info SET check_out_flag = '2', check_out_date = 31 "
            "WHERE supcust_no = 'S001';"
            "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name, check_out_flag, "
            "check_out_day) VALUES ('S002', 'S', '供应商二', '1', 10), "
            "('C002', 'C', '客户二', '0', 0);");
    }
    std::string payDate() { return header().getItem(1, "pay_date").toString(); }
};

TEST_F(PaymentDueFormTest, TypedSupplierOfAReceiptSetsThePayDate) {
    auto& f = open("/PI");
    // pay_date is first set to a marker value, so any change made by the rule shows.
    header().setItem(1, "pay_date", Value(at("2026-01-01 00:00:00")));
    EXPECT_EQ(f.dw_1.typeText(1, "sup_no", "S001"), 0);
    // With the fixture's today of March 14, S001's day 31 is cut to April 30, and S002's 10 days
    // give March 24.
    EXPECT_EQ(payDate(), "2026-04-30 00:00:00");
    EXPECT_EQ(f.dw_1.typeText(1, "sup_no", "S002"), 0);
    EXPECT_EQ(payDate(), "2026-03-24 00:00:00");
}

TEST_F(PaymentDueFormTest, OtherKindsUnknownSuppliersAndRefusedCodesKeepThePayDate) {
    for (const char* kind : {"GI", "RO"}) {
        auto& f = open(std::string("/") + kind);
        header().setItem(1, "pay_date", Value(at("2026-01-01 00:00:00")));
        // typeText still accepts S001 for GI and RO, but only PI applies the terms.
        EXPECT_EQ(f.dw_1.typeText(1, "sup_no", "S001"), 0) << kind;
        EXPECT_EQ(payDate(), "2026-01-01 00:00:00") << kind;
    }
    auto& f = open("/PI");
    header().setItem(1, "pay_date", Value(at("2026-01-01 00:00:00")));
    // A customer's code is no supplier: the host check passes it, the terms
    // are not found.
    EXPECT_EQ(f.dw_1.typeText(1, "sup_no", "C002"), 0);
    EXPECT_EQ(payDate(), "2026-01-01 00:00:00");
    // A code the host refuses never reaches the rule.
    ui_.answerMessageBox(1);
    // A return of 2 means the host rejected the text after showing one box, answered with button
    // 1.
    EXPECT_EQ(f.dw_1.typeText(1, "sup_no", "NOPE"), 2);
    EXPECT_EQ(payDate(), "2026-01-01 00:00:00");
}

}  // namespace
}  // namespace documents::testing
