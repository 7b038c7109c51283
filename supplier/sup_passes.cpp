#include "supplier/sup_passes.h"

#include "host/value/ascii.h"
#include "supplier/sup_texts.h"

namespace supplier {

namespace {

std::string upperLetter(const Text& letter) {
    return letter ? host::asciiUpper(*letter) : std::string();
}

// Point-of-sale amount: quantity x sale price.
Num posAmount(const Movement& m) {
    return times(m.qty, m.price);
}

void applyPi(const Movement& m, SupResult& r) {
    // The receipt pass runs first, so it is the one that creates the row and
    // names the supplier in `memo`, whichever order the flow's rows come in.
    SupRow& row = r[r.findOrAppend(m.key)];
    if (!row.memo) row.memo = r.supNo();
    std::string letter = upperLetter(m.letter);
    if (letter == "A") {
        row.in_qty = plus(m.qty, row.in_qty);
        row.in_amt = plus(m.amount, row.in_amt);
    } else if (letter == "F") {
        row.rtn_qty = plus(neg(m.qty), row.rtn_qty);
        row.rtn_amt = plus(neg(m.amount), row.rtn_amt);
    }
}

void applyIn(const Movement& m, SupResult& r) {
    SupRow& row = r[r.findOrAppend(m.key)];
    row.other1_qty = plus(m.qty, row.other1_qty);
}

void applySale(SupRow& row, const Num& q, const Num& a) {
    row.out_qty = plus(row.out_qty, q);
    row.out_amt = plus(row.out_amt, a);
}

}  // namespace

bool skippedByZeroPrice(Source source, const Movement& m, const SupOptions& o) {
    if (!o.cbx_pi) return false;
    switch (source) {
        case Source::Pi:
            return isZero(m.price) || isZero(m.amount);
        case Source::Pos:
            return isZero(posAmount(m));
        case Source::Sm:
            return isZero(m.amount);
        default:
            return false;
    }
}

void applyMovement(Source source, const Movement& m, const SupOptions& o, SupResult& r) {
    if (skippedByZeroPrice(source, m, o)) return;
    switch (source) {
        case Source::Pi:
            applyPi(m, r);
            return;
        case Source::In:
            applyIn(m, r);
            return;
        case Source::Pos:
            applySale(r[r.findOrAppend(m.key)], m.qty, posAmount(m));
            return;
        case Source::Sm:
            applySale(r[r.findOrAppend(m.key)], m.qty, m.amount);
            return;
        case Source::Rtn: {
            SupRow& row = r[r.findOrAppend(m.key)];
            row.out_qty = minus(row.out_qty, m.qty);
            row.out_amt = minus(row.out_amt, times(m.qty, m.price));
            return;
        }
        case Source::Sale: {
            SupRow& row = r[r.findOrAppend(m.key)];
            row.other1_amt = plus(row.other1_amt, m.qty);
            return;
        }
        case Source::Check: {
            SupRow& row = r[r.findOrAppend(m.key)];
            row.other2_qty = plus(m.qty, row.other2_qty);
            return;
        }
        case Source::Deploy: {
            SupRow& row = r[r.findOrAppend(m.key)];
            bool entering = m.letter && *m.letter == "+";
            row.other2_amt = plus(entering ? neg(m.qty) : m.qty, row.other2_amt);
            return;
        }
    }
}

void settleSalePrices(SupResult& r) {
    for (SupRow& row : r.rows())
        row.out_price = isZero(row.out_qty) ? zero() : settle::divide(row.out_amt, row.out_qty);
}

const char* passLabel(Source source) {
    switch (source) {
        case Source::Pi:
        case Source::In:
        case Source::Rtn:
            return texts::kInLabel;
        case Source::Pos:
            return texts::kPosLabel;
        case Source::Sm:
        case Source::Sale:
            return texts::kSaleLabel;
        case Source::Check:
        case Source::Deploy:
            return texts::kDots;
    }
    return texts::kDots;
}

}  // namespace supplier
