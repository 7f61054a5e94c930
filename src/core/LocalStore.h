#pragma once

#include "platform/net/ModelBase.h"
#include "platform/base/Value.h"
#include "platform/store/SqliteDatabase.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the conversation store and the chat store share: one connection to their file for
// the life of the process, rows owned by the signed-in user, and failures that are only
// logged. Callers are never told of a failure: a write that fails leaves the rows as they
// were, a query that fails finds nothing. A file found damaged when the store opens (no
// database, one failing SQLite's quick check, or no plain file: a folder, a link) is kept
// beside it under a ".damaged" name, with its journal, and the store starts anew, so that
// later rows are kept; the latest three such files are kept. So is a sound file whose tables
// lack a column the store writes or reads (another program's file, or one made by hand), and
// one whose tables refuse or undo the rows the store writes (a column it does not fill that
// must not be empty, a check, a trigger): columns and tables beside the store's own that take
// its rows are no damage.
class LocalStore : public platform::ModelBase {
public:
    // Runs one statement on the store's connection; the text is fixed in the program.
    bool execSql(platform::SqlText sql);

    // Runs work as one transaction (one commit for a whole poll reply). A statement that
    // fails inside is logged and the others are kept. A call inside another joins it.
    void performInTransaction(const std::function<void()>& work);

    bool isOpen() const { return db_.isOpen(); }

protected:
    // A table of the store and the columns it writes and reads.
    struct Table {
        std::string name;
        std::vector<std::string> columns;
    };
    LocalStore(const std::string& path, std::vector<Table> tables);

    // The id of the user signed in now, as text ("" when nobody is). Read afresh at every
    // call, except inside a transaction, which belongs to the user who began it.
    std::string currentUserId() const;

    // The file's schema version (SQLite's user_version; 0 for a file from before versions).
    int schemaVersion();

    platform::SqliteStatement prepare(platform::SqlText sql);
    // Runs a statement whose parameters are bound and logs a failure; false when it failed.
    bool runStatement(platform::SqliteStatement& statement);
    // Reads every row of a bound query into a dictionary under the given column names.
    platform::Value readRows(platform::SqliteStatement& statement, const std::vector<std::string>& names);
    static platform::Value readRow(const platform::SqliteStatement& statement, const std::vector<std::string>& names,
                                   int firstColumn = 0);

    static void logFailure();

private:
    // Opens the file and checks it whole; fault tells what damage was found, if any.
    bool openWhole(const std::string& path, std::string& fault);
    void startAfresh(const std::string& path, const std::string& fault);

    std::vector<Table> tables_;
    platform::SqliteDatabase db_;
    std::optional<std::string> transactionUserId_;
};
