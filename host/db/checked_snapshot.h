#pragma once
// One moment of the database for a run whose answer is stored: a settlement
// reading its sources, a purchase proposal the orders are written from.
//
// It reads as a ReadSnapshot does, with every page checked for damage as it
// is read, as a unit of work's pages are: a damaged page fails the read
// ("数据库文件已损坏", the database's code kept), so the run stops and stores
// nothing instead of saving figures built on the damage. A screen that only
// shows rows reads through a plain ReadSnapshot: without the check a long scan
// reads its pages faster, and nothing is built on what it shows.
//
// Inside an open unit it joins it (the unit's pages are checked already);
// inside a plain snapshot it checks the pages read from then on, and the
// check ends with the snapshot that began the read transaction.

#include "host/db/transaction.h"

namespace host::db {

class CheckedSnapshot {
  public:
    explicit CheckedSnapshot(Transaction& tx);
    CheckedSnapshot(const CheckedSnapshot&) = delete;
    CheckedSnapshot& operator=(const CheckedSnapshot&) = delete;

    // False when the snapshot could not be taken (the status says why).
    [[nodiscard]] bool started() const { return snapshot_.started(); }
    [[nodiscard]] bool owns() const { return snapshot_.owns(); }

  private:
    ReadSnapshot snapshot_;
};

}  // namespace host::db
