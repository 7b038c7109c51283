#pragma once
// The page cache a settlement step runs with: the valuation's price lookups
// and the save's writes touch pages spread over tables and indexes of
// hundreds of megabytes, and SQLite's 2 MB default cache had them read again
// and again (and, in the save, written out mid-transaction and read back).
// The larger size holds for the step only; the pages are taken as they are
// read, not up front. (A server keeps its own cache: nothing to set there.)
//
// A daily run writes day after day and never comes back to the pages of a
// day it has written: a quarter of the size serves it as fast, and a month's
// run then keeps some 190 MB of its own memory instead of 380 MB (the pages
// that do not fit go to the write-ahead log before the commit, as they would
// at the commit).

#include "host/db/transaction.h"

namespace settlement {

class RunCache {
  public:
    static constexpr int kKib = 256 * 1024;
    static constexpr int kDailyKib = 64 * 1024;
    explicit RunCache(host::db::Transaction& tx, int kib = kKib) : tx_(tx), before_(tx.cacheKib()) {
        tx_.setCacheKib(kib);
    }
    ~RunCache() { tx_.setCacheKib(before_); }
    RunCache(const RunCache&) = delete;
    RunCache& operator=(const RunCache&) = delete;

  private:
    host::db::Transaction& tx_;
    int before_;
};

}  // namespace settlement
