// Demo data: the business of the chain day by day. Every stock movement goes
// through writeFlow and move(), so the flow and the branch stock agree.

#include <algorithm>
#include <cstdio>

#include "schema/demo_generator.h"
#include "schema/demo_names.h"

namespace schema::demo {

namespace {

// Zero-pads to at least `width` digits, so padded(3, 6) is "000003". Longer numbers are not cut.
std::string padded(int64_t value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
    return buf;
}

// The day key without its first two characters, used in sheet, till and voucher numbers.
std::string yymmdd(const host::Date& day) {
    return day.toDayKey().substr(2);
}

}  // namespace

// ---------------------------------------------------------------------------
// Stock model

Slot& Generator::slot(int w, int item) {
    // Creates a warehouse's slot for an item the first time it is needed: -1 (any negative value)
    // in slotOf means none. A new slot starts with quantity 0 at the item's purchase price. Adding
    // a slot may move the vector, so earlier Slot references into that warehouse are not kept
    // across calls that can create slots.
    Warehouse& wh = warehouses_[static_cast<size_t>(w)];
    int& index = wh.slotOf[static_cast<size_t>(item)];
    if (index < 0) {
        index = static_cast<int>(wh.slots.size());
        wh.slots.push_back(Slot{item, 0, items_[static_cast<size_t>(item)].price});
    }
    return wh.slots[static_cast<size_t>(index)];
}

// Keeps the moving average cost. Only a repricing receipt changes it, and it resets to the receipt
// price when the stock was zero or below. Example: 10 at 100 plus 5 received at 130 gives 1650 /
// 15 = 110.
void Generator::move(int w, int item, int64_t delta, Units receiptPrice, bool reprices) {
    Slot& s = slot(w, item);
    if (delta > 0 && reprices) {
        if (s.qty <= 0) {
            s.cost = receiptPrice;
        } else {
            // The 128-bit products keep quantity times cost from overflowing before the division.
            __int128 value =
                static_cast<__int128>(s.qty) * s.cost + static_cast<__int128>(delta) * receiptPrice;
            s.cost = divideRounded(value, s.qty + delta);
        }
    }
    s.qty += delta;
    // Every outgoing movement is sized from the slot's quantity beforehand, so stock that goes
    // negative stops the whole run.
    if (s.qty < 0) throw Failure("demo stock went negative");  // a bug of the generator
}

// Numbers sheets per kind and per day, from 1. The third PI sheet of a day ends in "000003".
std::string Generator::sheetNo(std::string_view kind, const host::Date& day) {
    std::string prefix = yymmdd(day);
    int& last = counters_[std::string(kind) + prefix];
    ++last;
    return std::string(kind) + prefix + padded(last, 6);
}

// An "hh:mm:ss" text with each part zero-padded to two digits and the hour drawn from the given
// range.
std::string Generator::timeOfDay(int fromHour, int toHour) {
    return padded(rng_.between(fromHour, toHour), 2) + ":" + padded(rng_.between(0, 59), 2) + ":" +
           padded(rng_.between(0, 59), 2);
}

// A random operator number "100" followed by a digit from 1 to 4.
std::string Generator::oper() {
    return "100" + std::to_string(rng_.between(1, 4));
}

// ---------------------------------------------------------------------------
// Writers

void Generator::writeFlow(std::string_view voucher, char trans, char db, int w, int other,
                          std::string_view supcust, int item, std::string_view when, int64_t qty,
                          Units inPrice, Units amount, std::string_view oper) {
    // One ic_t_flow row. The other warehouse is given as "" when `other` is negative, and the
    // retail price always comes from the item. The bind order must match the prepared insert.
    const Item& it = items_[static_cast<size_t>(item)];
    insFlow_.text(voucher)
        .text(std::string_view(&trans, 1))
        .text(std::string_view(&db, 1))
        .text(warehouses_[static_cast<size_t>(w)].no)
        .textOrNull(other >= 0 ? std::string_view(warehouses_[static_cast<size_t>(other)].no) : "")
        .textOrNull(supcust)
        .text(it.no)
        .text(when)
        .integer(qty)
        .money(inPrice)
        .money(it.retail)
        .money(amount)
        .null()
        .text(oper)
        .run();
    ++summary_.flowRows;
}

// Writes the header, then the lines. Only approved documents write flow rows and move stock, so
// open documents leave the branch stock untouched.
std::string Generator::writeInoutDocument(const DocHeader& h, const std::vector<Line>& lines) {
    std::string sheet = sheetNo(h.kind, h.day);
    std::string when = h.day.toString() + " " + h.time;
    Units total = 0;
    // The document total is the sum of its lines.
    for (const Line& l : lines) total += l.qty * l.price;

    // Only supplier receipts get a due date; every other document is due at the time it was
    // written.
    std::string payDate = when;
    if (h.kind == "PI" && !h.supcust.empty()) {
        // The supplier is looked up by the number after the first character of its code, counted
        // from 1.
        const Partner& p = suppliers_[static_cast<size_t>(std::stoi(h.supcust.substr(1))) - 1];
        host::Date due = h.day;
        // Term mode 1 is due a number of days after the receipt.
        if (p.termMode == 1) due = h.day.addDays(p.termDays);
        // Term mode 2 is due on a set day of the next month, capped to that month's length.
        // Example: a receipt on 2026-01-31 with day 31 is due 2026-02-28.
        if (p.termMode == 2) {
            host::Date next = host::Date{h.day.year, h.day.month, 1}.addMonths(1);
            next.day = std::min(p.termDay, host::Date::daysInMonth(next.year, next.month));
            due = next;
        }
        payDate = due.toString() + " 00:00:00";
    }
    insMaster_.text(sheet)
        .text(std::string_view(&h.trans, 1))
        .text(std::string_view(&h.db, 1))
        .textOrNull(h.voucher)
        .text(h.supcust.empty() ? " " : h.supcust)
        .money(total)
        .money(total)
        .text(h.approved ? "1" : "0")
        .text(when)
        .text(h.oper)
        .text(warehouses_[static_cast<size_t>(h.branch)].no)
        .textOrNull(h.toBranch >= 0
                        ? std::string_view(warehouses_[static_cast<size_t>(h.toBranch)].no)
                        : "")
        .text(payDate)
        .textOrNull(h.memo)
        .text(when);
    // An open document binds two nulls in place of the approving operator and time, so the
    // statement always gets the same number of values.
    if (h.approved)
        insMaster_.text(h.oper).text(h.day.toString() + " 23:30:00");
    else
        insMaster_.null().null();
    insMaster_.run();
    ++summary_.documents;

    for (const Line& l : lines) {
        const Item& it = items_[static_cast<size_t>(l.item)];
        // Transfers carry the sending price as their retail price.
        Units retail = h.trans == 'G' ? l.price : it.retail;  // transfers: sending price
        insDetail_.text(sheet)
            .text(it.no)
            .text(it.unit)
            .integer(l.qty)
            .money(l.price)
            .money(retail)
            .money(l.qty * l.price)
            .run();
        ++summary_.documentLines;
        if (!h.approved) continue;
        // A transfer writes two flow rows: out of the sender with its own cost unchanged, and into
        // the receiver, which is repriced at the sending price.
        if (h.trans == 'G') {
            writeFlow(sheet, 'G', '-', h.branch, h.toBranch, "", l.item, when, l.qty, l.price,
                      l.qty * l.price, h.oper);
            move(h.branch, l.item, -l.qty, 0, false);
            writeFlow(sheet, 'G', '+', h.toBranch, h.branch, "", l.item, when, l.qty, l.price,
                      l.qty * l.price, h.oper);
            move(h.toBranch, l.item, l.qty, l.price, true);
            continue;
        }
        // Receipts and the kinds A, E and F carry the line's price. Every other kind is valued at
        // the slot's current cost, read before move changes the stock.
        bool priced = h.trans == 'A' || h.trans == 'E' || h.trans == 'F';
        Units inPrice = priced ? l.price : slot(h.branch, l.item).cost;
        writeFlow(sheet, h.trans, h.db, h.branch, -1, h.supcust, l.item, when, l.qty, inPrice,
                  l.qty * l.price, h.oper);
        // Only A and E are incoming purchases that change the average cost.
        bool reprices = h.trans == 'A' || h.trans == 'E';
        move(h.branch, l.item, h.db == '+' ? l.qty : -l.qty, l.price, reprices);
    }
    return sheet;
}

// ---------------------------------------------------------------------------
// Opening stock: every warehouse receives its assortment from the suppliers on
// the first day.

void Generator::planAssortment() {
    // The head office (warehouse 0) gets every item; each store gets `assortment_` items drawn at
    // random. The permutation carries over from one warehouse to the next, which still yields a
    // random subset each time.
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    for (size_t w = 0; w < warehouses_.size(); ++w) {
        int count = w == 0 ? static_cast<int>(items_.size()) : assortment_;
        // Partial shuffle: the first `count` entries are a random subset.
        for (int i = 0; i < count; ++i) {
            // Partial Fisher–Yates: entry i is swapped with a random entry from i to the end.
            size_t j = static_cast<size_t>(i) + rng_.index(order.size() - static_cast<size_t>(i));
            std::swap(order[static_cast<size_t>(i)], order[j]);
        }
        std::vector<int> chosen(order.begin(), order.begin() + count);
        // Sorting creates the slots in item order.
        std::sort(chosen.begin(), chosen.end());
        for (int item : chosen) slot(static_cast<int>(w), item);
    }
}

void Generator::writeOpeningStock() {
    for (size_t w = 0; w < warehouses_.size(); ++w) {
        std::vector<std::vector<Line>> bySupplier(suppliers_.size());
        for (const Slot& s : warehouses_[w].slots) {
            const Item& it = items_[static_cast<size_t>(s.item)];
            // Head office quantities are drawn from 60 to 240, store quantities from 8 to 40.
            int64_t qty = w == 0 ? rng_.between(60, 240) : rng_.between(8, 40);
            // Rounds up to the next whole pack above: with a pack of 12, both 24 and 25 become 36.
            if (it.pack > 0) qty = (qty / it.pack + 1) * it.pack;
            bySupplier[static_cast<size_t>(it.supplier)].push_back(Line{s.item, qty, it.price});
        }
        for (size_t sup = 0; sup < bySupplier.size(); ++sup) {
            if (bySupplier[sup].empty()) continue;
            DocHeader h;
            h.kind = "PI";
            h.trans = 'A';
            h.db = '+';
            h.branch = static_cast<int>(w);
            h.supcust = suppliers_[sup].no;
            h.oper = oper();
            h.day = firstDay_;
            h.time = timeOfDay(7, 8);
            h.memo = "期初进货";
            std::string sheet = writeInoutDocument(h, bySupplier[sup]);
            // One opening receipt per supplier with items. lastReceipt_ ends up holding the
            // warehouse's receipt from the highest-numbered such supplier.
            lastReceipt_[w] = Receipt{sheet, static_cast<int>(sup), bySupplier[sup]};
        }
        report("opening stock",
               static_cast<double>(w + 1) / static_cast<double>(warehouses_.size()));
    }
}

// ---------------------------------------------------------------------------
// One day of business in every warehouse.

void Generator::simulateDay(int dayIndex) {
    host::Date day = firstDay_.addDays(dayIndex);
    for (size_t w = 0; w < warehouses_.size(); ++w) {
        sellAtCounter(static_cast<int>(w), day);
        occasionalDocuments(static_cast<int>(w), day, dayIndex);
    }
    // Sheets shared by the whole chain follow fixed day patterns: wholesale every third day,
    // returns and purchase orders weekly, and a price sheet and count sheets once, mid-period.
    if (dayIndex % 3 == 1) wholesale(day);
    if (dayIndex % 7 == 4) customerReturn(day);
    if (dayIndex % 7 == 2) purchaseOrder(day, true);
    if (dayIndex == options_.days / 2) {
        priceSheet(day);
        for (size_t w = 0; w < warehouses_.size(); ++w) countSheet(static_cast<int>(w), day, true);
    }
    // Stock that ran low is replenished at the end of the day.
    for (size_t w = 0; w < warehouses_.size(); ++w) {
        // Replenishment runs after all the day's selling and documents, so it sees the day's
        // closing stock.
        std::vector<int> low;
        for (const Slot& s : warehouses_[w].slots)
            if (s.qty <= 3) low.push_back(s.item);
        if (!low.empty()) restock(static_cast<int>(w), day, low);
    }
}

// One warehouse's till on one day: tickets of one to four lines, numbered
// by the till.
struct Generator::Till {
    // Warehouse number without its first two characters, followed by the day.
    std::string prefix;   // till number: warehouse and day
    std::string dayText;  // yyyy-mm-dd
    int ticket = 0, lineInTicket = 0, ticketLines = 0;
    std::string ticketTime;
};

// Rings up `qty` of one item, in one or two lines; adds what was sold to
// `saleQty` and `saleAmount`.
void Generator::ringUp(Till& till, const Warehouse& wh, const Item& it, int64_t qty,
                       int64_t& saleQty, Units& saleAmount) {
    int64_t parts = qty >= 2 && rng_.percent(30) ? 2 : 1;
    for (int64_t p = 0; p < parts; ++p) {
        // A fresh Till has no lines allowed, so the first line opens ticket 1. Each ticket then
        // gets one to four lines and a time of its own.
        if (till.lineInTicket >= till.ticketLines) {
            ++till.ticket;
            till.lineInTicket = 0;
            till.ticketLines = static_cast<int>(rng_.between(1, 4));
            till.ticketTime = till.dayText + " " + timeOfDay(8, 21);
        }
        ++till.lineInTicket;
        // The last part completes `qty` from what is already in `saleQty`, so the caller must pass
        // it in at 0.
        int64_t q = p + 1 == parts ? qty - saleQty : rng_.between(1, qty - 1);
        bool discounted = rng_.percent(8);
        // About 8% of lines are sold at 90% of retail, written as a multiple of 1000.
        Units price = discounted ? divideRounded(it.retail * 9, 10 * 1000) * 1000 : it.retail;
        const char* way = rng_.percent(5) ? "C" : "A";
        insPos_.integer(till.lineInTicket)
            .text(till.prefix + padded(till.ticket, 4))
            .text(wh.no)
            .text(it.no)
            .money(it.retail)
            .money(price)
            .integer(q)
            .money(q * price)
            .text(way)
            .text(oper())
            .text(oper())
            .text("01")
            .text(till.ticketTime)
            .run();
        ++summary_.posLines;
        saleQty += q;
        saleAmount += q * price;
    }
}

// A customer brings one piece back, on a ticket of its own.
void Generator::takeBackOne(Till& till, const Warehouse& wh, const Item& it) {
    insPos_.integer(1)
        .text(till.prefix + padded(++till.ticket, 4))
        .text(wh.no)
        .text(it.no)
        .money(it.retail)
        .money(it.retail)
        .integer(1)
        .money(it.retail)
        .text("B")
        .text(oper())
        .text(oper())
        .text("01")
        .text(till.dayText + " " + timeOfDay(9, 21))
        .run();
    ++summary_.posLines;
    // Marks the ticket full, so the next sale opens a new ticket instead of adding to the
    // return's.
    till.lineInTicket = till.ticketLines;
}

void Generator::sellAtCounter(int w, const host::Date& day) {
    Warehouse& wh = warehouses_[static_cast<size_t>(w)];
    if (wh.slots.empty()) return;
    // About 90% of the daily budget, at least 2 items and at most the warehouse's slots. Example:
    // a budget of 50 gives 45.
    int64_t wanted = std::max<int64_t>(2, dailyBudget_ * 90 / 100);
    wanted = std::min<int64_t>(wanted, static_cast<int64_t>(wh.slots.size()));
    Till till;
    till.dayText = day.toString();
    till.prefix = wh.no.substr(2) + yymmdd(day);
    std::string dayKey = day.toDayKey();
    std::string voucher = "PS" + yymmdd(day) + wh.no;
    // Each slot sells at most once a day, so each warehouse, item and day gets exactly one day-sum
    // row.
    std::vector<char> sold(wh.slots.size(), 0);
    // Draws are limited to three times `wanted`, so on a day with little stock fewer items may
    // sell.
    for (int64_t n = 0, tries = 0; n < wanted && tries < wanted * 3; ++tries) {
        size_t si = rng_.index(wh.slots.size());
        Slot& s = wh.slots[si];
        if (sold[si] || s.qty <= 0) continue;
        sold[si] = 1;
        ++n;
        const Item& it = items_[static_cast<size_t>(s.item)];
        // At most the stock on hand and at most 6, so the sale never takes stock below zero.
        int64_t qty = rng_.between(1, std::min<int64_t>(s.qty, 6));
        int64_t saleQty = 0, retQty = 0;
        Units saleAmount = 0, retAmount = 0;
        ringUp(till, wh, it, qty, saleQty, saleAmount);
        // Now and then a customer brings one back.
        if (saleQty >= 2 && rng_.percent(4)) {
            // A return needs a sale of at least 2, so the net quantity stays at 1 or more.
            retQty = 1;
            retAmount = it.retail;
            takeBackOne(till, wh, it);
        }
        // The day-sum row holds sales and returns apart, while the flow row below carries only
        // their net.
        insDaysum_.text(wh.no)
            .text(it.no)
            .text(dayKey)
            .integer(saleQty)
            .integer(retQty)
            .money(saleAmount)
            .money(retAmount)
            .run();
        int64_t net = saleQty - retQty;
        // All items of a warehouse and day share one voucher. The flow row is stamped 23:00 and
        // valued at the slot's average cost.
        writeFlow(voucher, 'S', '-', w, -1, "", s.item, till.dayText + " 23:00:00", net, s.cost,
                  saleAmount - retAmount, "1001");
        move(w, s.item, -net, 0, false);
    }
}

// Stores take stock from the head office when it can spare it; everything else is bought from the
// item's main supplier. Transfers are written before the receipts.
void Generator::restock(int w, const host::Date& day, const std::vector<int>& low) {
    std::vector<std::vector<Line>> bySupplier(suppliers_.size());
    std::vector<Line> transfer;
    for (int item : low) {
        const Item& it = items_[static_cast<size_t>(item)];
        // The head office reorders 60 to 200, a store 12 to 36, rounded up to packs as in the
        // opening stock.
        int64_t qty = w == 0 ? rng_.between(60, 200) : rng_.between(12, 36);
        if (it.pack > 0) qty = (qty / it.pack + 1) * it.pack;
        if (w != 0) {
            Slot& head = slot(0, item);
            // A transfer leaves the head office with at least 10 of the item. The head office
            // holds every item from planAssortment, so this lookup finds an existing slot.
            if (head.qty >= qty + 10) {
                transfer.push_back(Line{item, qty, head.cost});
                continue;
            }
        }
        Units price = it.price;
        // One purchase in five moves the price by up to 5% either way, rounded to a multiple of
        // 100. Example: 2500 at 103% is 2575, written as a multiple of 100.
        if (rng_.percent(20)) price = divideRounded(price * rng_.between(95, 105), 100 * 100) * 100;
        bySupplier[static_cast<size_t>(it.supplier)].push_back(Line{item, qty, price});
    }
    if (!transfer.empty()) {
        DocHeader h;
        h.kind = "IO";
        h.trans = 'G';
        h.db = '+';
        h.branch = 0;
        h.toBranch = w;
        h.oper = oper();
        h.day = day;
        h.time = timeOfDay(18, 20);
        h.memo = "门店补货";
        writeInoutDocument(h, transfer);
    }
    for (size_t sup = 0; sup < bySupplier.size(); ++sup) {
        if (bySupplier[sup].empty()) continue;
        DocHeader h;
        h.kind = "PI";
        h.trans = 'A';
        h.db = '+';
        h.branch = w;
        h.supcust = suppliers_[sup].no;
        h.oper = oper();
        h.day = day;
        h.time = timeOfDay(19, 21);
        std::string sheet = writeInoutDocument(h, bySupplier[sup]);
        // The warehouse's last receipt is replaced by each new one, in supplier order.
        lastReceipt_[static_cast<size_t>(w)] =
            Receipt{sheet, static_cast<int>(sup), bySupplier[sup]};
    }
}

}  // namespace schema::demo
