#include "core/LocalStore.h"

#include "core/LoginStore.h"
#include "platform/base/FileIo.h"
#include "platform/base/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

using platform::SqliteStatement;
using platform::Value;

namespace {

// The latest damaged files kept for a look later, each with its journal; older ones go.
constexpr size_t kKeptAsides = 3;

const std::vector<std::string>& journalSuffixes()
{
    static const std::vector<std::string> suffixes = {"-journal", "-wal"};
    return suffixes;
}

std::string heldName(const std::string& journal) { return journal + "-held"; }

// SQLite rolls a journal back into its file and removes it at the first read, into a damaged
// file too; a second name keeps each journal until the file is judged, so that a damaged file
// is set aside with the journal it had.
void holdJournals(const std::string& path)
{
    for (const std::string& suffix : journalSuffixes()) {
        const std::string journal = path + suffix;
        ::unlink(heldName(journal).c_str());   // one an ended run left
        ::link(journal.c_str(), heldName(journal).c_str());
    }
}

// Puts back under its own name each journal SQLite removed, for the move aside.
void restoreJournals(const std::string& path)
{
    for (const std::string& suffix : journalSuffixes()) {
        const std::string journal = path + suffix;
        if (::link(heldName(journal).c_str(), journal.c_str()) != 0 && errno != EEXIST) continue;
        ::unlink(heldName(journal).c_str());
    }
}

void dropHeldJournals(const std::string& path)
{
    for (const std::string& suffix : journalSuffixes()) ::unlink(heldName(path + suffix).c_str());
}

}  // namespace

LocalStore::LocalStore(const std::string& path, std::vector<Table> tables) : tables_(std::move(tables))
{
    std::string fault;
    holdJournals(path);
    const bool opened = openWhole(path, fault);
    if (!fault.empty()) restoreJournals(path);
    dropHeldJournals(path);
    if (opened) return;
    platform::debugLog("数据库打开失败");
    // A file held elsewhere or out of reach is left as it is; a damaged one would lose every
    // later message for good, so it is kept aside for a look later and a new store begins.
    if (!fault.empty()) startAfresh(path, fault);
}

bool LocalStore::openWhole(const std::string& path, std::string& fault)
{
    if (!db_.open(path)) {
        if (db_.lastOpenFoundDamage()) fault = db_.lastError();
        return false;
    }
    fault = db_.quickCheckFault();
    for (size_t i = 0; fault.empty() && i < tables_.size(); ++i) fault = db_.tableFault(tables_[i].name, tables_[i].columns);
    for (size_t i = 0; fault.empty() && i < tables_.size(); ++i) fault = db_.writeFault(tables_[i].name, tables_[i].columns);
    if (fault.empty()) return true;
    db_.close();
    return false;
}

void LocalStore::startAfresh(const std::string& path, const std::string& fault)
{
    // A journal beside the damaged file belongs to it: rolled back into the new one it would
    // damage that too. It goes first, with the file.
    const std::optional<std::string> aside = platform::FileIo::setAside(path, journalSuffixes(), kKeptAsides);
    if (!aside) {
        platform::debugLog("%s is damaged (%s) and cannot be set aside: %s", path.c_str(), fault.c_str(),
                           std::strerror(errno));
        return;
    }
    std::string newFault;
    const bool opened = openWhole(path, newFault);
    platform::debugLog("%s is damaged (%s); kept as %s, %s", path.c_str(), fault.c_str(), aside->c_str(),
                       opened ? "a new store begins" : "and a new store cannot be made");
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
