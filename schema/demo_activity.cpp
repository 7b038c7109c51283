// Demo data: the business of the chain day by day. Every stock movement goes
// through writeFlow and move(), so the flow and the branch stock agree.

#include <algorithm>
#include <cstdio>

#include "schema/demo_generator.h"
#include "schema/demo_names.h"

namespace schema::demo {

namespace {

std::string padded(int64_t value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(value));
    return buf;
}

std::string yymmdd(const host::Date& day) {
    return day.toDayKey().substr(2);
}

}  // namespace

// ---------------------------------------------------------------------------
// Stock model

Slot& Generator::slot(int w, int item) {
    Warehouse& wh = warehouses_[static_cast<size_t>(w)];
    int& index = wh.slotOf[static_cast<size_t>(item)];
    if (index < 0) {
        index = static_cast<int>(wh.slots.size());
        wh.slots.push_back(Slot{item, 0, items_[static_cast<size_t>(item)].price});
    }
    return wh.slots[static_cast<size_t>(index)];
}

void Generator::move(int w, int item, int64_t delta, Units receiptPrice, bool reprices) {
    Slot& s = slot(w, item);
    if (delta > 0 && reprices) {
        if (s.qty <= 0) {
            s.cost = receiptPrice;
        } else {
            __int128 value =
                static_cast<__int128>(s.qty) * s.cost + static_cast<__int128>(delta) * receiptPrice;
            s.cost = divideRounded(value, s.qty + delta);
        }
    }
    s.qty += delta;
    if (s.qty < 0) throw Failure("demo stock went negative");  // a bug of the generator
}

std::string Generator::sheetNo(std::string_view kind, const host::Date& day) {
    std::string prefix = yymmdd(day);
    int& last = counters_[std::string(kind) + prefix];
    ++last;
    return std::string(kind) + prefix + padded(last, 6);
}

std::string Generator::timeOfDay(int fromHour, int toHour) {
    return padded(rng_.between(fromHour, toHour), 2) + ":" + padded(rng_.between(0, 59), 2) + ":" +
           padded(rng_.between(0, 59), 2);
}

std::string Generator::oper() {
    return "100" + std::to_string(rng_.between(1, 4));
}

// ---------------------------------------------------------------------------
// Writers

