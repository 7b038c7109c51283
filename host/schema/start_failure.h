#pragma once
// Why a start could not make the schema or bring it up to this program's
// version, in the operator's words. A start writes the schema only when it
// is missing or older (schema::isCurrent); that write is a unit of work like
// any other, so it waits for another workstation's unit up to the busy
// timeout, and on a server it needs the role that owns the database.

#include "host/value/status.h"

namespace host::db {
class Transaction;
}

namespace schema {

// The failure schema::create() left on `tx` as the start says it, the
// database's code kept: another workstation inside a unit past the busy
// timeout as busy (nothing written, start again later), a role that may
// not make or change tables as which role is logged in and which role owns
// the database and must start once (`stored`: the version the database
// holds, 0 for none), anything else as "无法建立数据库结构：" and create()'s
// account.
host::Status startFailure(host::db::Transaction& tx, int stored);

}  // namespace schema
