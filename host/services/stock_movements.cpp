#include "host/services/stock_movements.h"

#include "host/value/ascii.h"

namespace host::services {

namespace {

using D = MovementDirection;
using O = MovementOrigin;
using P = Pass;
using C = ArrivalCost;

// clang-format off
constexpr StockMovement kMovements[] = {
    // kind  letter origin            direction    arrival cost      lot    stock +, -                  supplier +, -                           stock + in the "vrlq" period
    // Purchase receipt, gift receipt, return to supplier.
    {"PI", 'A', O::StockDocument, D::In,       C::MovingAverage, true,  P::Receipts,    P::Receipts,    P::Receipts,        P::Receipts,        P::None},
    {"GI", 'E', O::StockDocument, D::In,       C::MovingAverage, true,  P::Receipts,    P::Receipts,    P::OtherReceipts,   P::OtherReceipts,   P::None},
    {"RO", 'F', O::StockDocument, D::Out,      C::None,          true,  P::Receipts,    P::Receipts,    P::Receipts,        P::Receipts,        P::None},
    // Customer return, loss, requisition.
    {"RI", 'D', O::StockDocument, D::In,       C::KnownCost,     false, P::Issues,      P::Issues,      P::CustomerReturns, P::CustomerReturns, P::None},
    {"JO", 'J', O::StockDocument, D::Out,      C::None,          false, P::Issues,      P::Issues,      P::OtherIssues,     P::OtherIssues,     P::None},
    {"KO", 'K', O::StockDocument, D::Out,      C::None,          false, P::Issues,      P::Issues,      P::OtherIssues,     P::OtherIssues,     P::None},
    // Other movement: a receipt or an issue by its direction.
    {"OO", 'O', O::StockDocument, D::Chosen,   C::PricedAverage, false, P::Receipts,    P::Issues,      P::OtherReceipts,   P::OtherIssues,     P::None},
    // Transfer between two warehouses; the "vrlq" edition's period
    // settlement counts the transfers in as receipts.
    {"IO", 'G', O::StockDocument, D::Transfer, C::SenderCost,    false, P::Transfers,   P::Transfers,   P::Transfers,       P::Transfers,       P::Receipts},
    // Count sheet.
    {"PD", 'P', O::CountSheet,    D::Counted,  C::LinePrice,     false, P::Checks,      P::Checks,      P::Checks,          P::Checks,          P::None},
    // Wholesale (the supplier settlement reads the wholesale sheets), and
    // till sales (the stock settlement reads the point-of-sale day sums).
    {"",   'I', O::Elsewhere,     D::Out,      C::None,          false, P::Issues,      P::Issues,      P::Wholesale,       P::Wholesale,       P::None},
    {"",   'S', O::Elsewhere,     D::Out,      C::None,          false, P::PointOfSale, P::PointOfSale, P::PointOfSale,     P::PointOfSale,     P::None},
};
// clang-format on

bool selected(const StockMovement& m, Ledger ledger, char dbNo, const PassMovements& want) {
    if (want.direction != 0 && want.direction != dbNo) return false;
    if (want.edition)
        return ledger == Ledger::Stock && dbNo == '+' && m.stockInEdition == want.pass;
    return m.pass(ledger, dbNo) == want.pass;
}

bool selected(const StockMovement& m, Ledger ledger, char dbNo,
              std::span<const PassMovements> passes) {
    for (const PassMovements& want : passes)
        if (selected(m, ledger, dbNo, want)) return true;
    return false;
}

}  // namespace

Pass StockMovement::pass(Ledger ledger, char dbNo) const {
    const Pass in = ledger == Ledger::Stock ? stockIn : supplierIn;
    const Pass out = ledger == Ledger::Stock ? stockOut : supplierOut;
    // A letter counted alike in both directions is counted whatever its
    // direction says; otherwise the direction decides.
    if (in == out) return in;
    if (dbNo == '+') return in;
    return dbNo == '-' ? out : Pass::None;
}

std::string_view StockMovement::headerDirection() const {
    switch (direction) {
        case MovementDirection::In:
        case MovementDirection::Transfer:
            return "+";
        case MovementDirection::Out:
            return "-";
        case MovementDirection::Chosen:
        case MovementDirection::Counted:
            break;
    }
    return "";
}

std::span<const StockMovement> stockMovements() {
    return kMovements;
}

const StockMovement* movementOfKind(std::string_view kind) {
    if (kind.empty()) return nullptr;
    for (const StockMovement& m : kMovements)
        if (m.kind == kind) return &m;
    return nullptr;
}

const StockMovement* movementOfLetter(char letter) {
    for (const StockMovement& m : kMovements)
        if (m.letter == letter) return &m;
    return nullptr;
}

char movementLetter(std::string_view code) {
    return code.size() == 1 ? asciiUpper(code).front() : 0;
}

Pass passOf(Ledger ledger, char letter, char dbNo) {
    const StockMovement* m = movementOfLetter(letter);
    return m ? m->pass(ledger, dbNo) : Pass::None;
}

std::string movementCodes(Ledger ledger, std::span<const PassMovements> passes,
                          bool supplierLotsOnly) {
    std::string codes = "[";
    auto add = [&](char letter, char dbNo) {
        if (codes.size() > 1) codes += ',';
        codes += '"';
        codes += letter;
        if (dbNo) codes += dbNo;
        codes += '"';
    };
    for (const StockMovement& m : kMovements) {
        if (supplierLotsOnly && !m.supplierLot) continue;
        const bool in = selected(m, ledger, '+', passes);
        const bool out = selected(m, ledger, '-', passes);
        // Both directions of one pass: the letter alone, so that a movement
        // without a direction of its own is taken as well.
        if (in && out && m.pass(ledger, '+') == m.pass(ledger, '-') &&
            selected(m, ledger, 0, passes)) {
            add(m.letter, 0);
            continue;
        }
        if (in) add(m.letter, '+');
        if (out) add(m.letter, '-');
    }
    return codes + "]";
}

}  // namespace host::services