void Generator::writeFlow(std::string_view voucher, char trans, char db, int w, int other,
                          std::string_view supcust, int item, std::string_view when, int64_t qty,
                          Units inPrice, Units amount, std::string_view oper) {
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

std::string Generator::writeInoutDocument(const DocHeader& h, const std::vector<Line>& lines) {
    std::string sheet = sheetNo(h.kind, h.day);
    std::string when = h.day.toString() + " " + h.time;
    Units total = 0;
    for (const Line& l : lines) total += l.qty * l.price;

    std::string payDate = when;
    if (h.kind == "PI" && !h.supcust.empty()) {
        const Partner& p = suppliers_[static_cast<size_t>(std::stoi(h.supcust.substr(1))) - 1];
        host::Date due = h.day;
        if (p.termMode == 1) due = h.day.addDays(p.termDays);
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
    if (h.approved)
        insMaster_.text(h.oper).text(h.day.toString() + " 23:30:00");
    else
        insMaster_.null().null();
    insMaster_.run();
    ++summary_.documents;

    for (const Line& l : lines) {
        const Item& it = items_[static_cast<size_t>(l.item)];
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
        if (h.trans == 'G') {
            writeFlow(sheet, 'G', '-', h.branch, h.toBranch, "", l.item, when, l.qty, l.price,
                      l.qty * l.price, h.oper);
            move(h.branch, l.item, -l.qty, 0, false);
            writeFlow(sheet, 'G', '+', h.toBranch, h.branch, "", l.item, when, l.qty, l.price,
                      l.qty * l.price, h.oper);
            move(h.toBranch, l.item, l.qty, l.price, true);
            continue;
        }
        bool priced = h.trans == 'A' || h.trans == 'E' || h.trans == 'F';
        Units inPrice = priced ? l.price : slot(h.branch, l.item).cost;
        writeFlow(sheet, h.trans, h.db, h.branch, -1, h.supcust, l.item, when, l.qty, inPrice,
                  l.qty * l.price, h.oper);
        bool reprices = h.trans == 'A' || h.trans == 'E';
        move(h.branch, l.item, h.db == '+' ? l.qty : -l.qty, l.price, reprices);
    }
    return sheet;
}

// ---------------------------------------------------------------------------
// Opening stock: every warehouse receives its assortment from the suppliers on
// the first day.

void Generator::planAssortment() {
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    for (size_t w = 0; w < warehouses_.size(); ++w) {
        int count = w == 0 ? static_cast<int>(items_.size()) : assortment_;
        // Partial shuffle: the first `count` entries are a random subset.
        for (int i = 0; i < count; ++i) {
            size_t j = static_cast<size_t>(i) + rng_.index(order.size() - static_cast<size_t>(i));
            std::swap(order[static_cast<size_t>(i)], order[j]);
        }
        std::vector<int> chosen(order.begin(), order.begin() + count);
        std::sort(chosen.begin(), chosen.end());
        for (int item : chosen) slot(static_cast<int>(w), item);
    }
}

void Generator::writeOpeningStock() {
    for (size_t w = 0; w < warehouses_.size(); ++w) {
        std::vector<std::vector<Line>> bySupplier(suppliers_.size());
        for (const Slot& s : warehouses_[w].slots) {
            const Item& it = items_[static_cast<size_t>(s.item)];
            int64_t qty = w == 0 ? rng_.between(60, 240) : rng_.between(8, 40);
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
    if (dayIndex % 3 == 1) wholesale(day);
    if (dayIndex % 7 == 4) customerReturn(day);
    if (dayIndex % 7 == 2) purchaseOrder(day, true);
    if (dayIndex == options_.days / 2) {
        priceSheet(day);
        for (size_t w = 0; w < warehouses_.size(); ++w) countSheet(static_cast<int>(w), day, true);
    }
    // Stock that ran low is replenished at the end of the day.
    for (size_t w = 0; w < warehouses_.size(); ++w) {
        std::vector<int> low;
        for (const Slot& s : warehouses_[w].slots)
            if (s.qty <= 3) low.push_back(s.item);
        if (!low.empty()) restock(static_cast<int>(w), day, low);
    }
}

// One warehouse's till on one day: tickets of one to four lines, numbered
// by the till.
struct Generator::Till {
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
        if (till.lineInTicket >= till.ticketLines) {
            ++till.ticket;
            till.lineInTicket = 0;
            till.ticketLines = static_cast<int>(rng_.between(1, 4));
            till.ticketTime = till.dayText + " " + timeOfDay(8, 21);
        }
        ++till.lineInTicket;
        int64_t q = p + 1 == parts ? qty - saleQty : rng_.between(1, qty - 1);
        bool discounted = rng_.percent(8);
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
    till.lineInTicket = till.ticketLines;
}

void Generator::sellAtCounter(int w, const host::Date& day) {
    Warehouse& wh = warehouses_[static_cast<size_t>(w)];
    if (wh.slots.empty()) return;
    int64_t wanted = std::max<int64_t>(2, dailyBudget_ * 90 / 100);
    wanted = std::min<int64_t>(wanted, static_cast<int64_t>(wh.slots.size()));
    Till till;
    till.dayText = day.toString();
    till.prefix = wh.no.substr(2) + yymmdd(day);
    std::string dayKey = day.toDayKey();
    std::string voucher = "PS" + yymmdd(day) + wh.no;
    std::vector<char> sold(wh.slots.size(), 0);
    for (int64_t n = 0, tries = 0; n < wanted && tries < wanted * 3; ++tries) {
        size_t si = rng_.index(wh.slots.size());
        Slot& s = wh.slots[si];
        if (sold[si] || s.qty <= 0) continue;
        sold[si] = 1;
        ++n;
        const Item& it = items_[static_cast<size_t>(s.item)];
        int64_t qty = rng_.between(1, std::min<int64_t>(s.qty, 6));
        int64_t saleQty = 0, retQty = 0;
        Units saleAmount = 0, retAmount = 0;
        ringUp(till, wh, it, qty, saleQty, saleAmount);
        // Now and then a customer brings one back.
        if (saleQty >= 2 && rng_.percent(4)) {
            retQty = 1;
            retAmount = it.retail;
            takeBackOne(till, wh, it);
        }
        insDaysum_.text(wh.no)
            .text(it.no)
            .text(dayKey)
            .integer(saleQty)
            .integer(retQty)
            .money(saleAmount)
            .money(retAmount)
            .run();
        int64_t net = saleQty - retQty;
        writeFlow(voucher, 'S', '-', w, -1, "", s.item, till.dayText + " 23:00:00", net, s.cost,
                  saleAmount - retAmount, "1001");
        move(w, s.item, -net, 0, false);
    }
}

void Generator::restock(int w, const host::Date& day, const std::vector<int>& low) {
    std::vector<std::vector<Line>> bySupplier(suppliers_.size());
    std::vector<Line> transfer;
    for (int item : low) {
        const Item& it = items_[static_cast<size_t>(item)];
        int64_t qty = w == 0 ? rng_.between(60, 200) : rng_.between(12, 36);
        if (it.pack > 0) qty = (qty / it.pack + 1) * it.pack;
        if (w != 0) {
            Slot& head = slot(0, item);
            if (head.qty >= qty + 10) {
                transfer.push_back(Line{item, qty, head.cost});
                continue;
            }
        }
        Units price = it.price;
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
        lastReceipt_[static_cast<size_t>(w)] =
            Receipt{sheet, static_cast<int>(sup), bySupplier[sup]};
    }
}

// Up to `count` different stocked items of a warehouse, each at most `maxQty`
// pieces and no more than its stock, at their cost.
std::vector<Line> Generator::pickStocked(const Warehouse& wh, int count, int64_t maxQty) {
    std::vector<Line> lines;
    for (int tries = 0; tries < count * 4 && static_cast<int>(lines.size()) < count; ++tries) {
        const Slot& s = wh.slots[rng_.index(wh.slots.size())];
        bool taken = std::any_of(lines.begin(), lines.end(),
                                 [&](const Line& l) { return l.item == s.item; });
        if (taken || s.qty < 1) continue;
        lines.push_back(Line{s.item, rng_.between(1, std::min(s.qty, maxQty)), s.cost});
    }
    return lines;
}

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
    for (int item : itemsOfSupplier_[static_cast<size_t>(sup)]) {
        if (wh.slotOf[static_cast<size_t>(item)] < 0) continue;
        lines.push_back(Line{item, rng_.between(1, 6), 0});
        if (lines.size() >= 2) break;
    }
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
        int64_t stock = slot(w, l.item).qty;
        if (stock < 1) continue;
        lines.push_back(
            Line{l.item, rng_.between(1, std::min({stock, l.qty, int64_t{3}})), l.price});
        if (lines.size() >= 2) break;
    }
    if (lines.empty()) return;
    auto h = dayHeader(w, day, "RO", 'F', '-');
    h.supcust = suppliers_[static_cast<size_t>(last.supplier)].no;
    h.voucher = last.sheet;
    writeInoutDocument(h, lines);
    lastReceipt_[static_cast<size_t>(w)] = Receipt{};
}

void Generator::occasionalDocuments(int w, const host::Date& day, int dayIndex) {
    Warehouse& wh = warehouses_[static_cast<size_t>(w)];
    if (wh.slots.empty()) return;
    // The head office writes one document of every kind on the second day, so
    // that even a small database shows them all.
    const bool all = w == 0 && dayIndex == 1;
    if (all || rng_.percent(8)) {
        auto lines = pickStocked(wh, static_cast<int>(rng_.between(1, 2)), 2);
        if (!lines.empty()) writeInoutDocument(dayHeader(w, day, "JO", 'J', '-'), lines);
    }
    if (all || rng_.percent(5)) {
        auto lines = pickStocked(wh, static_cast<int>(rng_.between(1, 2)), 3);
        if (!lines.empty()) writeInoutDocument(dayHeader(w, day, "KO", 'K', '-'), lines);
    }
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
        other(rng_.percent(50));
    }
    if (all || rng_.percent(5)) supplierGift(w, day);
    const Receipt& last = lastReceipt_[static_cast<size_t>(w)];
    if (!last.sheet.empty() && (all || rng_.percent(10)) && dayIndex > 0) returnToSupplier(w, day);
}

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
        writeFlow(sheet, 'I', '-', 0, -1, customers_[static_cast<size_t>(cust)].no, l.item, when,
                  l.qty, slot(0, l.item).cost, l.qty * l.price, op);
        move(0, l.item, -l.qty, 0, false);
    }
    recentSales_.push_back(SaleSheet{sheet, cust, lines});
    if (recentSales_.size() > 10) recentSales_.erase(recentSales_.begin());
}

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
    for (size_t i = 0; i < supplied.size() && lines.size() < 6; i += 1 + rng_.index(3)) {
        const Item& it = items_[static_cast<size_t>(supplied[i])];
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
    if (approved)
        insCheckMaster_.text(op).text(day.toString() + " 23:30:00");
    else
        insCheckMaster_.null().null();
    insCheckMaster_.run();
    ++summary_.documents;
    size_t start = rng_.index(wh.slots.size());
    for (size_t k = 0; k < count; ++k) {
        Slot& s = wh.slots[(start + k * 7) % wh.slots.size()];
        if (k > 0 && (start + k * 7) % wh.slots.size() == start) break;  // wrapped around
        const Item& it = items_[static_cast<size_t>(s.item)];
        int64_t book = s.qty;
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
        if (!approved || diff == 0) continue;
        // A count difference is a signed quantity with the direction in db_no.
        writeFlow(sheet, 'P', diff > 0 ? '+' : '-', w, -1, "", s.item, when, diff, s.cost,
                  diff * s.cost, op);
        move(w, s.item, diff, 0, false);
    }
}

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
    for (size_t i = 0; i < supplied.size() && receipt.size() < 3; ++i)
        receipt.push_back(Line{supplied[i], 24, items_[static_cast<size_t>(supplied[i])].price});
    if (!receipt.empty()) {
        auto h = openHeader(day, "PI", 'A', '+', 0);
        h.supcust = suppliers_[0].no;
        h.memo = "月中补货";
        writeInoutDocument(h, receipt);
    }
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
    openDocumentOfEveryKind(day);
    purchaseOrder(day, false);
    countSheet(store, day, false);
}

