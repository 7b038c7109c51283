#pragma once
// The options of a supplier settlement run, as the window's controls hold
// them.

#include <string>
#include <string_view>

#include "settle_core/num.h"

namespace supplier {

// The allocation principle of the radio group `gb_3`.
enum class Principle { Avg, Pi, Low, Fifo };

// "avg", "pi", "low", "fifo" (key "Sup_dxway"), compared in lower case; any
// other value is first in, first out.
Principle principleFromKey(std::string_view key);
const char* principleKey(Principle p);

struct SupOptions {
    bool cbx_pi = false;      // leave out receipts and sales whose price or amount is 0
    bool cbx_adjust = false;  // value purchases at the period's price adjustment
    Principle principle = Principle::Avg;
    settle::Num taxRate = host::Decimal::divide(17, 100);  // em_tax as a fraction; null when empty

    [[nodiscard]] bool layered() const {
        return principle == Principle::Low || principle == Principle::Fifo;
    }
};

}  // namespace supplier
