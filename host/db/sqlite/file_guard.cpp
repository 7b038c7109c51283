// The files under a connection while it works (host/db/file_guard.h): the
// writer lock each unit of work holds, the checks that the database file,
// its -wal and its -shm are still the ones at their paths when a unit
// begins, just before it commits and before a read, and what the connection
// does for the files left at the paths once they changed.

#include "host/db/sqlite/file_guard.h"

#include <sqlite3.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "host/db/failure_text.h"
#include "host/db/sqlite/held_files.h"
#include "host/db/sqlite/sqlite_engine.h"

namespace host::db {

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "、") + name;
    return text;
}

// What the operator reads of the old -wal and -shm once the files changed.
std::string asideNote(const std::vector<std::string>& moved, bool othersUseThem) {
    if (!moved.empty())
        return "原数据库文件留在原处的日志文件和索引文件已改名保存为 " + joined(moved) +
               "，不会被用到现在路径上的数据库文件上。";
    if (othersUseThem)
        return "原处的日志文件和索引文件仍有其他工作站在使用，没有改名：请所有工作站退出程序，"
               "最后退出的工作站会把它们改名保存，然后再重新打开数据库。";
    return {};
}

}  // namespace

void FileGuard::open(const std::string& path) {
    files_ = ConnectionFiles(path);
    writerLock_.open(files_.mainFile());
}

void FileGuard::takeLogFiles(sqlite3* db) {
    files_.takeLogFiles();
    if (files_.shmFile()) mark_ = markNow(db);
}

std::optional<FileGuard::ContentMark> FileGuard::markNow(sqlite3* db) const {
    // The index before and after the file. A checkpoint says in the index
    // what it is about to fold, writes the file, then says what it folded:
    // a file looked at while the index stayed the same shows no write whose
    // change of the index a later look could miss. A look that meets a
    // checkpoint on its way is taken again (a few times, then not at all:
    // nothing is judged from a look that is not of one moment).
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::optional<FoldState> before = foldState(db);
        ContentMark mark;
        if (!before || !writerLock_.modification(mark.modified, mark.size)) return std::nullopt;
        const std::optional<FoldState> after = foldState(db);
        if (!after) return std::nullopt;
        if (*after == *before) {
            mark.fold = *after;
            return mark;
        }
    }
    return std::nullopt;
}

bool FileGuard::overwrittenSinceLastLook(sqlite3* db) {
    if (!mark_ || files_.overwritten()) return files_.overwritten();
    const std::optional<ContentMark> now = markNow(db);
    if (!now) return false;
    const bool written = now->modified != mark_->modified || now->size != mark_->size;
    // While a checkpoint runs (or after one was cut off) the index says it
    // was about to fold more than it folded: its writes are not told apart
    // from another's then, and nothing is judged.
    const bool folding = now->fold.attempted != now->fold.backfilled;
    if (written && !folding && now->fold == mark_->fold) {
        (void)files_.markOverwritten();
        return true;
    }
    mark_ = now;
    return false;
}

std::string FileGuard::changed(sqlite3* db, std::string_view outcome) {
    if (std::string why = files_.changed(outcome); !why.empty()) return why;
    if (overwrittenSinceLastLook(db)) return files_.markOverwritten();
    return {};
}

std::string FileGuard::refusalInUnit(sqlite3* db) {
    std::string why = changed(db);
    const auto& main = files_.mainFile();
    if (why.empty() && main && files_.walFile() && files_.shmFile())
        why = logNotOfIndex(db, main->path(), files_.walFile()->path(), kNothingWritten);
    return why;
}

std::string FileGuard::replacedInPlace(sqlite3* /*db*/) {
    return files_.replacedInPlace();
}

std::vector<std::string> FileGuard::setAsideWhenSafe(bool& othersUseThem) {
    othersUseThem = false;
    const auto& main = files_.mainFile();
    if (setAside_ || !main || !files_.walFile() || !files_.shmFile()) return {};
    // Renamed under another workstation still on them (the file moved away
    // and back, say), they would split it from the others.
    if (HeldFiles::users(*main) > 1 || HeldFiles::indexUsedElsewhere(*main)) {
        othersUseThem = true;
        return {};
    }
    std::vector<std::string> moved = setAsideLogFiles(files_, writerLock_.inode());
    setAside_ = !moved.empty();
    return moved;
}

