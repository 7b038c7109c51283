// Demo data: the writer helpers and the master data (warehouses, classes,
// suppliers, customers, items, operators, system variables, prices).

#include <algorithm>
#include <cstdio>

#include "host/auth/password.h"
#include "schema/demo_generator.h"
#include "schema/demo_names.h"

namespace schema::demo {

// Signs are handled apart and magnitudes rounded with half the divisor added, so halves go away
// from zero: 25/10 gives (25+5)/10 = 3, -25/10 gives -3, and 24/10 gives 2. The divisor must be
// non-zero. The 128-bit arguments let callers pass products that would overflow int64.
Units divideRounded(__int128 value, __int128 divisor) {
    bool negative = (value < 0) != (divisor < 0);
    __int128 a = value < 0 ? -value : value;
    __int128 b = divisor < 0 ? -divisor : divisor;
    __int128 q = (a + b / 2) / b;
    return static_cast<Units>(negative ? -q : q);
}

// Prepares the statement once; a failed prepare throws with the SQL text. A default-constructed
// Insert has no transaction and is only a placeholder until assigned, as prepareStatements does.
Insert::Insert(host::db::Transaction& tx, std::string_view sql) : tx_(&tx), st_(tx.prepare(sql)) {
    if (!st_.valid()) throw Failure("cannot prepare " + std::string(sql) + ": " + tx.sqlerrtext());
}

// Parameters are bound by position, counting up from 1, so the order of chained calls must follow
// the '?' placeholders of the SQL.
Insert& Insert::text(std::string_view value) {
    st_.bindText(next_++, value);
    return *this;
}

// An empty value always binds null, so an empty string cannot be bound through this call; text("")
// binds one.
Insert& Insert::textOrNull(std::string_view value) {
    if (value.empty()) return null();
    return text(value);
}

// Binds Units as a decimal with four places, e.g. 123400 becomes 12.3400.
Insert& Insert::money(Units value) {
    st_.bind(next_++, host::Value(host::Decimal::fromUnits(value, 4)));
    return *this;
}

Insert& Insert::integer(int64_t value) {
    st_.bindInt(next_++, value);
    return *this;
}

Insert& Insert::null() {
    st_.bindNull(next_++);
    return *this;
}

// Reset and rewinding to parameter 1 happen before the error check, so the next row starts binding
// at the first placeholder. Only kSqlFailed throws; any other step result counts as success.
void Insert::run() {
    host::db::SqlCode rc = st_.step();
    st_.reset();
    next_ = 1;
    if (rc == host::db::kSqlFailed) throw Failure(tx_->sqlerrtext());
}

namespace {

// A 13-digit EAN code from 12 digits and their check digit.
std::string ean13(const std::string& twelve) {
    // Weights the digits 1, 3, 1, 3… from the left, and the check digit brings the sum to a
    // multiple of ten: a sum of 87 gives (10-7)%10 = 3, a sum of 90 gives 0. The input must hold
    // at least 12 digits.
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (twelve[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return twelve + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Zero-pads to the width without truncating: padded(7, 6) is "000007" and padded(1234567, 6) is
// "1234567".
std::string padded(int64_t value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
    return buf;
}

// Prices look like shop prices: purchase prices in fen, retail prices in jiao.
Units roundTo(Units value, Units step) {
    // With step 100 (one fen) 123456 becomes divideRounded(123456, 100) = 1235, i.e. 123500; step
    // 1000 rounds to the jiao.
    return divideRounded(value, step) * step;
}

// Each operator gets one grant row per window name.
const char* const kWindows[] = {
    "ic_w_sheet_parent_form", "ic_w_check_form",   "ic_w_stock_target_form", "st_w_stat_jxc_daysum",
    "st_w_stat_jxc_form",     "st_w_sup_jxc_form", "st_w_auto_purchase",     "bi_w_item_input_form",
    "pub_w_report",           "pub_w_entry_form",
};

}  // namespace

// progress_ is kept as a reference, so the ProgressFn passed in must outlive the Generator; rng_
// is seeded from options.seed.
Generator::Generator(host::db::Transaction& tx, const DemoOptions& options,
                     const ProgressFn& progress)
    : tx_(tx), options_(options), progress_(progress), rng_(options.seed) {}

// An empty progress function is skipped.
void Generator::report(std::string_view stage, double fraction) {
    if (progress_) progress_(stage, fraction);
}

// Statements reused for every document. Fixed columns are written as literals in the SQL, so each
// chain binds only the '?' slots, e.g. 17 for the master row and 7 for a detail line.
void Generator::prepareStatements() {
    insMaster_ = Insert(
        tx_,
        "INSERT INTO ic_t_inout_store_master (sheet_no, trans_no, db_no, voucher_no, supcust_no, "
        "total_amount, inout_amount, approve_flag, oper_date, oper_id, branch_no, d_branch_no, "
        "pay_date, other1, display_flag, work_date, coin_no, tax_amount, discount, confirm_man, "
        "confirm_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '1', ?, 'RMB', 0, 0, ?, "
        "?)");
    insDetail_ = Insert(
        tx_,
        "INSERT INTO ic_t_inout_store_detail (sheet_no, item_no, unit_no, unit_factor, in_qty, "
        "valid_price, orgi_price, sub_amount, tax, is_tax) VALUES (?, ?, ?, 1, ?, ?, ?, ?, 0, "
        "'0')");
    insFlow_ = Insert(
        tx_,
        "INSERT INTO ic_t_flow (voucher_no, trans_no, db_no, branch_no, d_branch_no, supcust_no, "
        "item_no, oper_date, real_qty, in_price, sale_price, sheet_amount, memo, oper_id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insPos_ = Insert(
        tx_,
        "INSERT INTO pos_t_saleflow (flow_id, flow_no, branch_no, item_no, source_price, "
        "sale_price, sale_qnty, sale_money, sell_way, oper_id, sale_man, counter_no, oper_date, "
        "remote_flag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0')");
    insDaysum_ = Insert(
        tx_,
        "INSERT INTO pos_t_daysum (branch_no, item_no, oper_date, sale_qnty, ret_qnty, giv_qnty, "
        "sale_amount, ret_amount, giv_amount) VALUES (?, ?, ?, ?, ?, 0, ?, ?, 0)");
    insCheckMaster_ = Insert(
        tx_,
        "INSERT INTO ic_t_check_master (sheet_no, approve_flag, oper_date, oper_id, branch_no, "
        "meno, check_date, confirm_man, confirm_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insCheckDetail_ =
        Insert(tx_,
               "INSERT INTO ic_t_check_detail (sheet_no, item_no, real_qty, in_price, sale_price, "
               "stock_qty, balance_qty) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insSale_ =
        Insert(tx_,
               "INSERT INTO sm_t_salesheet (sheet_no, trans_no, cust_no, branch_no, oper_date, "
               "total_amount, oper_id, approve_flag, confirm_man, confirm_date) "
               "VALUES (?, 'I', ?, ?, ?, ?, ?, '1', ?, ?)");
    insSaleDetail_ = Insert(
        tx_,
        "INSERT INTO sm_t_salesheet_detail (sheet_no, item_no, unit_no, sale_qnty, sale_price, "
        "real_price, sale_money) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insOrder_ = Insert(
        tx_,
        "INSERT INTO co_t_order_main (sheet_no, trans_no, sup_no, branch_no, total_amount, memo, "
        "approve_flag, oper_date, oper_id, valid_date, order_status, coin_code, sale_way, "
        "order_man, p_sheet_no, other1) VALUES (?, 'P', ?, ?, ?, ?, ?, ?, ?, ?, '0', 'RMB', 'A', "
        "'', '', '')");
    insOrderLine_ = Insert(
        tx_,
        "INSERT INTO co_t_order_child (sheet_no, item_no, unit_no, order_qnty, in_price, "
        "sub_amount, tax_rate, other1, other2, other3) VALUES (?, ?, ?, ?, ?, ?, 0.17, '', ?, '')");
    insStock_ = Insert(
        tx_,
        "INSERT INTO ic_t_branch_stock (branch_no, item_no, stock_qty, cost_price, display_flag) "
        "VALUES (?, ?, ?, ?, '1')");
}

// Order matters: branches come first because operators use warehouses_[0]. Partners come before
// items, which pick suppliers_ and fill itemsOfSupplier_ sized there. Prices are last, needing
// items_ and customers_.
void Generator::writeMasterData() {
    writeBranches();
    writeClasses();
    writePartners();
    writeItems();
    writeOperators();
    writeSystem();
    writePrices();
}

// Warehouses are numbered 000001 upward; the first gets branch type "0" and the rest "1". Each
// slotOf starts at -1 for every item, and lastReceipt_ gets one entry per warehouse.
void Generator::writeBranches() {
    Insert ins(tx_,
               "INSERT INTO bi_t_branch_info (branch_no, branch_name, branch_type, branch_man, "
               "branch_tel, branch_addr, display_flag) VALUES (?, ?, ?, ?, ?, ?, '1')");
    for (int w = 0; w < options_.warehouses; ++w) {
        Warehouse wh;
        wh.no = padded(w + 1, 6);
        wh.slotOf.assign(static_cast<size_t>(options_.items), -1);
        ins.text(wh.no)
            .text(branchName(w))
            .text(w == 0 ? "0" : "1")
            .text(personName(w + 3))
            .text("0571-8" + padded(w * 7919 % 10000000, 7))
            .text(std::string(cityName(0)) + "市中山路" + std::to_string(100 + w * 2) + "号")
            .run();
        warehouses_.push_back(std::move(wh));
    }
    lastReceipt_.resize(warehouses_.size());
    summary_.warehouses = options_.warehouses;
}

// An upper class longer than two characters gets its first two as parent; a top-level class gets
// an empty string, not null. A leaf's parent is its first four characters, and its counter flag is
// "C" or null.
void Generator::writeClasses() {
    Insert ins(tx_,
               "INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag, counter_flag, "
               "cls_parent, display_flag) VALUES (?, ?, '0', ?, ?, '1')");
    for (const ClassRow& row : upperClasses()) {
        std::string code = row.code;
        ins.text(code).text(row.name).null().text(code.size() > 2 ? code.substr(0, 2) : "").run();
    }
    for (const LeafClass& leaf : leafClasses()) {
        std::string code = leaf.code;
        ins.text(code)
            .text(leaf.name)
            .textOrNull(leaf.counter ? "C" : "")
            .text(code.substr(0, 4))
            .run();
    }
    // Two further code lists kept in the same table.
    Insert other(tx_,
                 "INSERT INTO bi_t_item_cls (item_clsno, item_clsname, item_flag, display_flag) "
                 "VALUES (?, ?, ?, '1')");
    // Seasons and areas both use codes 01–04 and are told apart only by item_flag "1" and "2".
    const char* const seasons[] = {"春季", "夏季", "秋季", "冬季"};
    for (int i = 0; i < 4; ++i) other.text(padded(i + 1, 2)).text(seasons[i]).text("1").run();
    const char* const areas[] = {"华东", "华南", "华北", "西南"};
    for (int i = 0; i < 4; ++i) other.text(padded(i + 1, 2)).text(areas[i]).text("2").run();
}

void Generator::writePartners() {
    Insert ins(tx_,
               "INSERT INTO bi_t_supcust_info (supcust_no, supcust_flag, sup_name, sup_man, "
               "sup_addr, zip, sup_tel, sup_fax, check_out_flag, check_out_date, check_out_day, "
               "display_flag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '1')");
    // 1000 items give 10 suppliers, 200 give the minimum of 5 and 50000 the maximum of 300.
    // Customers are two per warehouse within 5..100, so customers_[0] and [1] always exist for
    // writePrices.
    int supplierCount = std::clamp(options_.items / 100, 5, 300);
    int customerCount = std::clamp(options_.warehouses * 2, 5, 100);
    auto write = [&](std::vector<Partner>& list, int count, bool supplier) {
        for (int i = 0; i < count; ++i) {
            Partner p;
            // Suppliers are numbered "1" plus seven digits, customers "2" plus seven digits; the
            // term days are a multiple of 15.
            p.no = (supplier ? "1" : "2") + padded(i + 1, 7);
            p.termMode = static_cast<int>(rng_.between(0, 3));
            p.termDays = static_cast<int>(rng_.between(1, 6)) * 15;
            p.termDay = static_cast<int>(rng_.between(1, 31));
            // Some contacts, addresses and telephones are unknown.
            bool sparse = rng_.percent(10);
            ins.text(p.no)
                .text(supplier ? "S" : "C")
                .text(supplier ? supplierName(i) : customerName(i))
                .textOrNull(sparse ? "" : personName(i))
                .textOrNull(sparse ? ""
                                   : std::string(cityName(i)) + "市工业路" + std::to_string(i + 1) +
                                         "号")
                .text(padded(200000 + i * 37 % 800000, 6))
                .textOrNull(sparse ? "" : "021-6" + padded(rng_.between(0, 9999999), 7))
                .text("021-5" + padded(rng_.between(0, 9999999), 7))
                .text(std::to_string(p.termMode))
                .integer(p.termDay)
                .integer(p.termDays)
                .run();
            list.push_back(p);
        }
    };
    write(suppliers_, supplierCount, true);
    write(customers_, customerCount, false);
    // Sized here so writeItems can index it by supplier.
    itemsOfSupplier_.resize(suppliers_.size());
    summary_.suppliers = supplierCount;
    summary_.customers = customerCount;
}

void Generator::writeItems() {
    Insert ins(
        tx_,
        "INSERT INTO bi_t_item_info (item_no, item_subno, item_name, item_subname, py_str, "
        "item_size, unit_no, item_clsno, item_brand, sup_no, price, base_price, sale_price, "
        "vip_price, num1, num2, product_area, other1, other2, other3, display_flag, "
        "build_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, '', '', ?, ?, ?)");
    Insert barcode(tx_,
                   "INSERT INTO bi_t_item_multi_barcode (item_barcode, item_no, bar_flag) "
                   "VALUES (?, ?, ?)");
    const auto& leaves = leafClasses();
    const auto& brandList = brands();
    // Built from firstDay_, which must be set before master data are written.
    std::string built = firstDay_.addDays(-400).toString() + " 09:00:00";
    std::vector<std::string> sharedCodeItems;
    for (int i = 0; i < options_.items; ++i) {
        Item item;
        item.leaf = static_cast<int>(rng_.index(leaves.size()));
        const LeafClass& leaf = leaves[static_cast<size_t>(item.leaf)];
        const Goods& goods = leaf.goods[rng_.index(leaf.goods.size())];
        const Brand& brand = brandList[rng_.index(brandList.size())];
        std::string size = leaf.sizes[rng_.index(leaf.sizes.size())];
        item.unit = leaf.units[rng_.index(leaf.units.size())];
        // "69" plus 1000000000 + 7i, then the check digit; for i = 2 the first twelve digits are
        // 691000000014.
        item.no = ean13("69" + padded(1000000000LL + i * 7LL, 10));
        item.subno = padded(100001 + i, 6);
        item.supplier = static_cast<int>(rng_.index(suppliers_.size()));
        // The purchase price is random within the leaf's range in yuan, rounded to the fen. Retail
        // is 115–145% of it, rounded to the jiao: 23500 × 130 / 100 = 30550, which rounds to
        // 31000, i.e. 3.10 yuan.
        item.price = roundTo(rng_.between(leaf.minPrice * kUnit, leaf.maxPrice * kUnit), 100);
        item.retail = roundTo(item.price * rng_.between(115, 145) / 100, 1000);
        // 60% of items in leaves with a pack size carry it; only those get "箱" as the big unit
        // below.
        item.pack = leaf.packSize > 0 && rng_.percent(60) ? leaf.packSize : 0;
        std::string name = std::string(brand.name) + goods.name + " " + size;
        ins.text(item.no)
            .text(item.subno)
            .text(name)
            .text(std::string(brand.name) + goods.name)
            .text(std::string(brand.py) + goods.py)
            .text(size)
            .text(item.unit)
            .text(leaf.code)
            .text(padded(rng_.index(brandList.size()) + 1, 2))
            .text(suppliers_[static_cast<size_t>(item.supplier)].no)
            .money(item.price)
            .money(roundTo(item.retail * 90 / 100, 100))
            .money(item.retail)
            .money(roundTo(item.retail * 95 / 100, 100))
            .integer(item.pack)
            .text(cityName(i))
            .textOrNull(item.pack > 0 ? "箱" : "")
            .text(rng_.percent(2) ? "0" : "1")
            .text(built)
            .run();
        // Some items carry a second bar code; a few share one code.
        if (rng_.percent(5))
            barcode.text(ean13("20" + padded(1000000000LL + i, 10))).text(item.no).text("1").run();
        // Items 0, 97, 194… are collected to share codes.
        if (i % 97 == 0) sharedCodeItems.push_back(item.no);
        itemsOfSupplier_[static_cast<size_t>(item.supplier)].push_back(i);
        items_.push_back(std::move(item));
    }
    // Pairs neighbours (items 0 with 97, 194 with 291, …), one "21" code per pair with flag "2"; i
    // < 10 caps this at five pairs, and fewer than 98 items give none.
    for (size_t i = 0; i + 1 < sharedCodeItems.size() && i < 10; i += 2) {
        std::string code = ean13("21" + padded(5000000000LL + static_cast<int64_t>(i), 10));
        barcode.text(code).text(sharedCodeItems[i]).text("2").run();
        barcode.text(code).text(sharedCodeItems[i + 1]).text("2").run();
    }
    summary_.items = options_.items;
}

// Four operators, all in the first warehouse, each granted every window in kWindows.
void Generator::writeOperators() {
    Insert ins(tx_,
               "INSERT INTO sa_t_operator_i (oper_id, oper_name, oper_pw, branch_no, oper_status) "
               "VALUES (?, ?, ?, ?, '1')");
    Insert grant(tx_,
                 "INSERT INTO sa_t_oper_grant (oper_id, win_name, grant_flag) VALUES (?, ?, '1')");
    // Stays empty without a password, so textOrNull writes null for 1001 as for the others.
    std::string hash;
    if (!options_.operatorPassword.empty()) {
        auto h = host::auth::hashPassword(options_.operatorPassword);
        if (!h) throw Failure("cannot hash the demo operator's password");
        hash = *h;
    }
    struct Op {
        const char* id;
        std::string name;
    };
    const Op ops[] = {{"1001", "演示操作员"},
                      {"1002", personName(0)},
                      {"1003", personName(1)},
                      {"1004", personName(2)}};
    for (const Op& op : ops) {
        ins.text(op.id)
            .text(op.name)
            .textOrNull(std::string(op.id) == "1001" ? hash : "")
            .text(warehouses_[0].no)
            .run();
        for (const char* window : kWindows) grant.text(op.id).text(window).run();
    }
}

// Account_Date is bound with text(""), so it is stored as an empty string, not null.
void Generator::writeSystem() {
    Insert var(tx_, "INSERT INTO sys_t_system (var_name, var_value, var_memo) VALUES (?, ?, ?)");
    var.text("pd_stock").text("0").text("库存锁定标志").run();
    var.text("day_settle").text("NO").text("日结后执行进销存日汇总").run();
    var.text("Account_Date").text("").text("最近一次POS日结").run();
    var.text("POPI_CHECKITEM").text("NO").text("验收单检查商品供应商").run();

    Insert trans(tx_, "INSERT INTO sys_t_trans_code (trans_no, trans_name) VALUES (?, ?)");
    const std::pair<const char*, const char*> names[] = {
        {"A", "进货入库"}, {"E", "供应商赠送入库"}, {"F", "采购退货"},   {"D", "客户退货入库"},
        {"J", "报损"},     {"K", "领用"},           {"O", "其它出入库"}, {"G", "调拨"},
        {"P", "盘点"},     {"I", "批发销售"},       {"S", "零售销售"}};
    for (const auto& [code, name] : names) trans.text(code).text(name).run();

    Insert coin(tx_,
                "INSERT INTO bi_t_currency_info (coin_no, coin_name, coin_rate) VALUES (?, ?, ?)");
    // Rates in Units: 10000 is 1.0000 and 71800 is 7.1800.
    coin.text("RMB").text("人民币").money(kUnit).run();
    coin.text("USD").text("美元").money(71800).run();
}

// Store prices only when a second warehouse exists: every tenth of the first 200 items, so at most
// 20, at 105% of retail rounded to the jiao. Customer 0 gets a fixed 88% price with discount
// 1.0000, customer 1 a null price with discount 0.9500, for every fifth of the first 100 items.
void Generator::writePrices() {
    // Store prices of a few items in the first store, customer prices for two customers.
    if (warehouses_.size() > 1) {
        Insert ins(tx_,
                   "INSERT INTO bi_t_item_price (branch_no, item_no, sale_price, vip_price) "
                   "VALUES (?, ?, ?, ?)");
        for (size_t i = 0; i < items_.size() && i < 200; i += 10)
            ins.text(warehouses_[1].no)
                .text(items_[i].no)
                .money(roundTo(items_[i].retail * 105 / 100, 1000))
                .money(items_[i].retail)
                .run();
    }
    Insert cust(
        tx_,
        "INSERT INTO bi_t_cust_price (cust_id, item_no, new_price, discount) VALUES (?, ?, ?, ?)");
    for (size_t i = 0; i < items_.size() && i < 100; i += 5) {
        cust.text(customers_[0].no)
            .text(items_[i].no)
            .money(roundTo(items_[i].retail * 88 / 100, 100))
            .money(kUnit)
            .run();
        cust.text(customers_[1].no).text(items_[i].no).null().money(9500).run();
    }
}

}  // namespace schema::demo
