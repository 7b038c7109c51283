#pragma once
// The days of the tills' sale lines (pos_t_saleflow) and their day sums
// (pos_t_daysum). Triggers of the schema name every day whose lines were
// added, changed or deleted in pos_t_changed_day, whatever program wrote
// them (the tills write their lines directly, late lines of past days too).
// The till day-end sums those days again and only those, in a fixed number of
// statements whatever the days and lines: the days taken, their day sums
// written again from one INSERT ... SELECT ... GROUP BY of their lines, the
// days forgotten. SQLite deletes the days' sums and inserts them all; a
// server deletes only the sums whose key no line has any more, looking for
// them only in the days marked in pos_t_gone_key_day (a line deleted or moved
// out of the day, or the day's sums repaired to another code), and writes only
// the sums that differ from the stored ones (ON CONFLICT DO UPDATE). A day a
// till changes or marks while a day-end runs stays named for the next one.
//
// A line counts in its day by its kind: a return (sell_way "B") in the
// returns (its quantity and amount); a line charged nothing at a price of
// nothing (sale_price 0 and no amount) in the giveaways, valued at its regular
// price (source_price times quantity, rounded to four places); any other line
// in the sales. A line without a warehouse, an item or a time is in no day.

#include <string>

#include "host/db/sql_code.h"

namespace host::db {
class Transaction;
}

namespace schema {

// The day sums of the days named in pos_t_changed_day made again from their
// lines; the days are no longer named once the caller's unit of work commits.
// kSqlOk, or kSqlFailed with the database's failure on the transaction.
host::db::SqlCode sumChangedTillDays(host::db::Transaction& tx);

// Names every day that has till lines, so that the next day-end sums them
// all (a database upgraded from a version that rebuilt every day at every
// day-end). kSqlOk or kSqlFailed.
host::db::SqlCode nameEveryTillDay(host::db::Transaction& tx);

// Marks day `day` ("yyyymmdd") as one whose stored sums may hold a key no
// till line of the day has (the item-code repair moved sums of it to another
// code): the next day-end that sums the day again deletes such sums. The mark
// alone has no day-end sum the day. kSqlOk or kSqlFailed.
host::db::SqlCode markTillDayKeysGone(host::db::Transaction& tx, const std::string& day);

// Marks every day that has sums so (a database upgraded from a version that
// kept no marks). kSqlOk or kSqlFailed.
host::db::SqlCode markEveryStoredTillDayKeysGone(host::db::Transaction& tx);

}  // namespace schema
