#include "platform/store/SqliteDatabase.h"

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Another process (a developer's sqlite3 shell) may hold the file for a moment; waiting a
// little beats losing a write.
constexpr int kBusyTimeoutMs = 1000;

// SQLite creates files with the process's default rights; the stores hold private messages,
// so the file is made first, readable by the user alone. Journals take the file's rights.
void createPrivately(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

bool isDamage(int code)
{
    code &= 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// A folder (or any other thing that is not a plain file) where the file belongs.
bool isPlainFileOrAbsent(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

}  // namespace

SqliteDatabase::~SqliteDatabase() { close(); }

bool SqliteDatabase::open(const std::string& path)
{
    close();
    openFoundDamage_ = false;
    openError_.clear();
    createPrivately(path);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite reads the file only at the first statement; reading the schema now makes a
    // folder, an unreadable file or one that is no database fail here, as an open.
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        openFoundDamage_ = isDamage(db ? sqlite3_errcode(db) : rc) || !isPlainFileOrAbsent(path);
        openError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    return true;
}

std::string SqliteDatabase::quickCheckFault()
{
    if (!db_) return {};
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return isDamage(sqlite3_errcode(db_)) ? lastError() : std::string();
    }
    std::string fault;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        fault = text ? text : "";
        if (fault == "ok") fault.clear();
    } else if (isDamage(sqlite3_errcode(db_))) {
        fault = lastError();
    }
    sqlite3_finalize(statement);
    return fault;
}

void SqliteDatabase::close()
{
    // Statements still held elsewhere keep the connection until they are finalized.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqliteDatabase::execute(SqlText sql)
{
    if (!db_) return false;
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteStatement SqliteDatabase::prepare(SqlText sql)
{
    if (!db_) return SqliteStatement();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return SqliteStatement();
    }
    return SqliteStatement(statement);
}

bool SqliteDatabase::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

std::string SqliteDatabase::lastError() const
{
    if (db_) return sqlite3_errmsg(db_);
    return openError_.empty() ? "no connection" : openError_;
}

long long SqliteDatabase::memoryPeak() { return sqlite3_memory_highwater(0); }

void SqliteDatabase::resetMemoryPeak() { sqlite3_memory_highwater(1); }

}  // namespace platform
