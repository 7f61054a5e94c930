#include "platform/store/SqliteDatabase.h"

#include <sqlite3.h>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Another process (a developer's sqlite3 shell) may hold the file for a moment; waiting a
// little beats losing a write.
constexpr int kBusyTimeoutMs = 1000;

// SQLite creates files with the process's default rights; the stores hold private messages,
// so the file is made first, readable by the user alone, never through a link. Journals take
// the file's rights.
void createPrivately(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

bool isDamage(int code)
{
    code &= 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// A folder, a link (dangling, or to a device such as /dev/null, where every write would be
// lost), or any other thing that is not a plain file where the file belongs.
bool isPlainFileOrAbsent(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

}  // namespace

SqliteDatabase::~SqliteDatabase() { close(); }

bool SqliteDatabase::open(const std::string& path)
{
    close();
    openFoundDamage_ = false;
    openError_.clear();
    if (!isPlainFileOrAbsent(path)) {
        openFoundDamage_ = true;
        openError_ = "not a plain file";
        return false;
    }
    createPrivately(path);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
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

namespace {

// The first column of each row of a query with one text parameter; nothing when it fails.
std::optional<std::vector<std::string>> firstColumns(sqlite3* db, const char* sql, const std::string& parameter)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    sqlite3_bind_text(statement, 1, parameter.data(), static_cast<int>(parameter.size()), SQLITE_TRANSIENT);
    std::vector<std::string> values;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        values.emplace_back(text ? text : "");
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) return std::nullopt;
    return values;
}

bool sameName(const std::string& a, const std::string& b)
{
    return sqlite3_stricmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

std::string SqliteDatabase::tableFault(const std::string& table, const std::vector<std::string>& columns)
{
    if (!db_) return {};
    // The file's own tables (SQLite's are named sqlite_...): none at all is a new file.
    auto kinds = firstColumns(db_, "SELECT type FROM pragma_table_list "
                                   "WHERE schema = 'main' AND substr(name, 1, 7) <> 'sqlite_'", std::string());
    if (!kinds) return {};
    if (kinds->empty()) return {};
    kinds = firstColumns(db_, "SELECT type || (CASE WHEN wr THEN ' without rowid' ELSE '' END) "
                              "FROM pragma_table_list WHERE schema = 'main' AND name = ?1 COLLATE NOCASE", table);
    if (!kinds) return {};
    if (kinds->empty()) return "no table " + table;
    if (kinds->front() != "table") return table + " is a " + kinds->front();
    auto present = firstColumns(db_, "SELECT name FROM pragma_table_info(?1)", table);
    if (!present) return {};
    for (const std::string& column : columns) {
        bool found = false;
        for (const std::string& name : *present) found = found || sameName(name, column);
        if (!found) return table + " has no column " + column;
    }
    return {};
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
