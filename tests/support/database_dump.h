#pragma once
// Every row of every table as one text, for tests that show a failed write
// left nothing behind: equal dumps before and after, nothing partial.

#include <algorithm>
#include <string>
#include <vector>

#include "host/db/transaction.h"

namespace testing_support {

inline std::string databaseDump(host::db::Transaction& tx) {
    std::vector<std::string> tables;
    {
        // The tables of SQLite's catalogue, or of the server's (those of the
        // database's own schema).
        host::db::Cursor c = tx.declare(
            tx.handle() ? "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                          "'sqlite%' ORDER BY name"
                        : "SELECT table_name FROM information_schema.tables WHERE table_schema = "
                          "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name");
        if (c.open() != host::db::kSqlOk) return "dump failed: " + tx.sqlerrtext();
        std::vector<host::Value> row;
        while (c.fetch(row) == host::db::kSqlOk) tables.push_back(row[0].toString());
        c.close();
    }
    std::string out;
    for (const std::string& table : tables) {
        host::db::Cursor c = tx.declare("SELECT * FROM \"" + table + "\"");
        if (c.open() != host::db::kSqlOk) return "dump failed: " + tx.sqlerrtext();
        std::vector<std::string> lines;
        std::vector<host::Value> row;
        while (c.fetch(row) == host::db::kSqlOk) {
            std::string line;
            for (const host::Value& v : row) line += (v.isNull() ? "null" : v.toString()) + "|";
            lines.push_back(std::move(line));
        }
        c.close();
        std::sort(lines.begin(), lines.end());
        out += "[" + table + "]\n";
        for (const std::string& line : lines) out += line + "\n";
    }
    return out;
}

}  // namespace testing_support
