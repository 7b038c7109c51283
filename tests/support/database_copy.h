#pragma once
// A copy of a database kept aside, to put the same starting state back
// before each run of a loop: on SQLite an in-memory copy (the online backup,
// both ways); on a server a schema of the database's own holding a copy of
// every table and the value of every sequence.

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

#include "host/db/transaction.h"
#include "host/value/value.h"

namespace testing_support {

class DatabaseCopy {
  public:
    explicit DatabaseCopy(host::db::Transaction& tx) : tx_(tx) {
        if (tx_.handle()) {
            sqlite3_open(":memory:", &copy_);
            transfer(tx_.handle(), copy_);
        } else {
            copied_ = copyOnServer();
        }
    }
    ~DatabaseCopy() {
        if (copy_) sqlite3_close(copy_);
    }
    DatabaseCopy(const DatabaseCopy&) = delete;
    DatabaseCopy& operator=(const DatabaseCopy&) = delete;

    // Puts the copied state back; false when it could not.
    bool restore() {
        if (tx_.inTransaction()) tx_.rollback();
        if (copy_) return transfer(copy_, tx_.handle());
        return copied_ && restoreOnServer();
    }

  private:
    static constexpr const char* kSchema = "jxc_test_copy";

    static bool transfer(sqlite3* from, sqlite3* to) {
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        if (!b) return false;
        const int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        return rc == SQLITE_DONE;
    }

    // The first column of every row of `query`, as text.
    std::vector<std::string> names(const std::string& query) {
        std::vector<std::string> out;
        auto cursor = tx_.declare(query);
        if (cursor.open() != host::db::kSqlOk) return out;
        std::vector<host::Value> row;
        while (cursor.fetch(row) == host::db::kSqlOk) out.push_back(row[0].toString());
        cursor.close();
        return out;
    }

    // Runs `script` as one unit of work, committed.
    bool run(const std::string& script) {
        if (tx_.executeScript(script) != host::db::kSqlOk) {
            if (tx_.inTransaction()) tx_.rollback();
            return false;
        }
        return !tx_.inTransaction() || tx_.commit() == host::db::kSqlOk;
    }

    bool copyOnServer() {
        if (tx_.inTransaction()) tx_.rollback();
        tables_ = names(
            "SELECT table_name FROM information_schema.tables WHERE table_schema = "
            "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name");
        for (const std::string& seq :
             names("SELECT sequence_name FROM information_schema.sequences WHERE "
                   "sequence_schema = current_schema() ORDER BY sequence_name")) {
            std::vector<host::Value> row;
            if (tx_.selectInto("SELECT last_value, is_called FROM \"" + seq + "\"", {}, row) !=
                host::db::kSqlOk)
                return false;
            const std::string called = row[1].toString();
            const bool wasCalled = !(called == "0" || called == "f" || called == "false");
            sequences_.emplace_back(seq, "SELECT setval('\"" + seq + "\"', " + row[0].toString() +
                                             ", " + (wasCalled ? "true" : "false") + ");");
        }
        if (tx_.inTransaction()) tx_.rollback();
        std::string script = std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE; " +
                             "CREATE SCHEMA " + kSchema + ";";
        for (const std::string& t : tables_)
            script +=
                "CREATE TABLE " + std::string(kSchema) + ".\"" + t + "\" AS TABLE \"" + t + "\";";
        return run(script);
    }

    bool restoreOnServer() {
        std::string script;
        if (!tables_.empty()) {
            script = "TRUNCATE ";
            for (size_t i = 0; i < tables_.size(); ++i)
                script += (i ? ", \"" : "\"") + tables_[i] + "\"";
            script += ";";
        }
        for (const std::string& t : tables_)
            script += "INSERT INTO \"" + t + "\" OVERRIDING SYSTEM VALUE SELECT * FROM " +
                      std::string(kSchema) + ".\"" + t + "\";";
        for (const auto& seq : sequences_) script += seq.second;
        return run(script);
    }

    host::db::Transaction& tx_;
    sqlite3* copy_ = nullptr;
    bool copied_ = false;
    std::vector<std::string> tables_;
    std::vector<std::pair<std::string, std::string>> sequences_;  // name, its setval
};

}  // namespace testing_support
