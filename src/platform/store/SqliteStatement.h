#pragma once

#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace platform {

class Value;

// One prepared statement, kept and run again with new parameters. Parameters are numbered
// from 1 and columns from 0, as SQLite numbers them. Texts are bound and read with their
// explicit length, so any byte (an embedded NUL included) goes in and comes back unchanged.
class SqliteStatement {
public:
    enum class Step { Row, Done, Failed };

    SqliteStatement() = default;
    explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return statement_ != nullptr; }

    // Ends the last run and clears its parameters, releasing what a query held open.
    void reset();

    bool bindText(int index, std::string_view text);
    bool bindInt(int index, long long value);
    // Numbers as integers (or as their decimal text when they do not fit), texts and data as
    // they are, collections as their JSON text, and no value as the empty text, never NULL.
    bool bindValue(int index, const Value& value);

    Step step();
    // Steps a statement that returns no rows to its end; false when it failed.
    bool run();

    int columnCount() const;
    std::string columnName(int column) const;
    // The column of the current row as text (integers in decimal, NULL as the empty text).
    // The view lasts until the next step or reset.
    std::string_view columnTextView(int column) const;
    std::string columnText(int column) const { return std::string(columnTextView(column)); }
    long long columnInt(int column) const;

private:
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace platform
