#pragma once
// The settlement's name of host/db's database failure (host/db/busy.h), for
// the settlement engine's read path until it calls host/db's helper itself.

#include <string_view>

#include "host/db/busy.h"
#include "host/db/transaction.h"
#include "host/value/status.h"

namespace settle {

inline host::Status databaseFailure(const host::db::Transaction& tx, std::string_view busyText) {
    return host::db::databaseFailure(tx, busyText);
}

}  // namespace settle
