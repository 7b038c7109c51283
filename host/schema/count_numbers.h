#pragma once
// Which count each stored count sheet belongs to (ic_t_check_master.count_no,
// the number of the count's first sheet), for the sheets stored without one:
// those of a database made before counts were numbered, and the demo data.
//
// The sheets are taken in the order they were entered (oper_date, else
// check_date; then the number), as the count window would have placed them
// when saving each: a sheet with a batch joins the count of its warehouse and
// batch that was open when it was entered, or begins a new one. A count is
// open while one of its sheets is not yet approved (or was approved after the
// sheet was entered, or is approved without a date), or while its last
// approval was on the sheet's count date. A sheet without a batch is a count
// of its own. Sheets without an entry date keep no number: they count with
// the other sheets of their warehouse and batch stored without one.

#include "host/db/sql_code.h"

namespace host::db {
class Transaction;
}

namespace schema {

// Numbers the counts of every count sheet without a count number, in the
// caller's unit of work. kSqlOk, or kSqlFailed (the transaction holds the
// error).
host::db::SqlCode numberCounts(host::db::Transaction& tx);

// Gives every count number the sheets name and no count record holds its
// record (ic_t_check_count): the warehouse and batch of its sheets and the
// day it began, the earliest count date (else entry date) of its sheets,
// without a backup. kSqlOk, or kSqlFailed (the transaction holds the error).
host::db::SqlCode recordCounts(host::db::Transaction& tx);

}  // namespace schema
