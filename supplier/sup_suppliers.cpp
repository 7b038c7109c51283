/*
 * Reads bi_t_supcust_info for suppliers flagged 'S'. findSupplier loads one supplier by number.
 * matchingSuppliers and supplierChoiceQuery share the condition built by searchCondition, with the
 * five prefixes bound as :p0 to :p4 by searchParams. Read errors come back through readFailure as
 * the database's failure with the busy text; a missing supplier or an empty match is a plain empty
 * result.
 */
#include "supplier/sup_suppliers.h"

#include "host/db/busy.h"
#include "host/db/sql_code.h"
#include "host/value/ascii.h"
#include "host/value/like_pattern.h"
#include "supplier/sup_texts.h"

namespace supplier {

namespace {

host::Status readFailure(const host::db::Transaction& tx) {
    return host::db::databaseFailure(tx, texts::kDatabaseBusy);
}

// The search's conditions, each prefix written by `place(i)`.
template <class Place>
std::string searchCondition(Place place) {
    // Every LIKE declares backslash as its escape character, which the patterns rely on.
    const std::string escape = " ESCAPE '\\'";
    // Number and name must match their prefixes; address, contact and telephone also pass when
    // null, so five empty prefixes (each just "%") match every supplier flagged 'S'.
    return " FROM bi_t_supcust_info WHERE supcust_flag = 'S' AND supcust_no LIKE " + place(0) +
           escape + " AND sup_name LIKE " + place(1) + escape + " AND (sup_addr LIKE " + place(2) +
           escape + " OR sup_addr IS NULL) AND (sup_man LIKE " + place(3) + escape +
           " OR sup_man IS NULL) AND (sup_tel LIKE " + place(4) + escape + " OR sup_tel IS NULL)";
}

// Appends "%" to the escaped text so it matches as a prefix.
std::string pattern(const SupplierSearch& search, int i) {
    // The search makes each typed text a prefix pattern: a "%" or "_" typed
    // matches as a wildcard, a backslash only itself (ESCAPE '\').
    return host::likeTyped(search.prefixes[static_cast<size_t>(i)]) + "%";
}

// The search's prefixes as the values of :p0 .. :p4.
host::db::Params searchParams(const SupplierSearch& search) {
    host::db::Params params;
    // Index i binds prefix i under the name p0 to p4, matching place(i) in the condition.
    for (int i = 0; i < 5; ++i)
        params.emplace_back("p" + std::to_string(i), host::Value(pattern(search, i)));
    return params;
}

}  // namespace

host::Result<std::optional<SupplierInfo>> findSupplier(host::db::Transaction& tx,
                                                       const std::string& supNo) {
    std::vector<host::Value> row;
    const host::db::SqlCode rc = tx.selectInto(
        "SELECT supcust_no, sup_name, sup_man, sup_addr, sup_tel, other3 FROM bi_t_supcust_info "
        "WHERE supcust_no = :no AND supcust_flag = 'S'",
        {{"no", host::Value(supNo)}}, row);
    // An unknown number, or one that is not a supplier, yields an empty optional, not a failure.
    if (rc == host::db::kSqlNotFound) return std::optional<SupplierInfo>();
    if (rc != host::db::kSqlOk) return readFailure(tx);
    SupplierInfo info;
    info.supNo = row[0].toString();
    info.name = row[1].toString();
    info.man = row[2].toString();
    info.addr = row[3].toString();
    info.tel = row[4].toString();
    // other3 is trimmed of blanks before it is parsed, and a text that is no day leaves
    // lastSettled empty.
    info.lastSettled = host::Date::parse(host::trimBlanks(row[5].toString()));
    return std::optional<SupplierInfo>(std::move(info));
}

// A supplier last settled on a month's last day proposes the first of the next month. One never
// settled gets day 1 of today's month, moved back one month.
host::Date proposedStart(const std::optional<host::Date>& lastSettled, host::Date today) {
    return lastSettled ? lastSettled->addDays(1)
                       : host::Date{today.year, today.month, 1}.addMonths(-1);
}

host::Result<std::vector<std::string>> matchingSuppliers(host::db::Transaction& tx,
                                                         const SupplierSearch& search, int limit) {
    host::db::Params params = searchParams(search);
    // The limit is bound after the five prefixes, as :limit.
    params.emplace_back("limit", host::Value(static_cast<int64_t>(limit)));
    auto cursor = tx.declare("SELECT supcust_no" +
                             searchCondition([](int i) { return ":p" + std::to_string(i); }) +
                             " LIMIT :limit");
    if (cursor.open(params) != host::db::kSqlOk) return readFailure(tx);
    std::vector<std::string> found;
    std::vector<host::Value> row;
    host::db::SqlCode rc;
    while ((rc = cursor.fetch(row)) == host::db::kSqlOk) found.push_back(row[0].toString());
    // Only not-found ends the fetch loop normally; any other code is reported as a failure.
    if (rc != host::db::kSqlNotFound) return readFailure(tx);
    cursor.close();
    return found;
}

host::services::ChoiceQuery supplierChoiceQuery(const SupplierSearch& search) {
    // Uses the same condition and bound prefixes as matchingSuppliers, with no limit, and leaves
    // running the query to the choice dialog.
    return {"SELECT supcust_no, sup_name, sup_addr, zip, sup_tel, sup_fax" +
                searchCondition([](int i) { return ":p" + std::to_string(i); }),
            searchParams(search)};
}

}  // namespace supplier