// One open document of every other kind, so that each kind shows one being
// entered.
void Generator::openDocumentOfEveryKind(const host::Date& day) {
    const auto& head = warehouses_[0].slots;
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
    if (suppliers_.size() > 1 && !itemsOfSupplier_[1].empty()) {
        auto h = openHeader(day, "GI", 'E', '+', 0);
        h.supcust = suppliers_[1].no;
        writeInoutDocument(h, {Line{itemsOfSupplier_[1].front(), 3, 0}});
    }
    for (const Slot& s : head) {
        const auto& own = itemsOfSupplier_[0];
        if (s.qty < 4 || std::find(own.begin(), own.end(), s.item) == own.end()) continue;
        auto h = openHeader(day, "RO", 'F', '-', 0);
        h.supcust = suppliers_[0].no;
        writeInoutDocument(h, {Line{s.item, 2, items_[static_cast<size_t>(s.item)].price}});
        break;
    }
    if (!recentSales_.empty()) {
        const SaleSheet& sale = recentSales_.back();
        auto h = openHeader(day, "RI", 'D', '+', 0);
        h.supcust = customers_[static_cast<size_t>(sale.customer)].no;
        h.voucher = sale.sheet;
        writeInoutDocument(h, {Line{sale.lines.front().item, 1, sale.lines.front().price}});
    }
}

