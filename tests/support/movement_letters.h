#pragma once
// The movement letters (ic_t_flow.trans_no) the property tests draw, read
// from the stock movements' table (host/services/stock_movements.h): by the
// document kind that makes a movement, or, for the two movements no document
// of the system makes, by the supplier ledger's pass that counts them. A
// test that draws movements never spells a letter by hand, so that a
// letter moved in the table moves in the tests too.

#include <stdexcept>
#include <string>
#include <string_view>

#include "host/services/stock_movements.h"

namespace testing_support {

// The letter of the movement document kind `kind` makes ("PI").
inline char kindLetter(std::string_view kind) {
    const host::services::StockMovement* m = host::services::movementOfKind(kind);
    if (!m) throw std::logic_error("no movement of kind " + std::string(kind));
    return m->letter;
}

// The letter of the movement made elsewhere that the supplier ledger counts
// in `pass` (Wholesale, PointOfSale).
inline char elsewhereLetter(host::services::Pass pass) {
    for (const host::services::StockMovement& m : host::services::stockMovements()) {
        if (m.origin == host::services::MovementOrigin::Elsewhere && m.supplierOut == pass)
            return m.letter;
    }
    throw std::logic_error("no movement made elsewhere in that pass");
}

struct MovementLetters {
    char receipt = kindLetter("PI");
    char gift = kindLetter("GI");
    char supplierReturn = kindLetter("RO");
    char customerReturn = kindLetter("RI");
    char loss = kindLetter("JO");
    char requisition = kindLetter("KO");
    char other = kindLetter("OO");
    char transfer = kindLetter("IO");
    char count = kindLetter("PD");
    char wholesale = elsewhereLetter(host::services::Pass::Wholesale);
    char till = elsewhereLetter(host::services::Pass::PointOfSale);
};

// The table's letters, read once.
inline const MovementLetters& movementLetters() {
    static const MovementLetters letters;
    return letters;
}

// A letter as the flow row holds it.
inline std::string letterText(char letter) {
    return std::string(1, letter);
}

}  // namespace testing_support
