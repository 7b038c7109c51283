#include "supplier/sup_passes.h"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "settle_core/movement_rules.h"
#include "supplier/sup_texts.h"

namespace supplier {

namespace {

using settle::Measure;
using settle::Pass;

// The result columns a rule may post to, by their names in ic_t_fifo.
struct ResultColumn {
    std::string_view name;
    Num SupRow::*member;
};
constexpr ResultColumn kColumns[] = {
    {"init_qty", &SupRow::init_qty},     {"init_amt", &SupRow::init_amt},
    {"in_qty", &SupRow::in_qty},         {"in_amt", &SupRow::in_amt},
    {"rtn_qty", &SupRow::rtn_qty},       {"rtn_amt", &SupRow::rtn_amt},
    {"out_qty", &SupRow::out_qty},       {"out_amt", &SupRow::out_amt},
    {"other1_qty", &SupRow::other1_qty}, {"other1_amt", &SupRow::other1_amt},
    {"other2_qty", &SupRow::other2_qty}, {"other2_amt", &SupRow::other2_amt},
    {"other3_qty", &SupRow::other3_qty}, {"other3_amt", &SupRow::other3_amt},
};

// The supplier ledger's rules of every source, their columns found once.
class SupplierRules {
  public:
    struct Compiled {
        const settle::MovementRule* rule;
        Num SupRow::*member[4];
    };

    SupplierRules() {
        for (const settle::MovementRule& rule : settle::movementRules()) {
            if (rule.ledger != settle::Ledger::Supplier) continue;
            Compiled c{&rule, {}};
            for (int i = 0; i < rule.count; ++i) c.member[i] = memberOf(rule.postings[i].column);
            bool placed = false;
            for (Source source : kSources)
                if (passOf(source) == rule.pass) {
                    bySource_[static_cast<size_t>(source)].push_back(c);
                    placed = true;
                }
            if (!placed) throw std::logic_error("no supplier source reads its pass");
        }
    }

    [[nodiscard]] const std::vector<Compiled>& of(Source source) const {
        return bySource_[static_cast<size_t>(source)];
    }

  private:
    static Num SupRow::*memberOf(std::string_view column) {
        for (const ResultColumn& c : kColumns)
            if (c.name == column) return c.member;
        throw std::logic_error("no supplier result column " + std::string(column));
    }

    std::array<std::vector<Compiled>, std::size(kSources)> bySource_;
};

const SupplierRules& supplierRules() {
    static const SupplierRules rules;
    return rules;
}

// The letter a rule matches: the movement's code when it is one letter, in
// capitals; none for a longer or a null code.
char letterOf(const Text& code) {
    return code ? host::services::movementLetter(*code) : 0;
}

// The direction a rule matches (a transfer's db_no): '+' or '-', none else.
char directionOf(const Text& code) {
    if (!code) return 0;
    if (*code == "+") return '+';
    return *code == "-" ? '-' : 0;
}

// Point-of-sale amount: quantity x sale price.
Num posAmount(const Movement& m) {
    return times(m.qty, m.price);
}

Num measured(Measure measure, const Movement& m) {
    switch (measure) {
        case Measure::Quantity:
            return m.qty;
        case Measure::Amount:
            return m.amount;
        case Measure::QuantityTimesPrice:
            return times(m.qty, m.price);
    }
    return m.qty;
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
    // Every pass makes the row of the movement's warehouse and item, whether
    // or not a rule posts to it. The receipt pass runs first, so it is the
    // one that creates the row and names the supplier in `memo`, whichever
    // order the flow's rows come in.
    SupRow& row = r[r.findOrAppend(m.key)];
    if (source == Source::Pi && !row.memo) row.memo = r.supNo();
    const char letter = letterOf(m.letter), direction = directionOf(m.letter);
    for (const SupplierRules::Compiled& c : supplierRules().of(source)) {
        if (!c.rule->takes(letter, direction)) continue;
        for (int i = 0; i < c.rule->count; ++i) {
            Num& column = row.*c.member[i];
            const Num value = measured(c.rule->postings[i].measure, m);
            column = c.rule->sign > 0 ? plus(column, value) : minus(column, value);
        }
        return;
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
