#include "core/LocalStore.h"

#include "core/LoginStore.h"
#include "platform/base/Log.h"

using platform::SqliteStatement;
using platform::Value;

LocalStore::LocalStore(const std::string& path)
{
    if (!db_.open(path)) platform::debugLog("数据库打开失败");
}

void LocalStore::logFailure() { platform::debugLog("数据库操作数据失败!"); }

bool LocalStore::execSql(platform::SqlText sql)
{
    if (db_.execute(sql)) return true;
    logFailure();
    return false;
}

void LocalStore::performInTransaction(const std::function<void()>& work)
{
    if (db_.inTransaction()) {
        work();
        return;
    }
    // Without a transaction the statements still run, each committed on its own.
    bool began = execSql("BEGIN");
    transactionUserId_ = LoginStore::userId().toText();
    work();
    transactionUserId_.reset();
    if (began && db_.inTransaction() && !execSql("COMMIT")) execSql("ROLLBACK");
}

std::string LocalStore::currentUserId() const
{
    if (transactionUserId_) return *transactionUserId_;
    return LoginStore::userId().toText();
}

int LocalStore::schemaVersion()
{
    SqliteStatement statement = prepare("PRAGMA user_version");
    const bool found = statement.step() == SqliteStatement::Step::Row;
    return found ? static_cast<int>(statement.columnInt(0)) : 0;
}

SqliteStatement LocalStore::prepare(platform::SqlText sql)
{
    SqliteStatement statement = db_.prepare(sql);
    // Without a connection the open failure is already logged; a text that does not compile
    // on an open file (a damaged table) is logged here.
    if (!statement.isValid() && db_.isOpen()) logFailure();
    return statement;
}

bool LocalStore::runStatement(SqliteStatement& statement)
{
    bool ok = statement.run();
    statement.reset();
    if (!ok) logFailure();
    return ok;
}

Value LocalStore::readRow(const SqliteStatement& statement, const std::vector<std::string>& names, int firstColumn)
{
    Value row = Value::dict();
    row.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        row.set(names[i], Value(statement.columnTextView(firstColumn + static_cast<int>(i))));
    return row;
}

Value LocalStore::readRows(SqliteStatement& statement, const std::vector<std::string>& names)
{
    Value rows = Value::array();
    SqliteStatement::Step step = statement.step();
    for (; step == SqliteStatement::Step::Row; step = statement.step()) rows.append(readRow(statement, names));
    statement.reset();
    if (step == SqliteStatement::Step::Failed) {
        logFailure();
        return Value::array();
    }
    return rows;
}
