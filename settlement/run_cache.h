#pragma once
// The page cache a settlement step runs with: the valuation's price lookups
// and the save's writes touch pages spread over tables and indexes of
// hundreds of megabytes, and SQLite's 2 MB default cache had them read again
// and again (and, in the save, written out mid-transaction and read back).
// The larger size holds for the step only; the pages are taken as they are
// read, not up front.

#include "host/db/transaction.h"

namespace settlement {

class RunCache {
  public:
    static constexpr int kKib = 256 * 1024;
    explicit RunCache(host::db::Transaction& tx) : tx_(tx), before_(tx.cacheSize()) {
        tx_.setCacheSize(-kKib);
    }
    ~RunCache() { tx_.setCacheSize(before_); }
    RunCache(const RunCache&) = delete;
    RunCache& operator=(const RunCache&) = delete;

  private:
    host::db::Transaction& tx_;
    int before_;
};

}  // namespace settlement
