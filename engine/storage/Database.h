// One SQLite database file shared by the key-value store and the local analytics and attribution back
// ends, each with tables of its own. Values reach SQL only as bound parameters. Committed transactions
// are durable: the journal is synced on every commit, so a process killed right after a commit keeps it.
// One thread at a time (the main thread); statements must not outlive their database.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class DatabaseError : public std::runtime_error {
public:
    enum class Kind {
        Corrupt,    // the file is not a database or is damaged
        CannotOpen, // missing folder rights, a directory in the file's place, ...
        Busy,       // another process holds the lock
        Other,
    };
    DatabaseError(Kind kind, const std::string& what) : std::runtime_error(what), kind(kind) {}
    Kind kind;
};

class Database;

// A prepared statement. Parameters are numbered from 1, columns from 0.
class Statement {
public:
    enum class ColumnType { Null, Integer, Real, Text, Blob };

    Statement() = default;
    Statement(Statement&& o) noexcept;
    Statement& operator=(Statement&& o) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
    Statement& Bind(int index, double value); // SQLite stores NaN as NULL
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, std::nullptr_t);
    Statement& BindNull(int index) { return Bind(index, nullptr); }
    // Binds column `column` of another statement's current row as it is, whatever its type.
    Statement& BindColumn(int index, const Statement& from, int column);

    // Runs to the next row: true when a row is ready to read, false when the statement has finished.
    bool Step();
    // Runs a statement that returns no rows (or whose rows are not wanted) to its end.
    void Run();
    // Makes the statement ready to run again; bound values are cleared.
    void Reset();

    int ColumnCount() const;
    ColumnType Type(int column) const;
    bool IsNull(int column) const { return Type(column) == ColumnType::Null; }
    int64_t Int(int column) const;
    double Double(int column) const;
    std::string Text(int column) const;

private:
    friend class Database;
    Statement(Database* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    void Check(int rc, const char* what) const;

    Database* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Opens or creates the file (and its folders) and checks that it is a sound database. Throws
    // DatabaseError naming the file; the object stays closed then.
    void Open(const std::string& path);
    // Opens an existing file for reading only, without checking it (a damaged file is read for what can
    // still be read, a folder that cannot be written for the save it holds). Throws DatabaseError.
    void OpenReadOnly(const std::string& path);
    void Close();
    // True when the file is open for reading only (OpenReadOnly, or a file the process may not write).
    bool IsReadOnly() const;
    bool IsOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    // Runs SQL text without parameters (schema statements); never build it from outside data.
    void Exec(const std::string& sql);
    Statement Prepare(std::string_view sql);

    int64_t LastInsertRowId() const;
    int64_t Changes() const; // rows changed by the last statement

    // BEGIN IMMEDIATE on construction; rolls back on destruction unless committed. Not nestable.
    class Transaction {
    public:
        explicit Transaction(Database& db);
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction();
        void Commit();

    private:
        Database& db_;
        bool done_ = false;
    };

private:
    friend class Statement;
    DatabaseError Error(int rc, const std::string& what) const;
    sqlite3* Handle() const;

    sqlite3* db_ = nullptr;
    std::string path_;
};

} // namespace engine
