/*
 * Loads the run's SQL from named data view definitions and reads the movements through them. The
 * flow scan is read along the range's read plan, and each document source is read by one
 * statement. statementOf fetches a definition's SQL, and forEachRow binds the period, the supplier
 * and the movement codes. Each row fills one reused Movement or FlowRow, with warehouse, item and
 * supplier texts interned through ColumnCode, and is then handed to the sink. passOf maps sources
 * to ledger passes, and readsFlow decides which sources share the flow statement.
 */
#include "supplier/sup_sources.h"

#include "host/db/sql_code.h"
#include "supplier/sup_each_row.h"
#include "supplier/sup_texts.h"

namespace supplier {

namespace {

// The definition of each source's statement.
constexpr const char* kFlowAll = "st_d_sup_src_flow";
// The _sup names are the one-supplier variants; sourceDefinition and sourceStatements choose
// between each pair by oneSupplier.
constexpr const char* kFlowOne = "st_d_sup_src_flow_sup";
constexpr const char* kIn = "st_d_sup_src_in";
constexpr const char* kSm = "st_d_sup_src_sm";
constexpr const char* kRtn = "st_d_sup_src_rtn";
constexpr const char* kOpeningAll = "st_d_sup_src_opening";
constexpr const char* kOpeningOne = "st_d_sup_src_opening_sup";
constexpr const char* kItems = "st_d_sup_src_items";
constexpr const char* kShareReceipts = "st_d_sup_src_share_receipts";
constexpr const char* kShareGifts = "st_d_sup_src_share_gifts";
constexpr const char* kShareWholesale = "st_d_sup_src_share_wholesale";
constexpr const char* kShareReturns = "st_d_sup_src_share_returns";
constexpr const char* kSharePos = "st_d_sup_src_share_pos";
constexpr const char* kPrevious = "st_d_sup_src_previous";
constexpr const char* kAdjust = "st_d_sup_src_adjust";
constexpr const char* kSuppliers = "st_d_sup_src_suppliers";

// An unset lookup, a missing definition and a definition with empty SQL all fail alike, with
// kSourceUnread followed by the name; `into` is left untouched on failure.
host::Status statementOf(const DefinitionLookup& definitions, const char* name, std::string& into) {
    auto def = definitions ? definitions(name) : nullptr;
    if (!def || def->sql.empty())
        return host::Status::failure(std::string(texts::kSourceUnread) + name);
    into = def->sql;
    return {};
}

// A null column resets the text, so a reused row never keeps the previous row's value; otherwise
// the held string is reassigned, and it is emplaced only when empty.
void assignText(Text& into, const host::db::Statement& st, int col) {
    if (st.columnIsNull(col)) {
        into.reset();
        return;
    }
    if (!into) into.emplace();
    into->assign(st.columnText(col));
}

// Runs `sql` over the period's range (and the supplier, when one is given),
// taking the movements `moves` (and, as the supplier's own, `lots`), and
// hands every row to `row`; the database's failure when the statement cannot
// run or a step fails.
// With a `plan`, `sql` is the statement the plan made, run as many times as
// it says, each run bound to its span.
template <typename RowFn>
host::Status forEachRow(host::db::Transaction& tx, const std::string& sql,
                        const settle::Period& period, const std::string* supNo, std::string moves,
                        std::string lots, const settle::RangeReadPlan* plan, RowFn&& row) {
    // The document sources take a null supplier for every supplier; the
    // flow scan of every supplier has no supplier argument at all.
    host::db::Params params{{"ad_from", host::Value(period.range().from())},
                            {"ad_to", host::Value(period.range().to())},
                            {"as_supno", supNo ? host::Value(*supNo) : host::Value()},
                            {"as_moves", host::Value(std::move(moves))},
                            {"as_lots", host::Value(std::move(lots))}};
    // Without a plan the statement runs once, with no span bound.
    if (!plan) return eachRow(tx, sql, params, row);
    for (size_t run = 0; run < plan->runs(); ++run) {
        // Each run binds its span on top of the shared params; the first failing run ends the
        // read, and the rows of earlier runs have already reached `row`.
        host::Status read =
            eachRow(tx, sql, params, row, [&](host::db::Statement& st) { plan->bindRun(st, run); });
        if (!read) return read;
    }
    // An empty range runs nothing; its statement is still prepared, so that
    // a definition that does not prepare fails every run alike.
    if (plan->runs() == 0 && !tx.prepare(sql).valid())
        return host::db::databaseFailure(tx, texts::kDatabaseBusy);
    return {};
}

}  // namespace

// Every enumerator has a case; None is returned only for a value outside the enum.
settle::Pass passOf(Source source) {
    switch (source) {
        case Source::Pi:
            return settle::Pass::Receipts;
        case Source::In:
            return settle::Pass::OtherReceipts;
        case Source::Pos:
            return settle::Pass::PointOfSale;
        case Source::Sm:
            return settle::Pass::Wholesale;
        case Source::Sale:
            return settle::Pass::OtherIssues;
        case Source::Rtn:
            return settle::Pass::CustomerReturns;
        case Source::Check:
            return settle::Pass::Checks;
        case Source::Deploy:
            return settle::Pass::Transfers;
    }
    return settle::Pass::None;
}

// Pi, Pos, Sale, Check and Deploy come from the flow scan; In, Sm and Rtn come from their own
// documents.
bool readsFlow(Source source) {
    return source != Source::In && source != Source::Sm && source != Source::Rtn;
}

std::string sourceMoves(Source source, bool lotsOnly) {
    return host::services::movementCodes(host::services::Ledger::Supplier, {{passOf(source)}},
                                         lotsOnly);
}

// Joins the passes of the five flow sources into one code list, so the single flow statement
// selects every movement any of them counts.
std::string flowMoves(bool lotsOnly) {
    std::vector<host::services::PassMovements> passes;
    for (Source source : kSources)
        if (readsFlow(source)) passes.push_back({passOf(source)});
    return host::services::movementCodes(host::services::Ledger::Supplier, passes, lotsOnly);
}

// The three document sources each have a definition; every flow source shares the flow scan's
// definition.
const char* sourceDefinition(Source source, bool oneSupplier) {
    switch (source) {
        case Source::In:
            return kIn;
        case Source::Sm:
            return kSm;
        case Source::Rtn:
            return kRtn;
        default:
            return oneSupplier ? kFlowOne : kFlowAll;
    }
}

// All flow sources answer the same flow statement.
const std::string& SourceStatements::of(Source source) const {
    switch (source) {
        case Source::In:
            return in;
        case Source::Sm:
            return sm;
        case Source::Rtn:
            return rtn;
        default:
            return flow;
    }
}

host::Result<SourceStatements> sourceStatements(const DefinitionLookup& definitions,
                                                bool oneSupplier) {
    SourceStatements sql;
    // Pi stands for the whole flow scan here; each entry pairs a definition name with the field it
    // fills.
    const std::pair<const char*, std::string*> statements[] = {
        {sourceDefinition(Source::Pi, oneSupplier), &sql.flow},
        {sourceDefinition(Source::In, oneSupplier), &sql.in},
        {sourceDefinition(Source::Sm, oneSupplier), &sql.sm},
        {sourceDefinition(Source::Rtn, oneSupplier), &sql.rtn},
        {oneSupplier ? kOpeningOne : kOpeningAll, &sql.opening},
        {kItems, &sql.items},
        {kShareReceipts, &sql.shareReceipts},
        {kShareGifts, &sql.shareGifts},
        {kShareWholesale, &sql.shareWholesale},
        {kShareReturns, &sql.shareReturns},
        {kSharePos, &sql.sharePos},
        {kPrevious, &sql.previous},
        {kAdjust, &sql.adjust},
        {kSuppliers, &sql.suppliers},
    };
    // The first missing definition aborts with its name, so a returned set has every statement
    // nonempty.
    for (auto [name, into] : statements)
        if (host::Status s = statementOf(definitions, name, *into); !s) return s;
    return sql;
}

const host::services::StockMovement* movementOfCode(std::string_view trans) {
    return host::services::movementOfLetter(host::services::movementLetter(trans));
}

// The direction is db_no's single character, or 0 when db_no is null or not exactly one character.
// The first flow source whose pass matches wins; a row whose pass is Transfers, for example, gives
// Deploy.
bool flowSource(const FlowRow& row, Source& source) {
    if (!row.movement) return false;
    const char direction = row.db_no && row.db_no->size() == 1 ? (*row.db_no)[0] : 0;
    const settle::Pass pass = row.movement->pass(host::services::Ledger::Supplier, direction);
    for (Source s : kSources)
        if (readsFlow(s) && passOf(s) == pass) {
            source = s;
            return true;
        }
    return false;
}

host::Status readFlow(host::db::Transaction& tx, const SourceStatements& sql,
                      const settle::Period& period, const std::string* supNo,
                      const SourceCodes& codes, const FlowSink& sink) {
    // The period's rows as the range's read plan says: over each span of
    // rows in turn, or through the index of days.
    const host::Result<settle::RangeReadPlan> plan =
        settle::RangeReadPlan::make(tx, period.range());
    // A plan that cannot be made is reported as the database's failure with the busy text.
    if (!plan) return host::db::databaseFailure(plan.status(), texts::kDatabaseBusy);
    // One FlowRow is reused for every row, so a sink must copy what it keeps; oper_date points
    // into the current statement row.
    FlowRow r;
    ColumnCode branch(codes.codes.branches), item(codes.codes.items),
        flowSup(codes.codes.suppliers);
    // The flow scan binds the codes of all flow sources as as_moves and the lot codes among them
    // as as_lots.
    return forEachRow(tx, plan->statement(sql.flow), period, supNo, flowMoves(), flowMoves(true),
                      &*plan, [&](const host::db::Statement& st) {
                          r.movement = movementOfCode(st.columnText(0));
                          assignText(r.db_no, st, 1);
                          // A null flow supplier becomes kNoCode rather than an interned empty
                          // text.
                          r.flowSup = st.columnIsNull(2) ? kNoCode : flowSup(st.columnText(2));
                          const Code itemCode = item(st.columnText(4));
                          r.m.key = makeKey(branch(st.columnText(3)), itemCode);
                          r.mainSup = codes.mainOf(itemCode);
                          assignText(r.m.voucher_no, st, 5);
                          r.m.oper_date = st.columnText(6);
                          r.m.qty = numberColumn(st, 7);
                          // The pass is taken with direction 0 here, and it decides only the price
                          // column and the letter.
                          const settle::Pass pass =
                              r.movement ? r.movement->pass(host::services::Ledger::Supplier, 0)
                                         : settle::Pass::None;
                          // Till sales are valued at their sale price, the rest at the
                          // purchase price.
                          r.m.price = numberColumn(st, pass == settle::Pass::PointOfSale ? 9 : 8);
                          r.sheet_amount = numberColumn(st, 10);
                          // The amount starts as the sheet amount; sheet_amount keeps the value as
                          // read.
                          r.m.amount = r.sheet_amount;
                          // A transfer posts by its direction.
                          if (pass == settle::Pass::Transfers)
                              r.m.letter = r.db_no;
                          else
                              assignText(r.m.letter, st, 0);
                          // A supplier's lot belongs to the supplier the flow names, any
                          // other movement to the item's main supplier.
                          r.m.sup = r.movement && r.movement->supplierLot ? r.flowSup : r.mainSup;
                          sink(r);
                      });
}

Num numberColumn(const host::db::Statement& st, int col) {
    return st.columnNumber(col, 4);
}

host::Status readSource(host::db::Transaction& tx, const SourceStatements& sql, Source source,
                        const settle::Period& period, const std::string* supNo,
                        const SourceCodes& codes, const MovementSink& sink) {
    Movement m;
    ColumnCode branch(codes.codes.branches), item(codes.codes.items);
    // A document source binds only its own pass's codes, with an empty lots list and no plan, so
    // it runs once.
    return forEachRow(tx, sql.of(source), period, supNo, sourceMoves(source), std::string(),
                      nullptr, [&](const host::db::Statement& st) {
                          const Code itemCode = item(st.columnText(1));
                          m.key = makeKey(branch(st.columnText(0)), itemCode);
                          // Every document row belongs to the item's main supplier, or kNoCode for
                          // an item outside mainSupplier.
                          m.sup = codes.mainOf(itemCode);
                          assignText(m.letter, st, 2);
                          assignText(m.voucher_no, st, 3);
                          m.oper_date = st.columnText(4);
                          m.qty = numberColumn(st, 5);
                          m.price = numberColumn(st, 6);
                          m.amount = numberColumn(st, 7);
                          sink(m);
                      });
}

}  // namespace supplier
