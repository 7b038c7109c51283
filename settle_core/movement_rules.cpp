#include "settle_core/movement_rules.h"

namespace settle {

namespace {

constexpr Measure Q = Measure::Quantity;
constexpr Measure A = Measure::Amount;
constexpr Measure QP = Measure::QuantityTimesPrice;
constexpr uint8_t kExceptEdition = kDaily | kPeriod;

// clang-format off
constexpr MovementRule kRules[] = {
    // Stock ledger. Receipts: "A" into the purchase and incoming columns; "F"
    // netted out of them; the rest ("E", "O" with "+") into the incoming
    // columns only. The period form of the "vrlq" edition reads its own
    // view, which brings the transfers in "G" as well, counted as purchases.
    {Ledger::Stock, Pass::Receipts, "st_d_jxc_settle_pi", "A", 0, +1, kExceptEdition,
     {{"pi_qty", Q}, {"pi_amt", A}, {"in_qty", Q}, {"in_amt", A}}, 4},
    {Ledger::Stock, Pass::Receipts, "st_d_jxc_settle_pi", "F", 0, -1, kExceptEdition,
     {{"pi_qty", Q}, {"pi_amt", A}, {"in_qty", Q}, {"in_amt", A}}, 4},
    {Ledger::Stock, Pass::Receipts, "st_d_jxc_settle_pi", "", 0, +1, kExceptEdition,
     {{"in_qty", Q}, {"in_amt", A}}, 2},
    {Ledger::Stock, Pass::Receipts, "st_d_jxc_settle_pi_cust", "AG", 0, +1, kPeriodEdition,
     {{"pi_qty", Q}, {"pi_amt", A}, {"in_qty", Q}, {"in_amt", A}}, 4},
    {Ledger::Stock, Pass::Receipts, "st_d_jxc_settle_pi_cust", "F", 0, -1, kPeriodEdition,
     {{"pi_qty", Q}, {"pi_amt", A}, {"in_qty", Q}, {"in_amt", A}}, 4},
    {Ledger::Stock, Pass::Receipts, "st_d_jxc_settle_pi_cust", "", 0, +1, kPeriodEdition,
     {{"in_qty", Q}, {"in_amt", A}}, 2},
    // Point-of-sale day sums: till sales and outgoing.
    {Ledger::Stock, Pass::PointOfSale, "st_d_jxc_settle_pos_daysum", "", 0, +1, kEveryForm,
     {{"ls_qty", Q}, {"ls_amt", A}, {"out_qty", Q}, {"out_amt", A}}, 4},
    // Issues: "I" into the wholesale and outgoing columns, "D" netted out of
    // them, the rest ("K", "J", "O" with "-") into the outgoing columns only.
    {Ledger::Stock, Pass::Issues, "st_d_jxc_settle_sm", "I", 0, +1, kEveryForm,
     {{"pf_qty", Q}, {"pf_amt", A}, {"out_qty", Q}, {"out_amt", A}}, 4},
    {Ledger::Stock, Pass::Issues, "st_d_jxc_settle_sm", "D", 0, -1, kEveryForm,
     {{"pf_qty", Q}, {"pf_amt", A}, {"out_qty", Q}, {"out_amt", A}}, 4},
    {Ledger::Stock, Pass::Issues, "st_d_jxc_settle_sm", "", 0, +1, kEveryForm,
     {{"out_qty", Q}, {"out_amt", A}}, 2},
    // Transfers: the net transferred out. A "+" movement is subtracted (the
    // "vrlq" edition's period form counts it as a receipt instead), any
    // other direction added.
    {Ledger::Stock, Pass::Transfers, "st_d_jxc_settle_deploy", "", '+', -1, kExceptEdition,
     {{"deploy_qty", Q}, {"deploy_amt", A}}, 2},
    {Ledger::Stock, Pass::Transfers, "st_d_jxc_settle_deploy", "", '+', 0, kPeriodEdition, {}, 0},
    {Ledger::Stock, Pass::Transfers, "st_d_jxc_settle_deploy", "", 0, +1, kEveryForm,
     {{"deploy_qty", Q}, {"deploy_amt", A}}, 2},
    // Stock checks: every movement with its own sign.
    {Ledger::Stock, Pass::Checks, "st_d_jxc_settle_check", "", 0, +1, kEveryForm,
     {{"check_qty", Q}, {"check_amt", A}}, 2},

    // Supplier ledger (one form). Receipts of the stock flow: "A" into the
    // incoming columns, "F" netted out of the return columns; any other
    // letter posts nothing (the pass still makes the row).
    {Ledger::Supplier, Pass::Receipts, "st_d_sup_src_flow", "A", 0, +1, kEveryForm,
     {{"in_qty", Q}, {"in_amt", A}}, 2},
    {Ledger::Supplier, Pass::Receipts, "st_d_sup_src_flow", "F", 0, -1, kEveryForm,
     {{"rtn_qty", Q}, {"rtn_amt", A}}, 2},
    // Gift and other receipts: their quantity only.
    {Ledger::Supplier, Pass::OtherReceipts, "st_d_sup_src_in", "", 0, +1, kEveryForm,
     {{"other1_qty", Q}}, 1},
    // Sales: till sales valued at their sale price, wholesale at its amount,
    // customer returns netted out at their price.
    {Ledger::Supplier, Pass::PointOfSale, "st_d_sup_src_flow", "", 0, +1, kEveryForm,
     {{"out_qty", Q}, {"out_amt", QP}}, 2},
    {Ledger::Supplier, Pass::Wholesale, "st_d_sup_src_sm", "", 0, +1, kEveryForm,
     {{"out_qty", Q}, {"out_amt", A}}, 2},
    {Ledger::Supplier, Pass::CustomerReturns, "st_d_sup_src_rtn", "", 0, -1, kEveryForm,
     {{"out_qty", Q}, {"out_amt", QP}}, 2},
    // Other issues: their quantity, kept in other1_amt.
    {Ledger::Supplier, Pass::OtherIssues, "st_d_sup_src_flow", "", 0, +1, kEveryForm,
     {{"other1_amt", Q}}, 1},
    // Stock checks: the difference with its own sign.
    {Ledger::Supplier, Pass::Checks, "st_d_sup_src_flow", "", 0, +1, kEveryForm,
     {{"other2_qty", Q}}, 1},
    // Transfers: the quantity transferred out, kept in other2_amt; a "+"
    // movement (transferred in) subtracted.
    {Ledger::Supplier, Pass::Transfers, "st_d_sup_src_flow", "", '+', -1, kEveryForm,
     {{"other2_amt", Q}}, 1},
    {Ledger::Supplier, Pass::Transfers, "st_d_sup_src_flow", "", 0, +1, kEveryForm,
     {{"other2_amt", Q}}, 1},
};
// clang-format on

}  // namespace

std::span<const MovementRule> movementRules() {
    return kRules;
}

}  // namespace settle
