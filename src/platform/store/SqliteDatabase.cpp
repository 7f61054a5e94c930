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

namespace {

// Names the program gives (its own tables and columns), quoted for a statement text; values
// still go in only as parameters.
std::string quotedName(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// A row of the program's shape: integers where a column is declared one, texts elsewhere.
struct ProbeColumns {
    std::vector<std::string> names;   // quoted
    std::vector<bool> integer;

    std::string list() const
    {
        std::string joined;
        for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
        return joined;
    }
    void bind(sqlite3_stmt* statement, int value) const
    {
        const std::string text = std::to_string(value);
        for (size_t i = 0; i < integer.size(); ++i) {
            if (integer[i])
                sqlite3_bind_int(statement, static_cast<int>(i) + 1, value);
            else
                sqlite3_bind_text(statement, static_cast<int>(i) + 1, text.c_str(), -1, SQLITE_TRANSIENT);
        }
    }
};

class ProbeStatement {
public:
    ProbeStatement(sqlite3* db, const std::string& sql)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement_);
            statement_ = nullptr;
        }
    }
    ~ProbeStatement() { sqlite3_finalize(statement_); }
    ProbeStatement(const ProbeStatement&) = delete;
    ProbeStatement& operator=(const ProbeStatement&) = delete;
    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// What a statement's failure says of the table: a refusal the schema makes (a constraint, a
// trigger's abort, a statement the schema cannot run), or nothing for a failure of the moment
// (the file held elsewhere, a full disk, a file that may only be read).
std::string refusal(sqlite3* db, const char* what)
{
    const int code = sqlite3_errcode(db) & 0xFF;
    if (code == SQLITE_CONSTRAINT || code == SQLITE_ERROR || code == SQLITE_MISMATCH || isDamage(code))
        return std::string(what) + ": " + sqlite3_errmsg(db);
    return {};
}

// Both probe rows found, every value as the last write left it.
std::string readBack(sqlite3* db, const std::string& table, const ProbeColumns& probe, const std::string& which, int value)
{
    ProbeStatement select(db, "SELECT " + probe.list() + " FROM " + table + which);
    if (!select.get()) return refusal(db, "rows cannot be read");
    const std::string text = std::to_string(value);
    int found = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        ++found;
        for (size_t i = 0; i < probe.names.size(); ++i) {
            const auto* read = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), static_cast<int>(i)));
            if (!read || text != read) return "a value written reads back otherwise";
        }
    }
    if (rc != SQLITE_DONE) return refusal(db, "rows cannot be read");
    return found == 2 ? std::string() : "rows written are not kept";
}

// Two equal rows written, read back, changed, read back and deleted, as the program writes,
// changes and deletes: each step must do just that, with nothing refused, dropped, replaced or
// changed behind it.
std::string probeWrites(sqlite3* db, const std::string& table, const ProbeColumns& probe)
{
    std::string placeholders;
    std::string assignments;
    for (size_t i = 1; i <= probe.names.size(); ++i) {
        placeholders += (i > 1 ? ", ?" : "?") + std::to_string(i);
        assignments += (i > 1 ? ", " : "") + probe.names[i - 1] + " = ?" + std::to_string(i);
    }
    ProbeStatement insert(db, "INSERT INTO " + table + " (" + probe.list() + ") VALUES (" + placeholders + ")");
    if (!insert.get()) return refusal(db, "a row cannot be written");
    long long rowids[2] = {};
    for (long long& rowid : rowids) {
        sqlite3_reset(insert.get());
        probe.bind(insert.get(), 1);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) return refusal(db, "a row is refused");
        if (sqlite3_changes(db) != 1) return "a row written is dropped";
        rowid = sqlite3_last_insert_rowid(db);
    }
    const std::string which = " WHERE rowid IN (" + std::to_string(rowids[0]) + ", " + std::to_string(rowids[1]) + ")";
    std::string fault = readBack(db, table, probe, which, 1);
    if (!fault.empty()) return fault;

    ProbeStatement update(db, "UPDATE " + table + " SET " + assignments + which);
    if (!update.get()) return refusal(db, "a row cannot be changed");
    probe.bind(update.get(), 2);
    if (sqlite3_step(update.get()) != SQLITE_DONE) return refusal(db, "a change is refused");
    fault = readBack(db, table, probe, which, 2);
    if (!fault.empty()) return fault;

    ProbeStatement remove(db, "DELETE FROM " + table + which);
    if (!remove.get()) return refusal(db, "a row cannot be deleted");
    if (sqlite3_step(remove.get()) != SQLITE_DONE) return refusal(db, "a deletion is refused");
    ProbeStatement left(db, "SELECT count(*) FROM " + table + which);
    if (!left.get() || sqlite3_step(left.get()) != SQLITE_ROW) return refusal(db, "rows cannot be read");
    return sqlite3_column_int(left.get(), 0) == 0 ? std::string() : "rows deleted are kept";
}

}  // namespace

std::string SqliteDatabase::writeFault(const std::string& table, const std::vector<std::string>& columns)
{
    if (!db_ || columns.empty()) return {};
    auto kinds = firstColumns(db_, "SELECT type FROM pragma_table_list WHERE schema = 'main' AND name = ?1 "
                                   "COLLATE NOCASE", table);
    if (!kinds || kinds->size() != 1 || kinds->front() != "table") return {};
    auto declared = firstColumns(db_, "SELECT name || ' ' || upper(type) FROM pragma_table_info(?1)", table);
    if (!declared) return {};
    ProbeColumns probe;
    for (const std::string& column : columns) {
        bool isInteger = false;
        for (const std::string& entry : *declared)
            if (sameName(entry.substr(0, entry.find(' ')), column)) isInteger = entry.find("INT") != std::string::npos;
        probe.names.push_back(quotedName(column));
        probe.integer.push_back(isInteger);
    }
    // Everything the probe does is rolled back: the file is left as it was, byte for byte (a
    // savepoint released would still commit, and count a change in the file's header).
    if (inTransaction() || sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return {};
    std::string fault = probeWrites(db_, quotedName(table), probe);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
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
