#pragma once
// A copy of a database kept in memory, to put the same starting state back
// before each run of a loop (SQLite's online backup, both ways).

#include <sqlite3.h>

#include "host/db/transaction.h"

namespace testing_support {

class DatabaseCopy {
  public:
    explicit DatabaseCopy(host::db::Transaction& tx) : tx_(tx) {
        sqlite3_open(":memory:", &copy_);
        transfer(tx_.handle(), copy_);
    }
    ~DatabaseCopy() { sqlite3_close(copy_); }
    DatabaseCopy(const DatabaseCopy&) = delete;
    DatabaseCopy& operator=(const DatabaseCopy&) = delete;

    // Puts the copied state back; false when it could not.
    bool restore() {
        if (tx_.inTransaction()) tx_.rollback();
        return transfer(copy_, tx_.handle());
    }

  private:
    static bool transfer(sqlite3* from, sqlite3* to) {
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        if (!b) return false;
        const int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        return rc == SQLITE_DONE;
    }
    host::db::Transaction& tx_;
    sqlite3* copy_ = nullptr;
};

}  // namespace testing_support
