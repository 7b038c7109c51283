/*
 * Reads suppliers and customers from bi_t_supcust_info through the transaction held in tx_. The
 * single-value lookups share textRead, which keeps a failed read as its status and turns a missing
 * row into nullopt. search lists partners of one flag whose code or name contains the typed text,
 * with each bound as a parameter.
 */
#include "host/services/partners.h"

#include "host/db/transaction.h"
#include "host/services/choice_rows.h"
#include "host/services/text_helpers.h"
#include "host/value/like_pattern.h"

namespace host::services {
namespace {

// A failed read stays a failure and no row gives nullopt. A found value goes through str2str.
Result<std::optional<std::string>> textRead(const Result<std::optional<Value>>& v) {
    if (!v) return v.status();
    if (!*v) return std::optional<std::string>();
    return std::optional<std::string>(str2str(**v));
}

}  // namespace

Result<std::optional<std::string>> Partners::name(std::string_view code) {
    return textRead(tx_.selectValue("SELECT sup_name FROM bi_t_supcust_info WHERE supcust_no = :s",
                                    {{"s", Value(code)}}));
}

// Same as name, but a customer's code answers nullopt because only flag 'S' matches.
Result<std::optional<std::string>> Partners::supplierName(std::string_view code) {
    return textRead(tx_.selectValue(
        "SELECT sup_name FROM bi_t_supcust_info WHERE supcust_no = :s AND supcust_flag = 'S'",
        {{"s", Value(code)}}));
}

// Returns the code column from the found row, not the argument.
Result<std::optional<std::string>> Partners::storedCode(std::string_view code) {
    return textRead(tx_.selectValue(
        "SELECT supcust_no FROM bi_t_supcust_info WHERE supcust_no = :s", {{"s", Value(code)}}));
}

Result<std::vector<PartnerRow>> Partners::search(std::string_view flag, std::string_view text,
                                                 int limit) {
    // One :p serves both code and name, and both sides are uppercased so letters match in either
    // case. The flag and the limit are bound values.
    const Result<ChoiceRows> read = readChoiceRows(
        tx_,
        {"SELECT supcust_no, sup_name, sup_man, sup_tel FROM bi_t_supcust_info "
         "WHERE supcust_flag = :flag AND (upper(supcust_no) LIKE upper(:p) ESCAPE '\\' OR "
         "upper(COALESCE(sup_name, '')) LIKE upper(:p) ESCAPE '\\') ORDER BY supcust_no LIMIT :n",
         {{"flag", Value(std::string(flag))},
          {"p", Value(likeContaining(text))},
          {"n", Value(static_cast<int64_t>(limit))}}});
    if (!read) return read.status();
    std::vector<PartnerRow> rows;
    rows.reserve(read->rows.size());
    // Null columns become "".
    auto str = [](const Value& v) { return v.isNull() ? std::string() : v.toString(); };
    for (const std::vector<Value>& f : read->rows)
        rows.push_back({str(f[0]), str(f[1]), str(f[2]), str(f[3])});
    return rows;
}

}  // namespace host::services
