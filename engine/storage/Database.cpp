#include "engine/storage/Database.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include <sqlite3.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__
// The page's files live in memory; the folder the save database sits in is mirrored to IndexedDB, and
// only what has been copied there survives a reload. Each commit asks for a copy. The copy starts on a
// later turn of the page's event loop, after the commit has finished, and the copy of all files is one
// IndexedDB transaction, so a reload keeps the last copied commit whole. Requests during a copy merge into
// one more copy after it. Module.hpStorage tells the page (and the browser test) whether a copy is due.
EM_JS(void, RequestBrowserStorageCopy, (), {
    var st = Module.hpStorage || (Module.hpStorage = {busy : false, again : false, copies : 0, failures : 0});
    if (st.busy) {
        st.again = true;
        return;
    }
    st.busy = true;
    function copy() {
        FS.syncfs(
            false, function(err) {
                if (err) {
                    st.failures++;
                    console.error("ERROR: the saved game could not be copied to the browser's storage: " + err);
                } else {
                    st.copies++;
                }
                if (st.again) {
                    st.again = false;
                    setTimeout(copy, 0);
                } else {
                    st.busy = false;
                }
            });
    }
    setTimeout(copy, 0);
});

int OnCommit(void*) {
    RequestBrowserStorageCopy();
    return 0; // go on with the commit
}
#endif

DatabaseError::Kind KindOf(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return DatabaseError::Kind::Corrupt;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return DatabaseError::Kind::CannotOpen;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseError::Kind::Busy;
    default:
        return DatabaseError::Kind::Other;
    }
}

bool OnlyBlanks(const char* p, const char* end) {
    for (; p < end; ++p)
        if (*p != ';' && !std::isspace(static_cast<unsigned char>(*p))) return false;
    return true;
}

} // namespace

// ---- Statement ----

Statement::Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_) { o.stmt_ = nullptr; }

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        sqlite3_finalize(stmt_);
        db_ = o.db_;
        stmt_ = o.stmt_;
        o.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::Check(int rc, const char* what) const {
    if (rc != SQLITE_OK) throw db_->Error(rc, what);
}

Statement& Statement::Bind(int index, int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value), "bind");
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    Check(sqlite3_bind_double(stmt_, index, value), "bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
    return *this;
}

Statement& Statement::Bind(int index, std::nullptr_t) {
    Check(sqlite3_bind_null(stmt_, index), "bind");
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw db_->Error(rc, std::string("cannot run \"") + sqlite3_sql(stmt_) + "\"");
}

void Statement::Run() {
    while (Step()) {}
}

void Statement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Statement& Statement::BindColumn(int index, const Statement& from, int column) {
    Check(sqlite3_bind_value(stmt_, index, sqlite3_column_value(from.stmt_, column)), "bind");
    return *this;
}

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

Statement::ColumnType Statement::Type(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return ColumnType::Integer;
    case SQLITE_FLOAT:
        return ColumnType::Real;
    case SQLITE_TEXT:
        return ColumnType::Text;
    case SQLITE_BLOB:
        return ColumnType::Blob;
    default:
        return ColumnType::Null;
    }
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::Double(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::Text(int column) const {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

// ---- Database ----

Database::~Database() { Close(); }

DatabaseError Database::Error(int rc, const std::string& what) const {
    std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return DatabaseError(KindOf(rc), path_ + ": " + what + ": " + detail);
}

sqlite3* Database::Handle() const {
    if (!db_) throw DatabaseError(DatabaseError::Kind::Other, "no database is open");
    return db_;
}

void Database::Open(const std::string& path) {
    Close();
    namespace fs = std::filesystem;
    path_ = path;
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) throw DatabaseError(DatabaseError::Kind::CannotOpen, path + ": cannot create its folder: " + ec.message());
    if (fs::is_directory(path, ec)) {
        throw DatabaseError(DatabaseError::Kind::Corrupt, path + ": is a directory, not a database file");
    }

    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    try {
        if (rc != SQLITE_OK) throw Error(rc, "cannot open");
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, 2000); // someone inspecting the file with sqlite3 may hold a lock briefly
        // The first read of the header is where a file that is not a database shows itself.
#ifdef __EMSCRIPTEN__
        // The page's file system cannot share the log's index in memory; a rollback journal needs none,
        // and the file is copied to the browser's storage only between transactions.
        Exec("PRAGMA journal_mode=DELETE");
        sqlite3_commit_hook(db_, OnCommit, nullptr);
#else
        Exec("PRAGMA journal_mode=WAL");
#endif
        // Sync the log on every commit: a commit that returned survives a kill or a power cut.
        Exec("PRAGMA synchronous=FULL");
        Statement check = Prepare("PRAGMA quick_check");
        std::string problems;
        while (check.Step()) {
            std::string line = check.Text(0);
            if (line == "ok") break;
            problems += (problems.empty() ? "" : "; ") + line;
        }
        if (!problems.empty()) throw DatabaseError(DatabaseError::Kind::Corrupt, path + ": damaged: " + problems);
    } catch (...) {
        Close();
        throw;
    }
}

namespace {
// A file path as an SQLite URI: the characters a URI gives a meaning are escaped.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7F) {
            static const char* hex = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}
} // namespace

void Database::OpenReadOnly(const std::string& path) {
    Close();
    path_ = path;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw DatabaseError(DatabaseError::Kind::CannotOpen, path + ": no database file to read");
    // A log file of committed changes is read with it; where none can be attached (a folder that cannot
    // be written), the file is read as it stands.
    for (const char* suffix : {"", "?immutable=1"}) {
        const std::string uri = FileUri(path) + suffix;
        int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_OK) return;
        DatabaseError error = Error(rc, "cannot read");
        Close();
        if (*suffix) throw error;
    }
}

bool Database::IsReadOnly() const { return sqlite3_db_readonly(Handle(), "main") == 1; }

void Database::Close() {
    if (!db_) return;
    sqlite3_close_v2(db_); // statements still alive keep the connection until they are finalized
    db_ = nullptr;
}

void Database::Exec(const std::string& sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(Handle(), sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string what = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw DatabaseError(KindOf(rc), path_ + ": cannot run \"" + sql + "\": " + what);
    }
}

Statement Database::Prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(Handle(), sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) throw Error(rc, "cannot prepare \"" + std::string(sql) + "\"");
    Statement s(this, stmt);
    if (!stmt) throw DatabaseError(DatabaseError::Kind::Other, path_ + ": empty statement");
    // One statement per Prepare: trailing text would silently never run.
    if (!OnlyBlanks(tail, sql.data() + sql.size())) {
        throw DatabaseError(DatabaseError::Kind::Other,
                            path_ + ": more than one statement in \"" + std::string(sql) + "\"");
    }
    return s;
}

int64_t Database::LastInsertRowId() const { return sqlite3_last_insert_rowid(Handle()); }

int64_t Database::Changes() const { return sqlite3_changes64(Handle()); }

// ---- Transaction ----

Database::Transaction::Transaction(Database& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

Database::Transaction::~Transaction() {
    // SQLite may already have rolled back by itself after an I/O error; then there is nothing to undo.
    if (!done_ && db_.db_ && !sqlite3_get_autocommit(db_.db_))
        sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::Commit() {
    db_.Exec("COMMIT");
    done_ = true;
}

} // namespace engine
