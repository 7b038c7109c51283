#pragma once
// Operator services the login needs: whether a database has an operator yet,
// the first operator of a new database, the warehouse list (a warehouse's
// name is host/services/warehouses.h's). The login check
// itself is Host::login.

#include <string>
#include <utility>
#include <vector>

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace host::services {

struct FirstOperator {
    std::string code;      // oper_id, up to 4 characters
    std::string name;      // oper_name
    std::string password;  // stored only as its salted hash
};

// True when sa_t_operator_i holds at least one operator; a table that
// cannot be read is the failure, never taken for a database without one
// (which would offer to make a first operator).
host::Result<bool> hasOperators(host::db::Transaction& tx);

// Creates the first operator of a database in one transaction: the operator
// with the hash of the password, the head office "000001" (总店) when there
// is no warehouse yet, and the right to open each of `windowClasses`. The
// failure's message is the reason for the operator (nothing is written then).
host::Status createFirstOperator(host::db::Transaction& tx, const FirstOperator& op,
                                 const std::vector<std::string>& windowClasses);

// The operator's own warehouse; "" when there is no such operator.
std::string operatorBranch(host::db::Transaction& tx, const std::string& code);

}  // namespace host::services