std::string FileGuard::afterFileChanged(sqlite3* db) {
    if (logRescued_) return {};
    const auto& main = files_.mainFile();
    const auto& wal = files_.walFile();
    const auto& shm = files_.shmFile();
    if (!main || !wal || !shm) return {};
    bool others = false;
    if (files_.overwritten()) {
        // The log is not the file's now: never folded into it.
        logRescued_ = true;
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const std::vector<std::string> moved = setAsideWhenSafe(others);
        return asideNote(moved, others);
    }
    const FileIdentity::AtPath mainAt = main->atPath();
    const bool mainGone =
        mainAt == FileIdentity::AtPath::Missing || mainAt == FileIdentity::AtPath::Another;
    const bool indexShared = shm->atPath() == FileIdentity::AtPath::Same;
    const bool logGone = wal->atPath() != FileIdentity::AtPath::Same;
    if (!mainGone && !(logGone && indexShared)) return {};
    logRescued_ = true;
    // Fold only a log the index (the connection's own) describes: its frames
    // are then this connection's log's, whatever stands at the paths now.
    const bool ours = logNotOfIndex(db, main->path(), wal->path(), kNothingWritten).empty();
    const uint32_t pending = ours ? framesNotFolded(db) : 0;
    int rc = SQLITE_OK;
    if (ours)
        rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (!mainGone) {
        if (!ours || pending == 0) return {};
        if (rc == SQLITE_OK)
            return "本工作站已把它的日志文件中已保存的数据写入了数据库文件，没有丢失。";
        return "本工作站未能把它的日志文件中已保存的数据全部写入数据库文件（" +
               describeFailure(rc, sqlite3_errstr(rc)) + "）。";
    }
    // The log and the index at the paths are the old file's: closing must
    // not fold them, and nobody opening the path again may use them.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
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
    const std::vector<std::string> moved = setAsideWhenSafe(others);
    return note + asideNote(moved, others);
}

void FileGuard::beforeClose(sqlite3* db) {
    const auto& main = files_.mainFile();
    if (!main) return;
    // A read-only session meets an overwrite here at the latest: its log is
    // then not folded over the file now at the path.
    if (files_.shmFile()) (void)overwrittenSinceLastLook(db);
    // Another workstation's file, log or index at the paths: this
    // connection's log is not theirs, and folding it into the database file
    // as it closes (then deleting the log and the index at the paths) would
    // throw away what they wrote.
    if (files_.anotherAtItsPaths())
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const bool oldFiles = files_.overwritten() || main->atPath() != FileIdentity::AtPath::Same;
    if (oldFiles && !setAside_) {
        // The last workstation on the old files sets them aside as it goes.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        bool others = false;
        (void)setAsideWhenSafe(others);
    }
}

// --- the transaction's side ------------------------------------------------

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
    WriterLock& lock = guard_.writerLock();
    if (lock.tryTake(error)) return kSqlOk;
    // Another workstation's unit is open: wait for it as SQLite waits for
    // its own write lock, and past the busy timeout say the database is busy.
    if (error == 0) error = lock.take(busyTimeout());
    if (error == 0) return kSqlOk;
    if (error == EAGAIN)
        return fail(SQLITE_BUSY, describeFailure(SQLITE_BUSY, sqlite3_errstr(SQLITE_BUSY)));
    return fail(SQLITE_IOERR_LOCK,
                describeFailure(SQLITE_IOERR_LOCK, std::generic_category().message(error)));
}

void SqliteEngine::releaseWriterLock() {
    if (!inTransaction()) guard_.writerLock().release();
}

bool SqliteEngine::refusedUnit() {
    std::string why = guard_.refusalInUnit(db_);
    if (why.empty()) return false;
    runControl("ROLLBACK");
    why += afterFileChanged();
    releaseWriterLock();
    fail(kFileChangedCode, std::move(why));
    return true;
}

bool SqliteEngine::refusedCommit() {
    std::string why = guard_.changed(db_);
    if (why.empty()) return false;
    fail(kFileChangedCode, std::move(why));
    return true;
}

bool SqliteEngine::refusedRead() {
    if (!guard_.files().mainFile() || inTransaction()) return false;
    std::string why = guard_.changed(db_, kNothingRead);
    if (why.empty()) return false;
    why += afterFileChanged();
    fail(kFileChangedCode, std::move(why));
    return true;
}

std::string SqliteEngine::afterFileChanged() {
    if (inTransaction()) return {};
    return guard_.afterFileChanged(db_);
}

}  // namespace host::db
