#pragma once
// A copy of a database kept aside, to put the same starting state back
// before each run of a loop: on SQLite a copy in memory (SQLite's online
// backup, both ways); on a server every table of the database's schema
// copied into a schema of its own, and put back with the sequences' values.

#include <sqlite3.h>

#include <atomic>
#include <string>
#include <vector>

#include "host/db/transaction.h"

namespace testing_support {

class DatabaseCopy {
  public:
    explicit DatabaseCopy(host::db::Transaction& tx) : tx_(tx) {
        if (tx_.handle()) {
            sqlite3_open(":memory:", &copy_);
            transfer(tx_.handle(), copy_);
        } else {
            copyOnServer();
        }
    }
    ~DatabaseCopy() {
        if (copy_) sqlite3_close(copy_);
        if (!schema_.empty()) {
            if (tx_.inTransaction()) (void)tx_.rollback();
            (void)tx_.executeScript("DROP SCHEMA " + schema_ + " CASCADE");
            (void)tx_.commit();
        }
    }
    DatabaseCopy(const DatabaseCopy&) = delete;
    DatabaseCopy& operator=(const DatabaseCopy&) = delete;

    // Puts the copied state back; false when it could not.
    bool restore() {
        if (tx_.inTransaction()) tx_.rollback();
        if (tx_.handle()) return transfer(copy_, tx_.handle());
        if (schema_.empty() || tables_.empty()) return false;
        std::string script = "TRUNCATE ";
        for (size_t i = 0; i < tables_.size(); ++i)
            script += (i ? ", \"" : "\"") + tables_[i] + "\"";
        script += ";";
        for (const std::string& t : tables_)
            script += "INSERT INTO \"" + t + "\" OVERRIDING SYSTEM VALUE SELECT * FROM " + schema_ +
                      ".\"" + t + "\";";
        for (const auto& [sequence, value] : sequences_)
            script += "SELECT setval('\"" + sequence + "\"', " + value + ");";
        if (tx_.executeScript(script) != host::db::kSqlOk) {
            (void)tx_.rollback();
            return false;
        }
        return tx_.commit() == host::db::kSqlOk;
    }

  private:
    static bool transfer(sqlite3* from, sqlite3* to) {
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        if (!b) return false;
        const int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        return rc == SQLITE_DONE;
    }
    // The names the query's first column reads (the second, when asked, too).
    std::vector<std::pair<std::string, std::string>> read(const std::string& sql) {
        std::vector<std::pair<std::string, std::string>> out;
        host::db::Cursor c = tx_.declare(sql);
        if (c.open() != host::db::kSqlOk) return out;
        std::vector<host::Value> row;
        while (c.fetch(row) == host::db::kSqlOk)
            out.emplace_back(row[0].toString(), row.size() > 1 ? row[1].toString() : "");
        c.close();
        return out;
    }
    void copyOnServer() {
        static std::atomic<int> counter{0};
        if (tx_.inTransaction()) (void)tx_.rollback();
        for (const auto& [table, unused] :
             read("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                  "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name"))
            tables_.push_back(table);
        sequences_ = read(
            "SELECT sequencename, CAST(COALESCE(last_value, start_value) AS text) || "
            "CASE WHEN last_value IS NULL THEN ', false' ELSE ', true' END FROM pg_sequences "
            "WHERE schemaname = current_schema()");
        const std::string schema = "jxc_copy_" + std::to_string(counter++);
        std::string script =
            "DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema + ";";
        for (const std::string& t : tables_)
            script += "CREATE TABLE " + schema + ".\"" + t + "\" AS TABLE \"" + t + "\";";
        if (tx_.executeScript(script) != host::db::kSqlOk || tx_.commit() != host::db::kSqlOk) {
            (void)tx_.rollback();
            return;
        }
        schema_ = schema;
    }

    host::db::Transaction& tx_;
    sqlite3* copy_ = nullptr;
    std::string schema_;  // the server's copy
    std::vector<std::string> tables_;
    std::vector<std::pair<std::string, std::string>> sequences_;
};

}  // namespace testing_support
