// The prices a line gets when its item is entered: per kind and setting, the
// customer-return price, the transfer price sources, the "pi_book" rate, and
// the amount that follows every price set.

#include "line_fixture.h"

namespace documents::testing {
namespace {

struct PriceCase {
    const char* name;
    const char* kind;
    const char* specform;     // ini "pisheet_specform"
    const char* custVersion;  // gvar gs_cust_version
    // Expected after typing P001 into a new line ("-": the view has no such
    // column).
    const char* price;
    const char* retail;
};

// P001: purchase price 2, further price 2.7, retail 3; warehouse 000001:
// retail 3.5, cost 1.8.
const PriceCase kPriceCases[] = {
    {"receipt", "PI", "", "", "2", "3.5"},
    {"receipt, vrlq", "PI", "", "vrlq", "2", "3.5"},
    {"receipt, pi_book 0.70", "PI", "pi_book", "", "2.45", "3.5"},
    {"receipt, PI_BOOK in capitals", "PI", "PI_Book", "", "2.45", "3.5"},
    {"receipt, pi_mbow", "PI", "pi_mbow", "", "2", "3.5"},
    {"gift receipt", "GI", "", "", "0", "3.5"},
    {"gift receipt, pi_book", "GI", "pi_book", "vrlq", "0", "3.5"},
    {"return to supplier", "RO", "", "", "2", "3.5"},
    {"return to supplier, vrlq", "RO", "", "vrlq", "1.8", "3.5"},
    {"return to supplier, other edition", "RO", "", "VRLQ", "2", "3.5"},
    {"return to supplier, pi_book", "RO", "pi_book", "", "2", "3.5"},
    {"customer return, no customer price", "RI", "", "vrlq", "2.7", "3"},
    {"loss", "JO", "", "", "2", "3.5"},
    {"loss, vrlq", "JO", "", "vrlq", "1.8", "3.5"},
    {"requisition", "KO", "", "vrlq", "2", "3"},
    {"other", "OO", "", "", "2", "3"},
    {"other, vrlq", "OO", "", "vrlq", "1.8", "3"},
    {"transfer", "IO", "", "vrlq", "2", "-"},
};

class LinePriceTest : public LineTest {
  protected:
    // Opens a new document of `kind`, types P001 into a line that already
    // has the quantity 4 and returns the form.
    ic_w_sheet_parent_form& enter(const char* kind, const char* item = "P001") {
        auto& f = openWithLine(kind);
        lines().setItem(1, "in_qty", Value(dec("4")));
        EXPECT_EQ(type(1, "item_no", item), 0) << lastMessage();
        return f;
    }
};

TEST_F(LinePriceTest, PriceOfALinePerKindAndSetting) {
    for (const PriceCase& c : kPriceCases) {
        SCOPED_TRACE(c.name);
        setIni("pisheet_specform", c.specform);
        host_->gvar.gs_cust_version = c.custVersion;
        enter(c.kind);
        EXPECT_EQ(cell(1, "item_no"), "P001");
        EXPECT_EQ(cell(1, "orgi_price"), four(c.price));
        if (std::string(c.retail) == "-") {
            EXPECT_LT(lines().columnIndex("sale_price"), 0);
        } else {
            EXPECT_EQ(cell(1, "sale_price"), four(c.retail));
        }
        // The amount is the price of the quantity, not of one unit.
        EXPECT_EQ(cell(1, "sub_amount"), (dec(c.price) * dec("4")).rounded(4).toString(4));
        EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
    }
}

TEST_F(LinePriceTest, WarehouseWithoutItsOwnRetailPriceKeepsTheItems) {
    sql("INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price) VALUES "
        "('000001', 'P012', 5, 0)");
    host_->gvar.gs_cust_version = "vrlq";
    // P012: purchase price 2.5, retail 4, no warehouse price, cost 0.
    enter("RO", "P012");
    EXPECT_EQ(cell(1, "orgi_price"), "2.5000");
    EXPECT_EQ(cell(1, "sale_price"), "4.0000");
    EXPECT_EQ(cell(1, "num1"), "12.0000");
    // No branch stock row at all leaves the looked-up price too.
    enter("JO", "I001");
    EXPECT_EQ(cell(1, "orgi_price"), "2.0000");
}

TEST_F(LinePriceTest, DollarLayoutWritesTheUsdRate) {
    setIni("pisheet_specform", "pi_mbow");
    auto& f = enter("PI");
    EXPECT_EQ(f.dw_2.definitionName(), "ic_d_inout_pifrom_detail_mbow");
    EXPECT_EQ(cell(1, "coin_rate"), "8.2000");  // no USD rate kept
    sql("INSERT INTO bi_t_currency_info (coin_no, coin_rate) VALUES ('USD', 7.1)");
    enter("PI");
    EXPECT_EQ(cell(1, "coin_rate"), "7.1000");
    sql("UPDATE bi_t_currency_info SET coin_rate = 0 WHERE coin_no = 'USD'");
    enter("PI");
    EXPECT_EQ(cell(1, "coin_rate"), "8.2000");
}

struct CustomerPriceCase {
    const char* name;
    const char* newPrice;  // "none": no customer price row
    const char* discount;
    const char* price;
};

// P001's further price is 2.7.
const CustomerPriceCase kCustomerCases[] = {
    {"price and factor", "10", "0.9", "9"},
    {"price, factor 0: no discount", "10", "0", "10"},
    {"price, no factor: no discount", "10", "null", "10"},
    {"no price, factor", "0", "0.9", "2.43"},
    {"null price, factor", "null", "0.5", "1.35"},
    {"neither", "0", "0", "2.7"},
    {"no row", "none", "", "2.7"},
};

TEST_F(LinePriceTest, CustomerReturnPrice) {
    for (const CustomerPriceCase& c : kCustomerCases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM bi_t_cust_price");
        // A price of another customer never counts.
        sql("INSERT INTO bi_t_cust_price (cust_id, item_no, new_price, discount) VALUES "
            "('C999', 'P001', 1, 1)");
        if (std::string(c.newPrice) != "none") {
            sql(std::string("INSERT INTO bi_t_cust_price (cust_id, item_no, new_price, discount) "
                            "VALUES ('C001', 'P001', ") +
                c.newPrice + ", " + c.discount + ")");
        }
        enter("RI");
        EXPECT_EQ(cell(1, "orgi_price"), four(c.price));
        EXPECT_EQ(cell(1, "sale_price"), "3.0000");
    }
}

struct TransferCase {
    const char* name;
    int sending;     // remove_pricetype
    int receiving;   // remove_pricetype1
    bool purchases;  // P001 has purchase receipt lines
    const char* basePrice;
    const char* price;
};

// P001: purchase 2, further 2.7, retail 3, cost 1.8 in 000001; its latest
// purchase receipt line is priced 2.2.
const TransferCase kTransferCases[] = {
    {"purchase price", 0, 0, true, "2", "2"},
    {"further price", 1, 1, true, "2.7", "2.7"},
    {"retail", 2, 2, true, "3", "3"},
    {"cost", 3, 3, true, "1.8", "1.8"},
    {"last purchase", 4, 4, true, "2.2", "2.2"},
    {"last purchase, never bought", 4, 4, false, "2", "2"},
    {"unknown source", 7, -1, true, "2", "2"},
    {"mixed", 2, 4, true, "3", "2.2"},
    {"mixed back", 4, 3, true, "2.2", "1.8"},
};

TEST_F(LinePriceTest, TransferPriceSources) {
    for (const TransferCase& c : kTransferCases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM ic_t_inout_store_detail");
        if (c.purchases) {
            // Several warehouses and approvals: the line entered last wins;
            // other kinds and other items do not count.
            sql("INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, valid_price) VALUES "
                "('PI2603010001', 'P001', 1.9), ('PI2603020002', 'P001', 2.2),"
                "('RO2603030003', 'P001', 5), ('PI2603040004', 'P012', 7)");
        }
        host_->gvar.remove_pricetype = c.sending;
        host_->gvar.remove_pricetype1 = c.receiving;
        enter("IO");
        EXPECT_EQ(cell(1, "base_price"), four(c.basePrice));
        EXPECT_EQ(cell(1, "orgi_price"), four(c.price));
        EXPECT_EQ(cell(1, "sub_amount"), (dec(c.price) * dec("4")).rounded(4).toString(4));
        // Stock of the sending warehouse, and what the line leaves of it.
        EXPECT_EQ(cell(1, "other1"), "100");
        EXPECT_EQ(cell(1, "other2"), "96.00");
    }
}

TEST_F(LinePriceTest, ItemChangedOnALineWithAQuantityPricesTheQuantity) {
    setIni("pisheet_specform", "pi_book");
    host_->gvar.gs_cust_version = "vrlq";
    enter("PI");
    EXPECT_EQ(cell(1, "sub_amount"), "9.8000");  // 4 x 3.5 x 0.70
    EXPECT_EQ(cell(1, "other3"), "9.80");
    // Another item on the same line: the amount follows its price.
    EXPECT_EQ(type(1, "item_no", "P012"), 0);
    EXPECT_EQ(cell(1, "orgi_price"), "2.8000");  // 4 x 0.70
    EXPECT_EQ(cell(1, "sub_amount"), "11.2000");
    // The warehouse cost price of a return is priced by the quantity too.
    enter("RO");
    EXPECT_EQ(cell(1, "orgi_price"), "1.8000");
    EXPECT_EQ(cell(1, "sub_amount"), "7.2000");
    EXPECT_EQ(cell(1, "other3"), "7.20");
}

TEST_F(LinePriceTest, PiBookRateRepricesTheLineAndBecomesTheNextLinesRate) {
    setIni("pisheet_specform", "pi_book");
    auto& f = openWithLine("PI");
    auto& l = lines();
    EXPECT_EQ(l.describe("other1.initial"), "0.70");
    EXPECT_EQ(cell(1, "other1"), "0.70");
    EXPECT_EQ(type(1, "item_no", "P001"), 0);
    EXPECT_EQ(type(1, "in_qty", "10"), 0);
    EXPECT_EQ(cell(1, "orgi_price"), "2.4500");
    EXPECT_EQ(cell(1, "sub_amount"), "24.5000");

    // A new rate: the line follows it, the next empty line and every line
    // inserted from now on start with it.
    l.insertRow(0);
    EXPECT_EQ(type(1, "other1", "0.85"), 0);
    EXPECT_EQ(cell(1, "other1"), "0.85");
    EXPECT_EQ(cell(1, "orgi_price"), "2.9750");
    EXPECT_EQ(cell(1, "sub_amount"), "29.7500");
    EXPECT_EQ(cell(1, "other3"), "29.75");
    EXPECT_EQ(l.describe("other1.initial"), "0.85");
    EXPECT_EQ(cell(2, "other1"), "0.85");
    const long third = l.insertRow(0);
    EXPECT_EQ(cell(third, "other1"), "0.85");
    EXPECT_EQ(type(third, "item_no", "P012"), 0);
    EXPECT_EQ(cell(third, "orgi_price"), "3.4000");  // 4 x 0.85

    // The same rate again: the next line is left alone, the price still set.
    l.setItem(2, "other1", Value("0.5"));
    l.setItem(1, "orgi_price", Value(dec("1")));
    EXPECT_EQ(type(1, "other1", "0.85"), 0);
    EXPECT_EQ(cell(2, "other1"), "0.5");
    EXPECT_EQ(cell(1, "orgi_price"), "2.9750");

    // A next line that has an item keeps its rate.
    EXPECT_EQ(type(2, "item_no", "P001"), 0);
    EXPECT_EQ(type(1, "other1", "0.6"), 0);
    EXPECT_EQ(cell(2, "other1"), "0.5");
    EXPECT_EQ(l.describe("other1.initial"), "0.6");

    // Rates outside (0, 1) are plain text.
    for (const char* rate : {"1", "0", "-0.2", "1.5", "七折"}) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(type(1, "other1", rate), 0);
        EXPECT_EQ(cell(1, "other1"), rate);
        EXPECT_EQ(cell(1, "orgi_price"), "2.1000");
        EXPECT_EQ(l.describe("other1.initial"), "0.6");
    }
    EXPECT_TRUE(ui_.messageBoxes().empty()) << lastMessage();
    (void)f;
}

TEST_F(LinePriceTest, PiBookRateIsARemarkElsewhere) {
    for (const char* kind : {"GI", "RI", "JO", "KO", "OO"}) {
        SCOPED_TRACE(kind);
        setIni("pisheet_specform", "pi_book");
        enter(kind);
        const std::string price = cell(1, "orgi_price");
        EXPECT_EQ(cell(1, "other1"), "null");
        EXPECT_EQ(type(1, "other1", "0.5"), 0);
        EXPECT_EQ(cell(1, "orgi_price"), price);
    }
    // A receipt without the setting.
    setIni("pisheet_specform", "");
    enter("PI");
    EXPECT_EQ(type(1, "other1", "0.5"), 0);
    EXPECT_EQ(cell(1, "orgi_price"), "2.0000");
    // A return to supplier under the setting is repriced by a typed rate,
    // though its item entry keeps the purchase price.
    setIni("pisheet_specform", "pi_book");
    enter("RO");
    EXPECT_EQ(cell(1, "orgi_price"), "2.0000");
    EXPECT_EQ(type(1, "other1", "0.5"), 0);
    EXPECT_EQ(cell(1, "orgi_price"), "1.7500");
    EXPECT_EQ(cell(1, "sub_amount"), "7.0000");
}

}  // namespace
}  // namespace documents::testing
