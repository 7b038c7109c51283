#pragma once
// A table's page damaged on disk in a way SQLite sees only when it checks a
// page's cells as it reads the page (PRAGMA cell_size_check): the cell
// nearest the end of the table's root page (a leaf: the table's few rows)
// claims 127 bytes of row, more than are left of the page. The row's own
// header still names its columns, so a read without the check of any but the
// row's last column gives the right figures and says nothing of the damage
// (a read of the last one sees the columns end before the size claimed); a
// read with the check fails with SQLITE_CORRUPT.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "host/db/transaction.h"

namespace testing_support {

// The length of the varint at `p` (at most 9 bytes).
inline int varintLength(const unsigned char* p) {
    int n = 1;
    while (n < 9 && (p[n - 1] & 0x80)) ++n;
    return n;
}

// Moves `tx`'s log into the file at `path`, damages the root page of
// `table` there as a failing disk does (the file's modification time stays
// as it was: nothing wrote the file), then has a connection of its own
// commit a write (a table `damage_seen`), as other workstations do all day,
// so that every open connection reads the file again instead of its cache.
inline void damageTablePage(host::db::Transaction& tx, const std::string& path,
                            const std::string& table) {
    ASSERT_EQ(tx.executeScript("PRAGMA wal_checkpoint(TRUNCATE)"), host::db::kSqlOk)
        << tx.sqlerrtext();
    const int64_t page = tx.selectValue("SELECT rootpage FROM sqlite_master WHERE name = '" +
                                        table + "' AND type = 'table'")
                             .value()
                             .value_or(host::Value())
                             .toInteger()
                             .value_or(0);
    const int64_t pageSize =
        tx.selectValue("PRAGMA page_size").value().value_or(host::Value()).toInteger().value_or(0);
    ASSERT_GT(page, 1) << table;
    ASSERT_GT(pageSize, 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file);
    std::string bytes(static_cast<size_t>(pageSize), '\0');
    file.seekg((page - 1) * pageSize);
    file.read(bytes.data(), pageSize);
    ASSERT_TRUE(file.good());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // A table leaf: type 13, its cell count at 3, its cell pointers after
    // the 8-byte header.
    ASSERT_EQ(data[0], 13) << table << ": its rows no longer fit on one page";
    const int cells = data[3] * 256 + data[4];
    ASSERT_GT(cells, 0) << table;
    int64_t last = 0;
    for (int i = 0; i < cells; ++i)
        last = std::max<int64_t>(last, data[8 + 2 * i] * 256 + data[8 + 2 * i + 1]);
    // The cell: its row's size (one byte below 127), the row id, the row.
    ASSERT_LT(data[last], 0x7f) << table << ": the last row is too long to claim more";
    const int64_t claimedEnd = last + 1 + varintLength(data + last + 1) + 0x7f;
    ASSERT_GT(claimedEnd, pageSize) << table;
    file.seekp((page - 1) * pageSize + last);
    file.put('\x7f');
    ASSERT_TRUE(file.good());
    file.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    auto other = host::db::Transaction::connect(path).valueOr(nullptr);
    ASSERT_TRUE(other);
    ASSERT_EQ(other->executeScript(
                  "CREATE TABLE IF NOT EXISTS damage_seen (x); INSERT INTO damage_seen VALUES (1)"),
              host::db::kSqlOk)
        << other->sqlerrtext();
    ASSERT_EQ(other->commit(), host::db::kSqlOk) << other->sqlerrtext();
}

}  // namespace testing_support
