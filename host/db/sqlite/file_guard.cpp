// The files under a connection while it works (host/db/sqlite/file_guard.h): the
// writer lock each unit of work holds, the checks that the database file,
// its -wal and its -shm are still the ones at their paths when a unit
// begins, just before it commits and before a read, and what the connection
// does for the files left at the paths once they changed.

#include "host/db/sqlite/file_guard.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/db/failure_text.h"
#include "host/db/sqlite/held_files.h"
#include "host/db/sqlite/sqlite_engine.h"
#include "host/db/sqlite/stale_log.h"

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

// Why a start is refused: the log and index at the paths are not the file's.
std::string notItsLogText(const std::string& db, const std::string& why) {
    return "数据库文件 " + db + " 旁的日志文件和索引文件" + why +
           "本工作站没有打开数据库，也没有写入任何数据。请所有工作站退出程序（最后退出的工作站"
           "会把原来的日志文件和索引文件改名保存），然后再打开数据库。";
}

}  // namespace

void FileGuard::open(const std::string& path) {
    files_ = ConnectionFiles(path);
    writerLock_.open(files_.mainFile());
}

std::string FileGuard::walPath() const {
    std::error_code ec;
    const std::string db = std::filesystem::canonical(files_.mainFile()->path(), ec).string();
    return (ec ? files_.mainFile()->path() : db) + "-wal";
}

std::string FileGuard::shmPath() const {
    std::string path = walPath();
    path.replace(path.size() - 3, 3, "shm");
    return path;
}

std::string FileGuard::beforeFirstRead(int waitMs, bool& busy) {
    busy = false;
    const auto& main = files_.mainFile();
    if (!main) return {};
    if (!gate_.enter(writerLock_.descriptor(), false, waitMs)) {
        busy = true;
        return {};
    }
    // Another file's index, still in use (the file moved away or replaced,
    // a workstation still on it): SQLite must not even open it here, as
    // closing it again would drop this process's locks on it.
    if (HeldFiles::indexOfAnotherFile(*main, shmPath()))
        return notItsLogText(main->path(),
                             "属于原来在这个位置的数据库文件（它已被移走或替换），仍有工作站在"
                             "使用它们：");
    return oldLogsAtStart(waitMs, busy);
}

std::string FileGuard::oldLogsAtStart(int waitMs, bool& busy) {
    const std::string wal = walPath();
    const std::string shm = shmPath();
    const auto keptAside = [&] {
        struct stat st {};
        return ::stat(shm.c_str(), &st) == 0 &&
               !keptAsideAs(shm, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino))
                    .empty();
    };
    // The last workstation on them could not set them aside: set aside now
    // when no one uses them (alone in the gate; in use, the start meets them
    // and is refused when it takes them).
    if (!keptAside() || HeldFiles::indexInUse(shm)) return {};
    const int fd = writerLock_.descriptor();
    gate_.leave();
    if (gate_.enter(fd, true, waitMs) && keptAside() && !HeldFiles::indexInUse(shm))
        (void)setAsideKeptLogs(wal, shm);
    gate_.leave();
    busy = !gate_.enter(fd, false, waitMs);
    return {};
}

std::string FileGuard::takeLogFiles(sqlite3* db) {
    files_.takeLogFiles();
    if (!files_.shmFile()) return {};
    const std::string overwrittenBefore =
        "属于它被覆盖（例如复制备份到了原处）之前的内容，其他工作站仍在使用它们：";
    if (overwrittenSaysAnother()) {
        (void)overwritten();
        return notItsLogText(files_.mainFile()->path(), overwrittenBefore);
    }
    const std::optional<ContentMark> now = contentMarkNow(db, writerLock_);
    if (now && PublishedMark::seenOtherwise(writerLock_.descriptor(), *now)) {
        (void)overwritten();
        return notItsLogText(files_.mainFile()->path(), overwrittenBefore);
    }
    mark_ = now;
    opened_ = now;
    if (now) published_.publish(writerLock_.descriptor(), *now);
    return {};
}

bool FileGuard::overwrittenSinceLastLook(sqlite3* db) {
    if (files_.overwritten()) return true;
    if (!mark_) return false;
    const std::optional<ContentMark> now = contentMarkNow(db, writerLock_);
    if (!now) return false;
    const bool written = now->modified != mark_->modified || now->size != mark_->size;
    if ((written && !now->folding() && now->fold == mark_->fold) ||
        PublishedMark::seenOtherwise(writerLock_.descriptor(), *now))
        return true;
    mark_ = now;
    published_.publish(writerLock_.descriptor(), *now);
    return false;
}

bool FileGuard::overwrittenSaysAnother() const {
    const auto& shm = files_.shmFile();
    return shm && !keptAsideAs(shm->path(), shm->device(), shm->inode()).empty();
}

std::string FileGuard::overwritten() {
    std::string why = files_.markOverwritten();
    if (!keptAside_) {
        keptAside_ = true;
        (void)keepLogsAside(files_, writerLock_.inode());
    }
    return why;
}

std::string FileGuard::changed(sqlite3* db, std::string_view outcome) {
    if (std::string why = files_.changed(outcome); !why.empty()) return why;
    if (overwrittenSaysAnother() || overwrittenSinceLastLook(db)) return overwritten();
    return {};
}

