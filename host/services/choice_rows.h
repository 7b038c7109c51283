#pragma once
// The rows a choice dialog offers, read from a statement and its bound
// values. A chooser's statement never holds a value typed or read: what it
// compares with is a `:name` parameter of `params`, so a code with an
// apostrophe, a "%" or a "_" is found as it stands. A read that fails is the
// database's failure, never an empty list.

#include <string>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/status.h"
#include "host/value/value.h"

namespace host::services {

// A chooser's statement (a SELECT) and the values of its parameters.
struct ChoiceQuery {
    std::string sql;
    db::Params params;
};

// What the statement answered: its column names and its rows, in order.
struct ChoiceRows {
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
};

// The rows of `query`; the database's failure when it does not prepare, a
// parameter has no value, or a step fails.
Result<ChoiceRows> readChoiceRows(db::Transaction& tx, const ChoiceQuery& query);

}  // namespace host::services