// ---------------------------------------------------------------------------
// Final state

void Generator::writeBranchStock() {
    for (const Warehouse& wh : warehouses_) {
        for (const Slot& s : wh.slots) {
            insStock_.text(wh.no)
                .text(items_[static_cast<size_t>(s.item)].no)
                .integer(s.qty)
                .money(s.cost)
                .run();
            ++summary_.stockRows;
        }
    }
}

void Generator::writeTargetsAndBackup() {
    Insert target(tx_,
                  "INSERT INTO ic_t_branch_stock_target (branch_no, item_no, min_qty, max_qty, "
                  "display_flag) VALUES (?, ?, ?, ?, '1')");
    // Every tenth stocked item has a target; and a few items, every fifteenth
    // from the eighth on, a minimum above the stock they are down to, so
    // that the automatic purchase proposes them.
    for (const Warehouse& wh : warehouses_) {
        for (size_t i = 0; i < wh.slots.size(); ++i) {
            const Slot& s = wh.slots[i];
            int64_t min = 0;
            if (i % 10 == 0)
                min = rng_.between(5, 20);
            else if (i % 15 == 7)
                min = s.qty + rng_.between(3, 12);
            else
                continue;
            target.text(wh.no)
                .text(items_[static_cast<size_t>(s.item)].no)
                .integer(min)
                .integer(min + rng_.between(20, 80))
                .run();
        }
    }
    // The copy of branch stock taken before the count now in progress.
    if (tx_.execute("INSERT INTO ic_t_check_bak (branch_no, item_no, stock_qty) "
                    "SELECT branch_no, item_no, stock_qty FROM ic_t_branch_stock") !=
        host::db::kSqlOk)
        throw Failure(tx_.sqlerrtext());
}

