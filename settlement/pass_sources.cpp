/*
 * Works out what a stock-ledger collection pass reads from the movement rules: the movement-table
 * passes whose codes are bound to its source, and the single source definition its rules name for
 * a form. passSource checks every stock rule of the pass whose forms include the given bit, and
 * throws when they disagree or none match.
 */
#include "settlement/pass_sources.h"

#include <stdexcept>

namespace settlement {

std::vector<host::services::PassMovements> passMovements(settle::Pass pass, uint8_t form) {
    // The pass's own movements come first, and forms other than kPeriodEdition get only these.
    std::vector<host::services::PassMovements> movements{{pass}};
    // The edition's period form: also the movements the table gives the pass
    // in that edition.
    if (form == settle::kPeriodEdition) movements.push_back({pass, '+', true});
    return movements;
}

std::string passMovementCodes(settle::Pass pass, uint8_t form) {
    return host::services::movementCodes(host::services::Ledger::Stock, passMovements(pass, form));
}

std::string_view passSource(settle::Pass pass, uint8_t form) {
    std::string_view source;
    for (const settle::MovementRule& rule : settle::movementRules()) {
        if (rule.ledger != settle::Ledger::Stock || rule.pass != pass || !(rule.forms & form))
            continue;
        // Rules that repeat the same source are allowed; only a different one throws.
        if (!source.empty() && source != rule.source)
            throw std::logic_error("the rules of one pass name two sources: " +
                                   std::string(source) + ", " + std::string(rule.source));
        source = rule.source;
    }
    if (source.empty()) throw std::logic_error("no rule names the pass's source");
    return source;
}

}  // namespace settlement
