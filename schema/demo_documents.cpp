// Demo data: the documents of a day besides the till and the restocking (a
// supplier's gift, a return to the supplier, wholesale and customer returns,
// purchase orders, stock counts and price sheets), and the documents the
// last day leaves open, one of every kind.

#include <algorithm>

#include "schema/demo_generator.h"

namespace schema::demo {

// Up to `count` different stocked items of a warehouse, each at most `maxQty`
// pieces and no more than its stock, at their cost.
std::vector<Line> Generator::pickStocked(const Warehouse& wh, int count, int64_t maxQty) {
    // Draws a random slot up to four times `count` (eight draws for two lines) and skips any item
    // already picked or with nothing in stock, so the result can hold fewer than `count` lines, or
    // none.
    std::vector<Line> lines;
    for (int tries = 0; tries < count * 4 && static_cast<int>(lines.size()) < count; ++tries) {
        const Slot& s = wh.slots[rng_.index(wh.slots.size())];
        bool taken = std::any_of(lines.begin(), lines.end(),
                                 [&](const Line& l) { return l.item == s.item; });
        if (taken || s.qty < 1) continue;
        // The quantity is bounded by both the stock and `maxQty`: with 5 in stock and `maxQty` 2
        // it is 1 or 2. The line is priced at the slot's cost.
        lines.push_back(Line{s.item, rng_.between(1, std::min(s.qty, maxQty)), s.cost});
    }
    return lines;
}

// Fills the header of an approved document that branch `w` enters on `day`: it gets a drawn
// operator and a time drawn by timeOfDay(9, 17), and it leaves the supplier or customer, the
// voucher and the memo at their defaults.
DocHeader Generator::dayHeader(int w, const host::Date& day, const char* kind, char trans,
                               char db) {
    DocHeader h;
    h.kind = kind;
    h.trans = trans;
    h.db = db;
    h.branch = w;
    h.oper = oper();
    h.day = day;
    h.time = timeOfDay(9, 17);
    return h;
}

// A supplier's gift of a few of its own items the warehouse stocks.
void Generator::supplierGift(int w, const host::Date& day) {
    const Warehouse& wh = warehouses_[static_cast<size_t>(w)];
    int sup = static_cast<int>(rng_.index(suppliers_.size()));
    std::vector<Line> lines;
    // Walks the supplier's items in order and keeps only those the warehouse has a slot for,
    // stopping at two lines of 1 to 6 pieces each, at price 0.
    for (int item : itemsOfSupplier_[static_cast<size_t>(sup)]) {
        if (wh.slotOf[static_cast<size_t>(item)] < 0) continue;
        lines.push_back(Line{item, rng_.between(1, 6), 0});
        if (lines.size() >= 2) break;
    }
    // If the warehouse stocks none of the drawn supplier's items, no gift is written that day.
    if (lines.empty()) return;
    auto h = dayHeader(w, day, "GI", 'E', '+');
    h.supcust = suppliers_[static_cast<size_t>(sup)].no;
    writeInoutDocument(h, lines);
}

// Part of the warehouse's latest receipt goes back to its supplier.
void Generator::returnToSupplier(int w, const host::Date& day) {
    const Receipt& last = lastReceipt_[static_cast<size_t>(w)];
    std::vector<Line> lines;
    for (const Line& l : last.lines) {
        // Lines whose item has since sold out are skipped, so the return never takes more than the
        // warehouse holds.
        int64_t stock = slot(w, l.item).qty;
        if (stock < 1) continue;
        // The quantity is capped by the stock, the received quantity and 3: with 24 received and 2
        // left it is 1 or 2. The line keeps the receipt's price.
        lines.push_back(
            Line{l.item, rng_.between(1, std::min({stock, l.qty, int64_t{3}})), l.price});
        if (lines.size() >= 2) break;
    }
    if (lines.empty()) return;
    auto h = dayHeader(w, day, "RO", 'F', '-');
    h.supcust = suppliers_[static_cast<size_t>(last.supplier)].no;
    // The voucher ties the return to the receipt it comes from.
    h.voucher = last.sheet;
    writeInoutDocument(h, lines);
    // Clears the receipt, so it is returned at most once and occasionalDocuments skips the return
    // until a new receipt is recorded.
    lastReceipt_[static_cast<size_t>(w)] = Receipt{};
}

// Each kind is written with its own chance per warehouse and day (8%, 5%, 4%, 5%, 10%), and every
// kind is written when `all` holds. An empty warehouse writes nothing.
void Generator::occasionalDocuments(int w, const host::Date& day, int dayIndex) {
    Warehouse& wh = warehouses_[static_cast<size_t>(w)];
    if (wh.slots.empty()) return;
    // The head office writes one document of every kind on the second day, so
    // that even a small database shows them all.
    const bool all = w == 0 && dayIndex == 1;
    if (all || rng_.percent(8)) {
        // Damage writes off 1 or 2 items, at most 2 pieces each.
        auto lines = pickStocked(wh, static_cast<int>(rng_.between(1, 2)), 2);
        if (!lines.empty()) writeInoutDocument(dayHeader(w, day, "JO", 'J', '-'), lines);
    }
    if (all || rng_.percent(5)) {
        auto lines = pickStocked(wh, static_cast<int>(rng_.between(1, 2)), 3);
        if (!lines.empty()) writeInoutDocument(dayHeader(w, day, "KO", 'K', '-'), lines);
    }
    // `in` chooses between an incoming document of up to 5 pieces a line and an outgoing one of up
    // to 2, with a memo for each direction.
    auto other = [&](bool in) {
        auto lines = pickStocked(wh, static_cast<int>(rng_.between(1, 3)), in ? 5 : 2);
        if (lines.empty()) return;
        auto h = dayHeader(w, day, "OO", 'O', in ? '+' : '-');
        h.memo = in ? "其它入库" : "其它出库";
        writeInoutDocument(h, lines);
    };
    if (all) {
        other(true);
        other(false);
    } else if (rng_.percent(4)) {
        // The 4% case writes one document, and a fair draw picks its direction.
        other(rng_.percent(50));
    }
    if (all || rng_.percent(5)) supplierGift(w, day);
    const Receipt& last = lastReceipt_[static_cast<size_t>(w)];
    // The return needs a receipt still on record. `dayIndex > 0` keeps it off the first day.
    if (!last.sheet.empty() && (all || rng_.percent(10)) && dayIndex > 0) returnToSupplier(w, day);
}

// Sells from the head office to a drawn customer. It makes at most 20 draws for up to 6 distinct
// items, and only takes slots with at least 6 in stock, so the 1 to 5 pieces sold never exceed the
// stock.
void Generator::wholesale(const host::Date& day) {
    Warehouse& head = warehouses_[0];
    int cust = static_cast<int>(rng_.index(customers_.size()));
    std::vector<Line> lines;
    for (int tries = 0; tries < 20 && lines.size() < 6; ++tries) {
        const Slot& s = head.slots[rng_.index(head.slots.size())];
        bool taken = std::any_of(lines.begin(), lines.end(),
                                 [&](const Line& l) { return l.item == s.item; });
        if (taken || s.qty < 6) continue;
        const Item& it = items_[static_cast<size_t>(s.item)];
        lines.push_back(
            Line{s.item, rng_.between(1, 5), divideRounded(it.retail * 85, 100 * 100) * 100});
    }
    if (lines.empty()) return;
    std::string sheet = sheetNo("SS", day);
    std::string when = day.toString() + " " + timeOfDay(10, 16);
    std::string op = oper();
    Units total = 0;
    // The header total is the sum of quantity times price over the lines, and it matches the
    // detail amounts written below.
    for (const Line& l : lines) total += l.qty * l.price;
    insSale_.text(sheet)
        .text(customers_[static_cast<size_t>(cust)].no)
        .text(head.no)
        .text(when)
        .money(total)
        .text(op)
        .text(op)
        .text(day.toString() + " 23:30:00")
        .run();
    ++summary_.documents;
    for (const Line& l : lines) {
        const Item& it = items_[static_cast<size_t>(l.item)];
        insSaleDetail_.text(sheet)
            .text(it.no)
            .text(it.unit)
            .integer(l.qty)
            .money(it.retail)
            .money(l.price)
            .money(l.qty * l.price)
            .run();
        ++summary_.documentLines;
        // The flow reads the slot's cost before the move below changes the stock.
        writeFlow(sheet, 'I', '-', 0, -1, customers_[static_cast<size_t>(cust)].no, l.item, when,
                  l.qty, slot(0, l.item).cost, l.qty * l.price, op);
        move(0, l.item, -l.qty, 0, false);
    }
    // Keeps the ten latest sales for customer returns, dropping the oldest. Only non-empty sales
    // get here.
    recentSales_.push_back(SaleSheet{sheet, cust, lines});
    if (recentSales_.size() > 10) recentSales_.erase(recentSales_.begin());
}

// Returns part of one of the recent sales to the head office: at most two lines of 1 or 2 pieces
// each, at the sale price, with the sale's sheet as the voucher.
void Generator::customerReturn(const host::Date& day) {
    if (recentSales_.empty()) return;
    const SaleSheet& sale = recentSales_[rng_.index(recentSales_.size())];
    std::vector<Line> lines;
    for (const Line& l : sale.lines) {
        lines.push_back(Line{l.item, rng_.between(1, std::min<int64_t>(l.qty, 2)), l.price});
        if (lines.size() >= 2) break;
    }
    DocHeader h;
    h.kind = "RI";
    h.trans = 'D';
    h.db = '+';
    h.branch = 0;
    h.supcust = customers_[static_cast<size_t>(sale.customer)].no;
    h.voucher = sale.sheet;
    h.oper = oper();
    h.day = day;
    h.time = timeOfDay(10, 17);
    writeInoutDocument(h, lines);
}

void Generator::purchaseOrder(const host::Date& day, bool approved) {
    int sup = static_cast<int>(rng_.index(suppliers_.size()));
    const auto& supplied = itemsOfSupplier_[static_cast<size_t>(sup)];
    if (supplied.empty()) return;
    std::string sheet = sheetNo("PO", day);
    std::vector<Line> lines;
    // Steps 1 to 3 items at a time through the supplier's list, so the order takes a spread of its
    // items, at most six.
    for (size_t i = 0; i < supplied.size() && lines.size() < 6; i += 1 + rng_.index(3)) {
        const Item& it = items_[static_cast<size_t>(supplied[i])];
        // Quantities are a multiple of the pack, and at least of 6: pack 12 with factor 4 orders
        // 48, and pack 1 with factor 3 orders 18.
        lines.push_back(Line{supplied[i], rng_.between(2, 10) * std::max(it.pack, 6), it.price});
    }
    Units total = 0;
    for (const Line& l : lines) total += l.qty * l.price;
    std::string op = oper();
    insOrder_.text(sheet)
        .text(suppliers_[static_cast<size_t>(sup)].no)
        .text(warehouses_[0].no)
        .money(total)
        .text(approved ? "常规订货" : "月中补货")
        .text(approved ? "1" : "0")
        .text(day.toString() + " " + timeOfDay(9, 11))
        .text(op)
        .text(day.addDays(30).toString() + " 00:00:00")
        .run();
    ++summary_.documents;
    for (const Line& l : lines) {
        const Item& it = items_[static_cast<size_t>(l.item)];
        insOrderLine_.text(sheet)
            .text(it.no)
            .text(it.unit)
            .integer(l.qty)
            .money(l.price)
            .money(l.qty * l.price)
            .text(std::to_string(slot(0, l.item).qty))
            .run();
        ++summary_.documentLines;
    }
}

void Generator::countSheet(int w, const host::Date& day, bool approved) {
    Warehouse& wh = warehouses_[static_cast<size_t>(w)];
    if (wh.slots.empty()) return;
    // Counts about a fifth of the slots plus one, at most 40: 12 slots give 3 lines and 300 give
    // 40.
    size_t count = std::min<size_t>(40, wh.slots.size() / 5 + 1);
    std::string sheet = sheetNo("PD", day);
    std::string when = day.toString() + " " + timeOfDay(20, 21);
    std::string op = oper();
    std::string batch = day.toPeriod() + (approved ? "月中盘点" : "月末盘点");
    insCheckMaster_.text(sheet)
        .text(approved ? "1" : "0")
        .text(when)
        .text(op)
        .text(wh.no)
        .text(batch)
        .text(day.toString() + " 00:00:00");
    // An open count has no approver or approval time. The two nulls keep the column count the
    // same.
    if (approved)
        insCheckMaster_.text(op).text(day.toString() + " 23:30:00");
    else
        insCheckMaster_.null().null();
    insCheckMaster_.run();
    ++summary_.documents;
    size_t start = rng_.index(wh.slots.size());
    for (size_t k = 0; k < count; ++k) {
        // Steps 7 slots at a time from a random start. The wrap check stops early when the stride
        // comes back to the start: with 7 slots, the second step lands on the start and only one
        // line is written.
        Slot& s = wh.slots[(start + k * 7) % wh.slots.size()];
        if (k > 0 && (start + k * 7) % wh.slots.size() == start) break;  // wrapped around
        const Item& it = items_[static_cast<size_t>(s.item)];
        int64_t book = s.qty;
        // The counted quantity is within 2 of the book, never below zero.
        int64_t real = std::max<int64_t>(0, book + rng_.between(-2, 2));
        int64_t diff = real - book;
        insCheckDetail_.text(sheet)
            .text(it.no)
            .integer(real)
            .money(s.cost)
            .money(it.retail)
            .integer(book)
            .integer(diff)
            .run();
        ++summary_.documentLines;
        // Open sheets and matching counts move no stock.
        if (!approved || diff == 0) continue;
        // A count difference is a signed quantity with the direction in db_no.
        writeFlow(sheet, 'P', diff > 0 ? '+' : '-', w, -1, "", s.item, when, diff, s.cost,
                  diff * s.cost, op);
        move(w, s.item, diff, 0, false);
    }
}

// Writes one approved purchase price sheet for the head office. Items 0, 10, 20, 30 and 40 (at
// most five lines) get a new price of 105% of their price, taken to a multiple of 100.
void Generator::priceSheet(const host::Date& day) {
    std::string sheet = sheetNo("PA", day);
    Insert head(tx_,
                "INSERT INTO pm_t_flow_main (sheet_no, price_type, branch_no, oper_date, oper_id, "
                "approve_flag, memo) VALUES (?, '0', ?, ?, ?, '1', ?)");
    head.text(sheet)
        .text(warehouses_[0].no)
        .text(day.toString() + " 10:00:00")
        .text(oper())
        .text("进价调整")
        .run();
    Insert line(tx_,
                "INSERT INTO pm_t_price_flow_detial (sheet_no, item_no, old_price, new_price, "
                "buy_qnty, price_type) VALUES (?, ?, ?, ?, ?, '1')");
    for (size_t i = 0; i < items_.size() && i < 50; i += 10) {
        const Item& it = items_[i];
        line.text(sheet)
            .text(it.no)
            .money(it.price)
            .money(divideRounded(it.price * 105, 100 * 100) * 100)
            .integer(slot(0, static_cast<int>(i)).qty)
            .run();
    }
    ++summary_.documents;
}

// The header of a document entered on `day` and not yet approved.
DocHeader Generator::openHeader(const host::Date& day, const char* kind, char trans, char db,
                                int w) {
    // Same as dayHeader but with a fixed operator, a time drawn by timeOfDay(14, 16) and the
    // approval flag cleared.
    DocHeader h;
    h.kind = kind;
    h.trans = trans;
    h.db = db;
    h.branch = w;
    h.oper = "1001";
    h.day = day;
    h.time = timeOfDay(14, 16);
    h.approved = false;
    return h;
}

void Generator::openDocuments(const host::Date& day) {
    // Documents entered but not yet approved: no stock flow.
    int store = warehouses_.size() > 1 ? 1 : 0;
    const auto& supplied = itemsOfSupplier_[0];
    std::vector<Line> receipt;
    // An open receipt of the first supplier's first three items, 24 pieces each at their price.
    for (size_t i = 0; i < supplied.size() && receipt.size() < 3; ++i)
        receipt.push_back(Line{supplied[i], 24, items_[static_cast<size_t>(supplied[i])].price});
    if (!receipt.empty()) {
        auto h = openHeader(day, "PI", 'A', '+', 0);
        h.supcust = suppliers_[0].no;
        h.memo = "月中补货";
        writeInoutDocument(h, receipt);
    }
    // A transfer needs a second warehouse. It takes the first two head-office slots with at least
    // 20 in stock, 10 pieces each.
    if (store != 0) {
        std::vector<Line> moveLines;
        for (const Slot& s : warehouses_[0].slots) {
            if (s.qty >= 20) moveLines.push_back(Line{s.item, 10, s.cost});
            if (moveLines.size() >= 2) break;
        }
        if (!moveLines.empty()) {
            auto h = openHeader(day, "IO", 'G', '+', 0);
            h.toBranch = store;
            writeInoutDocument(h, moveLines);
        }
    }
    const auto& slots = warehouses_[static_cast<size_t>(store)].slots;
    if (!slots.empty()) {
        auto h = openHeader(day, "JO", 'J', '-', store);
        writeInoutDocument(h, {Line{slots[0].item, 1, slots[0].cost}});
    }
    // The rest of the open kinds come first, then an unapproved purchase order and an unapproved
    // count of the store.
    openDocumentOfEveryKind(day);
    purchaseOrder(day, false);
    countSheet(store, day, false);
}

// One open document of every other kind, so that each kind shows one being
// entered.
void Generator::openDocumentOfEveryKind(const host::Date& day) {
    const auto& head = warehouses_[0].slots;
    // Scans from `from` in steps of 7 for at most two slots holding at least twice `qty`, so the
    // open document stays within the stock.
    auto stocked = [&](size_t from, int64_t qty) {
        std::vector<Line> lines;
        for (size_t i = from; i < head.size() && lines.size() < 2; i += 7)
            if (head[i].qty >= qty * 2) lines.push_back(Line{head[i].item, qty, head[i].cost});
        return lines;
    };
    if (auto lines = stocked(1, 2); !lines.empty())
        writeInoutDocument(openHeader(day, "KO", 'K', '-', 0), lines);
    if (auto lines = stocked(3, 5); !lines.empty()) {
        auto h = openHeader(day, "OO", 'O', '+', 0);
        h.memo = "其它入库";
        writeInoutDocument(h, lines);
    }
    // The open gift needs a second supplier with at least one item.
    if (suppliers_.size() > 1 && !itemsOfSupplier_[1].empty()) {
        auto h = openHeader(day, "GI", 'E', '+', 0);
        h.supcust = suppliers_[1].no;
        writeInoutDocument(h, {Line{itemsOfSupplier_[1].front(), 3, 0}});
    }
    // Takes the first head-office slot with at least 4 in stock among the first supplier's items,
    // and returns 2 pieces of it at the item's price.
    for (const Slot& s : head) {
        const auto& own = itemsOfSupplier_[0];
        if (s.qty < 4 || std::find(own.begin(), own.end(), s.item) == own.end()) continue;
        auto h = openHeader(day, "RO", 'F', '-', 0);
        h.supcust = suppliers_[0].no;
        writeInoutDocument(h, {Line{s.item, 2, items_[static_cast<size_t>(s.item)].price}});
        break;
    }
    // Opens a return of one piece of the first line of the latest sale. Recorded sales always have
    // lines.
    if (!recentSales_.empty()) {
        const SaleSheet& sale = recentSales_.back();
        auto h = openHeader(day, "RI", 'D', '+', 0);
        h.supcust = customers_[static_cast<size_t>(sale.customer)].no;
        h.voucher = sale.sheet;
        writeInoutDocument(h, {Line{sale.lines.front().item, 1, sale.lines.front().price}});
    }
}

}  // namespace schema::demo