// The monthly stock settlement of every warehouse and item for each month it
// moved: the month's movements by kind and the opening quantity carried from
// the months before, so that the last month closes on the branch stock. Its
// settlement date is the month's last day (the demo's last day for the last
// month), in the evening.
void Generator::writeStockSettlement() {
    const char* sql = R"SQL(
INSERT INTO ic_t_stock_settle_info (branch_no, item_no, year_month, settle_date, ini_qty,
    purchase_inqty, cust_rtn_inqty, sup_send_inqty, other_inqty, sales_outqty, sup_rtn_outqty,
    lingyong_outqty, baosun_outqty, other_outqty, redeploy_inqty, check_qty, avg_costprice)
SELECT m.branch_no, m.item_no, m.ym,
       min(date(substr(m.ym, 1, 4) || '-' || substr(m.ym, 5, 2) || '-01', '+1 month', '-1 day'), :last)
         || ' 20:00:00',
       coalesce(sum(m.net) OVER (PARTITION BY m.branch_no, m.item_no ORDER BY m.ym
                                 ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0),
       m.purchase, m.cust_rtn, m.sup_send, m.other_in, m.sales, m.sup_rtn, m.lingyong, m.baosun,
       m.other_out, m.redeploy, m.checked, coalesce(s.cost_price, 0)
  FROM (SELECT branch_no, item_no, strftime('%Y%m', oper_date) AS ym,
               total(CASE WHEN trans_no = 'A' THEN real_qty END) AS purchase,
               total(CASE WHEN trans_no = 'D' THEN real_qty END) AS cust_rtn,
               total(CASE WHEN trans_no = 'E' THEN real_qty END) AS sup_send,
               total(CASE WHEN trans_no = 'O' AND db_no = '+' THEN real_qty END) AS other_in,
               total(CASE WHEN trans_no IN ('S', 'I') THEN real_qty END) AS sales,
               total(CASE WHEN trans_no = 'F' THEN real_qty END) AS sup_rtn,
               total(CASE WHEN trans_no = 'K' THEN real_qty END) AS lingyong,
               total(CASE WHEN trans_no = 'J' THEN real_qty END) AS baosun,
               total(CASE WHEN trans_no = 'O' AND db_no = '-' THEN real_qty END) AS other_out,
               total(CASE WHEN trans_no = 'G' AND db_no = '+' THEN real_qty
                          WHEN trans_no = 'G' THEN -real_qty END) AS redeploy,
               total(CASE WHEN trans_no = 'P' THEN real_qty END) AS checked,
               total(CASE WHEN trans_no = 'P' THEN real_qty WHEN db_no = '+' THEN real_qty
                          ELSE -real_qty END) AS net
          FROM ic_t_flow
         GROUP BY branch_no, item_no, strftime('%Y%m', oper_date)) m
  LEFT JOIN ic_t_branch_stock s ON s.branch_no = m.branch_no AND s.item_no = m.item_no
)SQL";
    if (tx_.execute(sql, {{"last", host::Value(options_.endDate.toString())}}) != host::db::kSqlOk)
        throw Failure(tx_.sqlerrtext());
}

