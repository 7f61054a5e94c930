#pragma once

#include "platform/store/SqlText.h"
#include "platform/store/SqliteStatement.h"

#include <string>
#include <vector>

struct sqlite3;

namespace platform {

// One connection to one SQLite file. Statement texts are fixed in the program (SqlText);
// values reach SQL only as parameters of prepared statements.
class SqliteDatabase {
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens the file, creating it readable by the user alone when absent. False when it
    // cannot be opened or holds no database; the connection then stays closed.
    bool open(const std::string& path);
    // Whether the last open failed on what is at the path rather than on the way to it: a
    // file that is no database or a damaged one, or something not a plain file in its place
    // (a folder, a link of any kind, a device): such a thing is never opened. A
    // missing folder, missing rights or another program holding the file are not damage.
    bool lastOpenFoundDamage() const { return openFoundDamage_; }
    // SQLite's quick check of the whole file: empty when it finds the file whole, else the
    // first fault it reports. A check that cannot run for another reason (the file held
    // elsewhere) finds nothing.
    std::string quickCheckFault();
    // What keeps a table of the file from holding the rows a program writes into the given
    // columns: empty when it is an ordinary table (with rowids) that has every one of them
    // (others beside them are fine), or when the file holds no table at all yet. A look that
    // cannot run (the file held elsewhere) finds nothing.
    std::string tableFault(const std::string& table, const std::vector<std::string>& columns);
    // What keeps the table from keeping the rows a program writes into the given columns, found
    // by writing two rows of its shape (integers where a column is declared one, texts
    // elsewhere), reading them back, changing and deleting them, and undoing it all: a
    // constraint or a column that refuses them (a NOT NULL column the program does not fill, a
    // check, a uniqueness rule), a trigger that aborts, drops or changes them. Empty when every
    // step does what it should, when the table is not there yet, or when the probe cannot run for
    // a reason of the moment (the file held elsewhere, a full disk, a file that may only be read).
    std::string writeFault(const std::string& table, const std::vector<std::string>& columns);
    bool isOpen() const { return db_ != nullptr; }
    void close();

    // Runs one fixed statement that takes no values; false when it failed.
    bool execute(SqlText sql);
    // An invalid statement when the text does not compile or the connection is closed.
    SqliteStatement prepare(SqlText sql);

    // Whether an explicit transaction is open on the connection.
    bool inTransaction() const;
    // The last error SQLite reported on this connection (or, closed, why the open failed), for
    // the log.
    std::string lastError() const;

    // For tests: the most memory SQLite has held at once, in all connections, since the last
    // reset, which starts the count again from what it holds now.
    static long long memoryPeak();
    static void resetMemoryPeak();

private:
    sqlite3* db_ = nullptr;
    bool openFoundDamage_ = false;
    std::string openError_;
};

}  // namespace platform
