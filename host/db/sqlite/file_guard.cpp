// The files under a connection while it works: the writer lock each unit of
// work holds (host/db/writer_lock.h), the checks that the database file, its
// -wal and its -shm are still the ones at their paths when a unit begins,
// just before it commits and before a read, and what the connection does for
// the files left at the paths once they changed (host/db/stale_log.h).

#include <sqlite3.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "host/db/failure_text.h"
#include "host/db/sqlite/file_identity.h"
#include "host/db/sqlite/sqlite_engine.h"
#include "host/db/sqlite/stale_log.h"

namespace host::db {

int SqliteEngine::busyTimeout() {
    int ms = 0;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA busy_timeout", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        ms = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return ms;
}

SqlCode SqliteEngine::takeWriterLock() {
    int error = 0;
    if (writerLock_.tryTake(error)) return kSqlOk;
    // Another workstation's unit is open: wait for it as SQLite waits for
    // its own write lock, and past the busy timeout say the database is busy.
    if (error == 0) error = writerLock_.take(busyTimeout());
    if (error == 0) return kSqlOk;
    if (error == EAGAIN)
        return fail(SQLITE_BUSY, describeFailure(SQLITE_BUSY, sqlite3_errstr(SQLITE_BUSY)));
    return fail(SQLITE_IOERR_LOCK,
                describeFailure(SQLITE_IOERR_LOCK, std::generic_category().message(error)));
}

void SqliteEngine::releaseWriterLock() {
    if (!inTransaction()) writerLock_.release();
}

bool SqliteEngine::refusedUnit() {
    std::string why = files_.changed();
    if (why.empty() && files_.mainFile() && files_.walFile() && files_.shmFile())
        why = logNotOfIndex(files_.mainFile()->path(), files_.walFile()->path(),
                            files_.shmFile()->path(), kNothingWritten);
    if (why.empty()) return false;
    runControl("ROLLBACK");
    why += afterFileChanged();
    releaseWriterLock();
    fail(kFileChangedCode, std::move(why));
    return true;
}

bool SqliteEngine::refusedCommit() {
    std::string why = files_.changed();
    if (why.empty()) return false;
    fail(kFileChangedCode, std::move(why));
    return true;
}

bool SqliteEngine::refusedRead() {
    if (!files_.mainFile() || inTransaction()) return false;
    std::string why = files_.changed(kNothingRead);
    if (why.empty()) return false;
    why += afterFileChanged();
    fail(kFileChangedCode, std::move(why));
    return true;
}

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "、") + name;
    return text;
}

}  // namespace

std::string SqliteEngine::afterFileChanged() {
    if (logRescued_ || inTransaction() || files_.overwritten()) return {};
    const auto& main = files_.mainFile();
    const auto& wal = files_.walFile();
    const auto& shm = files_.shmFile();
    if (!main || !wal || !shm) return {};
    const FileIdentity::AtPath mainAt = main->atPath();
    const bool mainGone =
        mainAt == FileIdentity::AtPath::Missing || mainAt == FileIdentity::AtPath::Another;
    const bool indexShared = shm->atPath() == FileIdentity::AtPath::Same;
    const bool logGone = wal->atPath() != FileIdentity::AtPath::Same;
    if (!mainGone && !(logGone && indexShared)) return {};
    logRescued_ = true;
    // Fold only a log the index (the connection's own) describes: its frames
    // are then this connection's log's, whatever stands at the paths now.
    const bool ours =
        logNotOfIndex(main->path(), files_.heldName(*wal), files_.heldName(*shm), kNothingWritten)
            .empty();
    const uint32_t pending = ours ? framesNotFolded(files_.heldName(*shm)) : 0;
    int rc = SQLITE_OK;
    if (ours)
        rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (!mainGone) {
        if (!ours || pending == 0) return {};
        if (rc == SQLITE_OK)
            return "本工作站已把它的日志文件中已保存的数据写入了数据库文件，没有丢失。";
        return "本工作站未能把它的日志文件中已保存的数据全部写入数据库文件（" +
               describeFailure(rc, sqlite3_errstr(rc)) + "）。";
    }
    // The log and the index at the paths are the old file's: closing must
    // not fold them, and nobody opening the path again may use them.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const std::string oldName = writerLock_.currentName();
    const std::string where =
        oldName.empty() ? "（该文件已被删除）" : "（现在的文件名为 " + oldName + "）";
    std::string note;
    if (ours && rc == SQLITE_OK)
        note = "本工作站已把日志中已保存的数据全部写入原来的数据库文件" + where + "。";
    else
        note = "本工作站未能把日志中已保存的数据全部写入原来的数据库文件" + where +
               (ours ? "（" + describeFailure(rc, sqlite3_errstr(rc)) + "）" : std::string()) +
               "。";
    const std::vector<std::string> moved = setAsideLogFiles(files_, writerLock_.inode());
    if (!moved.empty())
        note += "原数据库文件留在原处的日志文件和索引文件已改名保存为 " + joined(moved) +
                "，不会被用到现在路径上的数据库文件上。";
    return note;
}

}  // namespace host::db