// The settled periods before the demo's last month, as the period
// settlement and the supplier settlement leave them at each month's end:
// per warehouse and item, the opening (the net of the months before), the
// month's movements by kind and the closing, valued at the warehouse's cost
// price. So the first settlement an operator runs on the demo (the last
// month) opens on the stock the movements left, and opening plus movements
// closes on the branch stock. The supplier settlement's closing rows
// (ic_t_fifo) carry each item's main supplier.
namespace {

// The settled periods of the demo: each month's movements per warehouse and
// item, the months, and the period rows written from them.
constexpr const char* kPeriodMovesSql = R"SQL(
CREATE TEMP TABLE demo_period_moves AS
SELECT branch_no, item_no, strftime('%Y%m', oper_date) AS ym,
       total(CASE WHEN trans_no IN ('A', 'F', 'E') OR (trans_no = 'O' AND db_no = '+')
                  THEN CASE WHEN db_no = '+' THEN real_qty ELSE -real_qty END END) AS in_qty,
       total(CASE WHEN trans_no IN ('A', 'F', 'E') OR (trans_no = 'O' AND db_no = '+')
                  THEN CASE WHEN db_no = '+' THEN sheet_amount ELSE -sheet_amount END END) AS in_amt,
       total(CASE WHEN trans_no IN ('A', 'F')
                  THEN CASE WHEN db_no = '+' THEN real_qty ELSE -real_qty END END) AS pi_qty,
       total(CASE WHEN trans_no IN ('A', 'F')
                  THEN CASE WHEN db_no = '+' THEN sheet_amount ELSE -sheet_amount END END) AS pi_amt,
       total(CASE WHEN trans_no IN ('S', 'I', 'K', 'J') OR (trans_no = 'O' AND db_no = '-')
                  THEN real_qty WHEN trans_no = 'D' THEN -real_qty END) AS out_qty,
       total(CASE WHEN trans_no IN ('S', 'I', 'K', 'J') OR (trans_no = 'O' AND db_no = '-')
                  THEN sheet_amount WHEN trans_no = 'D' THEN -sheet_amount END) AS out_amt,
       total(CASE WHEN trans_no = 'I' THEN real_qty WHEN trans_no = 'D' THEN -real_qty END) AS pf_qty,
       total(CASE WHEN trans_no = 'I' THEN sheet_amount
                  WHEN trans_no = 'D' THEN -sheet_amount END) AS pf_amt,
       total(CASE WHEN trans_no = 'S' THEN real_qty END) AS ls_qty,
       total(CASE WHEN trans_no = 'S' THEN sheet_amount END) AS ls_amt,
       total(CASE WHEN trans_no = 'G' AND db_no = '+' THEN real_qty
                  WHEN trans_no = 'G' THEN -real_qty END) AS deploy_qty,
       total(CASE WHEN trans_no = 'G' AND db_no = '+' THEN sheet_amount
                  WHEN trans_no = 'G' THEN -sheet_amount END) AS deploy_amt,
       total(CASE WHEN trans_no = 'P' THEN real_qty END) AS check_qty,
       total(CASE WHEN trans_no = 'P' THEN sheet_amount END) AS check_amt,
       total(CASE WHEN trans_no = 'P' THEN real_qty WHEN db_no = '+' THEN real_qty
                  ELSE -real_qty END) AS net
  FROM ic_t_flow
 GROUP BY branch_no, item_no, strftime('%Y%m', oper_date)
)SQL";
// Every month from the first day's to the one before the last day's.
constexpr const char* kPeriodsSql = R"SQL(
CREATE TEMP TABLE demo_periods AS
WITH RECURSIVE m(first) AS (
    SELECT date(:first, 'start of month')
    UNION ALL
    SELECT date(first, '+1 month') FROM m
     WHERE date(first, '+1 month') < date(:last, 'start of month'))
