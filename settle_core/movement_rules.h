#pragma once
// Which movement adds to which result columns: one table, read by both
// settlement engines. The stock ledger's rules (ic_t_jxc_daysum and
// ic_t_total_inout_info) are posted by the settlement's passes
// (settlement/passes.cpp), the supplier ledger's (ic_t_fifo) by the supplier
// settlement's (supplier/sup_passes.cpp). Which pass counts which movement
// is the movement table's (host/services/stock_movements.h); a rule names
// the ledger, the pass and the source definition the pass reads in the forms
// the rule holds in (the supplier ledger: a run of every supplier; a run of
// one reads the source's one-supplier twin), the movement letters (trans_no)
// and direction (db_no) it takes within the pass, whether it adds or
// subtracts, and the columns it posts the movement's quantity, amount or
// quantity times price to. The first rule of a pass that matches a row
// applies; a row no rule matches posts nothing. The stock ledger's passes
// read the source their rules name.

#include <cstdint>
#include <span>
#include <string_view>

#include "host/services/stock_movements.h"

namespace settle {

// The ledgers and their passes are those of the movement table, which says
// which pass counts which movement; a rule here says what a movement of its
// pass adds, where the pass's movements post apart.
using Ledger = host::services::Ledger;
using Pass = host::services::Pass;

// The forms a rule holds in (stock ledger): the daily settlement, the
// period settlement, and the period settlement of the "vrlq" edition, whose
// receipt pass also counts the transfers in. The supplier ledger has one
// form; its rules hold in every form.
enum Forms : uint8_t {
    kDaily = 1,
    kPeriod = 2,
    kPeriodEdition = 4,
    kEveryForm = kDaily | kPeriod | kPeriodEdition,
};

// What a posting adds: the movement's quantity, its amount, or its quantity
// times its unit price (where a source brings no amount of its own).
enum class Measure : uint8_t { Quantity, Amount, QuantityTimesPrice };

struct Posting {
    std::string_view column;  // a numeric column of the ledger's result rows
    Measure measure;
};

struct MovementRule {
    Ledger ledger;
    Pass pass;
    std::string_view source;   // the source definition (views/)
    std::string_view letters;  // the letters it takes; "" any letter
    char direction;            // '+' or '-'; 0 any direction
    int sign;                  // +1 adds the movement, -1 subtracts it
    uint8_t forms;             // Forms
    Posting postings[4];
    uint8_t count;  // postings used

    [[nodiscard]] bool takes(char letter, char dir, uint8_t form = kEveryForm) const {
        return (forms & form) &&
               (letters.empty() || letters.find(letter) != std::string_view::npos) &&
               (direction == 0 || direction == dir);
    }
};

// Every rule, in the order they are tried within a pass.
std::span<const MovementRule> movementRules();

}  // namespace settle
