/*
 * Owns one prepared statement handle, finalizing it when destroyed or when a move assignment
 * replaces it, and wraps binding, stepping and column reads. A null handle, left by a move or a
 * failed prepare, makes binds return false, step report Failed and reads give empty text or zero.
 * bindValue sends a Value by its kind to bindText or bindInt, and run calls step until the
 * statement stops returning rows.
 */
#include "platform/store/SqliteStatement.h"

#include "platform/base/Value.h"

#include <sqlite3.h>

#include <limits>
#include <string>
#include <utility>

namespace platform {

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr))
{
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    // Without this check a self-move would finalize the handle and then keep the freed pointer.
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

void SqliteStatement::reset()
{
    if (!statement_) return;
    sqlite3_reset(statement_);
    // Clearing sets every parameter back to NULL, so a value bound for one run never carries into
    // the next.
    sqlite3_clear_bindings(statement_);
}

bool SqliteStatement::bindText(int index, std::string_view text)
{
    if (!statement_) return false;
    // SQLite takes the length as an int; a longer text would be cut, so it is refused.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view only has to live for this call.
    return sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

bool SqliteStatement::bindInt(int index, long long value)
{
    if (!statement_) return false;
    return sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
}

bool SqliteStatement::bindValue(int index, const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Text:
    case Value::Kind::Data: return bindText(index, value.bytes());
    case Value::Kind::Int: {
        // An unsigned id above the signed range reads as the range's end: it keeps every
        // digit as text instead.
        long long number = value.toInt();
        // Example: an id whose text is 18446744073709551615 converts to 9223372036854775807, and
        // the two texts differ, so it is bound as text. A value that really is 9223372036854775807
        // matches its text and stays an integer.
        if (number == std::numeric_limits<long long>::max() && value.toText() != std::to_string(number))
            return bindText(index, value.toText());
        return bindInt(index, number);
    }
    case Value::Kind::Bool: return bindInt(index, value.toBool() ? 1 : 0);
    default: return bindText(index, value.toText());
    }
}

SqliteStatement::Step SqliteStatement::step()
{
    if (!statement_) return Step::Failed;
    switch (sqlite3_step(statement_)) {
    case SQLITE_ROW: return Step::Row;
    case SQLITE_DONE: return Step::Done;
    default: return Step::Failed;
    }
}

bool SqliteStatement::run()
{
    Step result = step();
    while (result == Step::Row) result = step();
    return result == Step::Done;
}

int SqliteStatement::columnCount() const { return statement_ ? sqlite3_column_count(statement_) : 0; }

std::string SqliteStatement::columnName(int column) const
{
    const char* name = statement_ ? sqlite3_column_name(statement_, column) : nullptr;
    return name ? name : "";
}

std::string_view SqliteStatement::columnTextView(int column) const
{
    if (!statement_) return {};
    // The text pointer first, then the byte count of that text form.
    const unsigned char* text = sqlite3_column_text(statement_, column);
    int length = sqlite3_column_bytes(statement_, column);
    // NULL and the empty text both come back as an empty view.
    if (!text || length <= 0) return {};
    return std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

long long SqliteStatement::columnInt(int column) const
{
    return statement_ ? sqlite3_column_int64(statement_, column) : 0;
}

}  // namespace platform