std::string FileGuard::refusalInUnit(sqlite3* db) {
    std::string why = changed(db);
    const auto& main = files_.mainFile();
    if (why.empty() && main && files_.walFile() && files_.shmFile())
        why = logNotOfIndex(db, main->path(), files_.walFile()->path(), kNothingWritten);
    return why;
}

std::string FileGuard::replacedInPlace(sqlite3* db) {
    if (files_.overwritten()) return files_.changed();
    if (!files_.aloneIntact()) return {};
    // The file is as it was when this connection opened it: the log it met
    // then is not the file's (a backup copied over the file while another
    // workstation had it open, that one gone since).
    const std::optional<ContentMark> now = contentMarkNow(db, writerLock_);
    if (opened_ && now && now->modified == opened_->modified && now->size == opened_->size) {
        const std::string& path = files_.mainFile()->path();
        return "数据库文件 " + path + " 本身完好，但它旁边的日志文件 " + walPath() +
               " 不属于它（例如在工作站打开数据库时把备份复制到了原处），本次没有读取，也没有写入"
               "任何数据。请确认所有工作站都已退出程序，把 " +
               walPath() + " 和 " + shmPath() + " 移到别处保存（不要删除）后再打开数据库。";
    }
    return overwritten();
}

void FileGuard::afterCommit(sqlite3* db) {
    if (!mark_ || files_.overwritten()) return;
    if (const std::optional<ContentMark> now = contentMarkNow(db, writerLock_)) {
        // The connection's own mark stays the one it judges by: a commit
        // folds nothing but through a checkpoint, which the index shows.
        if (now->fold != mark_->fold) mark_ = now;
        published_.publish(writerLock_.descriptor(), *mark_);
    }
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

std::vector<std::string> FileGuard::setAsideInGate(bool& othersUseThem, int waitMs) {
    othersUseThem = false;
    if (setAside_) return {};
    if (!gate_.enter(writerLock_.descriptor(), true, waitMs)) {
        othersUseThem = true;
        return {};
    }
    std::vector<std::string> moved = setAsideWhenSafe(othersUseThem);
    gate_.leave();
    return moved;
}

std::string FileGuard::afterFileChanged(sqlite3* db, int waitMs) {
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
        const std::vector<std::string> moved = setAsideInGate(others, waitMs);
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
    const std::vector<std::string> moved = setAsideInGate(others, waitMs);
    return note + asideNote(moved, others);
}

void FileGuard::beforeClose(sqlite3* db, int waitMs) {
    const auto& main = files_.mainFile();
    if (!main) return;
    // A read-only session meets an overwrite here at the latest: its log is
    // then not folded over the file now at the path.
    if (files_.shmFile() && !files_.overwritten() &&
        (overwrittenSaysAnother() || overwrittenSinceLastLook(db)))
        (void)overwritten();
    // Another workstation's file, log or index at the paths: this
    // connection's log is not theirs, and folding it into the database file
    // as it closes (then deleting the log and the index at the paths) would
    // throw away what they wrote.
    if (files_.anotherAtItsPaths())
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const bool oldFiles = files_.overwritten() || main->atPath() != FileIdentity::AtPath::Same;
    if (oldFiles && !setAside_) {
        // The last workstation on the old files sets them aside as it goes;
        // alone in the gate until it has closed, so that another quitting
        // at the same moment sees it gone, not still on them.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        bool others = false;
        if (gate_.enter(writerLock_.descriptor(), true, waitMs)) (void)setAsideWhenSafe(others);
    }
    published_.withdraw();
}

void FileGuard::afterClose() {
    gate_.leave();
    published_.withdraw();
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

Status SqliteEngine::takeWriterLock() {
    int error = 0;
    WriterLock& lock = guard_.writerLock();
    if (lock.tryTake(error)) return Status::success();
    // Another workstation's unit is open: wait for it as SQLite waits for
    // its own write lock, and past the busy timeout say the database is busy.
    if (error == 0) error = lock.take(busyTimeout());
    if (error == 0) return Status::success();
    if (error == EAGAIN)
        return Status::failure(describeFailure(SQLITE_BUSY, sqlite3_errstr(SQLITE_BUSY)),
                               SQLITE_BUSY);
    return Status::failure(
        describeFailure(SQLITE_IOERR_LOCK, std::generic_category().message(error)),
        SQLITE_IOERR_LOCK);
}

void SqliteEngine::releaseWriterLock() {
    if (!inTransaction()) guard_.writerLock().release();
}

Status SqliteEngine::unitAllowed() {
    std::string why = guard_.refusalInUnit(db_);
    if (why.empty()) return Status::success();
    (void)runControl("ROLLBACK");
    why += afterFileChanged();
    releaseWriterLock();
    return Status::failure(std::move(why), kFileChangedCode);
}

Status SqliteEngine::commitAllowed() {
    std::string why = guard_.changed(db_);
    if (why.empty()) return Status::success();
    return Status::failure(std::move(why), kFileChangedCode);
}

Status SqliteEngine::readAllowed() {
    if (!guard_.files().mainFile() || inTransaction()) return Status::success();
    std::string why = guard_.changed(db_, kNothingRead);
    if (why.empty()) return Status::success();
    why += afterFileChanged();
    return Status::failure(std::move(why), kFileChangedCode);
}

std::string SqliteEngine::afterFileChanged() {
    if (inTransaction()) return {};
    return guard_.afterFileChanged(db_, busyTimeout());
}

}  // namespace host::db
