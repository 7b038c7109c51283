#pragma once
// The query planner's statistics kept current by the program. SQLite plans
// from the statistics ANALYZE stored (sqlite_stat1), which nothing refreshes
// by itself: a database that grew from one month to ten years would keep the
// plans of its first month. So the desktop program's connection runs PRAGMA
// optimize as it closes, as SQLite's documentation advises: it analyses the
// tables this connection has queried whose statistics are missing or whose
// size changed many times over since, each within an analysis limit (a
// sample of each index, not a scan of it), and is nearly free otherwise. A
// server's statistics are kept by its autovacuum; nothing is run there.

namespace host::db {

class Transaction;

// Refreshes the statistics on SQLite in a unit of work of its own, outside
// any unit (inside one it does nothing: the unit's opener calls it after its
// commit). Another workstation holding the database, or any failure, leaves
// it for the next time; the transaction's status is as it was before.
void keepPlannerStatistics(Transaction& tx);

}  // namespace host::db