SELECT strftime('%Y%m', first) AS ym, first AS start_date,
       date(first, '+1 month', '-1 day') AS end_date
  FROM m WHERE first < date(:last, 'start of month')
)SQL";
constexpr const char* kPeriodRowsSql = R"SQL(
CREATE TEMP TABLE demo_period_rows AS
SELECT s.branch_no, s.item_no, p.ym, p.start_date, p.end_date, coalesce(s.cost_price, 0) AS cost,
       (SELECT total(v.net) FROM demo_period_moves v WHERE v.branch_no = s.branch_no
           AND v.item_no = s.item_no AND v.ym < p.ym) AS init_qty,
       (SELECT total(v.net) FROM demo_period_moves v WHERE v.branch_no = s.branch_no
           AND v.item_no = s.item_no AND v.ym <= p.ym) AS settle_qty,
       mv.in_qty, mv.in_amt, mv.pi_qty, mv.pi_amt, mv.out_qty, mv.out_amt, mv.pf_qty, mv.pf_amt,
       mv.ls_qty, mv.ls_amt, mv.deploy_qty, mv.deploy_amt, mv.check_qty, mv.check_amt,
       i.sup_no
  FROM ic_t_branch_stock s
  JOIN demo_periods p
  JOIN bi_t_item_info i ON i.item_no = s.item_no
  LEFT JOIN demo_period_moves mv ON mv.branch_no = s.branch_no AND mv.item_no = s.item_no
                                AND mv.ym = p.ym
)SQL";
constexpr const char* kPeriodTotalsSql = R"SQL(
INSERT INTO ic_t_total_inout_info (branch_no, item_no, oper_date, avg_inprice, init_qty, init_amt,
    in_qty, in_amt, pi_qty, pi_amt, out_qty, out_price, out_amt, pf_qty, pf_amt, ls_qty, ls_amt,
    deploy_qty, deploy_amt, settle_qty, settle_amt, check_qty, check_amt, start_date, end_date,
    init_price, in_price, settle_price)
SELECT branch_no, item_no, ym, cost, init_qty, round(init_qty * cost, 4),
       coalesce(in_qty, 0), coalesce(in_amt, 0), coalesce(pi_qty, 0), coalesce(pi_amt, 0),
       coalesce(out_qty, 0), cost, coalesce(out_amt, 0), coalesce(pf_qty, 0), coalesce(pf_amt, 0),
       coalesce(ls_qty, 0), coalesce(ls_amt, 0), coalesce(deploy_qty, 0), coalesce(deploy_amt, 0),
       settle_qty, round(settle_qty * cost, 4), coalesce(check_qty, 0), coalesce(check_amt, 0),
       start_date, end_date, cost, cost, cost
  FROM demo_period_rows
 WHERE init_qty <> 0 OR settle_qty <> 0 OR in_qty IS NOT NULL
)SQL";
constexpr const char* kPeriodFifoSql = R"SQL(
INSERT INTO ic_t_fifo (sheet_no, sup_no, branch_no, item_no, issue_date, oper_date, avg_inprice,
    init_qty, init_amt, in_qty, in_price, in_amt, out_qty, out_price, out_amt, settle_qty,
    settle_amt, start_date, end_date)
SELECT '', sup_no, branch_no, item_no, ym, '', cost, init_qty, round(init_qty * cost, 4),
       coalesce(in_qty, 0), cost, coalesce(in_amt, 0), coalesce(out_qty, 0), cost,
       coalesce(out_amt, 0), settle_qty, round(settle_qty * cost, 4), start_date, end_date
  FROM demo_period_rows
 WHERE sup_no IS NOT NULL AND sup_no <> '' AND (init_qty <> 0 OR settle_qty <> 0 OR in_qty IS NOT NULL)
)SQL";

}  // namespace

void Generator::writeSettledPeriods() {
    const host::db::Params dates = {{"first", host::Value(firstDay_.toString())},
                                    {"last", host::Value(options_.endDate.toString())}};
    const char* key =
        "CREATE INDEX temp.demo_period_moves_key ON demo_period_moves (branch_no, item_no, ym)";
    for (const char* sql :
         {kPeriodMovesSql, key, kPeriodsSql, kPeriodRowsSql, kPeriodTotalsSql, kPeriodFifoSql}) {
        if (tx_.execute(sql, sql == kPeriodsSql ? dates : host::db::Params{}) != host::db::kSqlOk)
            throw Failure(tx_.sqlerrtext());
    }
    for (const char* drop : {"DROP TABLE temp.demo_period_rows", "DROP TABLE temp.demo_periods",
                             "DROP TABLE temp.demo_period_moves"})
        if (tx_.execute(drop) != host::db::kSqlOk) throw Failure(tx_.sqlerrtext());
}

void Generator::writeCounters() {
    Insert ins(tx_, "INSERT INTO sys_t_sheet_no (sheet_kind, prefix, last_no) VALUES (?, ?, ?)");
    for (const auto& [key, last] : counters_)
        ins.text(key.substr(0, 2)).text(key.substr(2)).integer(last).run();
}

}  // namespace schema::demo
