#include "engine/storage/PlayerPrefs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include <fcntl.h>

#include "engine/core/Log.h"
#include "engine/platform/DataPaths.h"
#include "engine/storage/Database.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace engine {

namespace {

using Value = std::variant<int64_t, double, std::string>;
constexpr const char* kTable = "player_prefs";

struct Store {
    std::map<std::string, Value> values;
    // Keys changed since the last Save: a value to write, or nullopt to delete.
    std::map<std::string, std::optional<Value>> pending;
    bool clearAll = false;
    std::unique_ptr<Database> db;
    bool readOnly = false;     // the save was read from a folder that cannot be written
    bool saveFailing = false;  // the last Save could not write; logged once until one succeeds
    std::string recoveredFrom; // the damaged copy set aside at Open, whose other tables are carried later
    std::set<std::string> carried;
};

Store& S() {
    static Store store;
    return store;
}

void CreateSchema(Database& db) {
    // type: 0 integer, 1 float, 2 string; the value column keeps SQLite's own type for inspection.
    db.Exec("CREATE TABLE IF NOT EXISTS player_prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
            "value NOT NULL)");
}

// One stored row as a value; nullopt for a type code this build does not know.
std::optional<Value> ReadValue(const Statement& st, int type, int value) {
    switch (st.Int(type)) {
    case 0:
        return Value(st.Int(value));
    case 1:
        return Value(st.Double(value));
    case 2:
        return Value(st.Text(value));
    default:
        return std::nullopt;
    }
}

// Rows with a type code this build does not know are returned apart, so they can be kept aside before
// anything replaces them.
void LoadAll(Database& db, std::map<std::string, Value>& into, std::map<std::string, std::string>& unknown) {
    Statement st = db.Prepare("SELECT key, type, value FROM player_prefs");
    while (st.Step()) {
        std::string key = st.Text(0);
        if (std::optional<Value> v = ReadValue(st, 1, 2))
            into[key] = std::move(*v);
        else
            unknown[key] = "type " + std::to_string(st.Int(1)) + ": " + st.Text(2);
    }
}

std::unique_ptr<Database> OpenDatabase(const std::string& path) {
    auto db = std::make_unique<Database>();
    db->Open(path);
    if (!db->IsReadOnly()) CreateSchema(*db);
    return db;
}

// A name beside `path` that no earlier copy has: "<path>.corrupt-<seconds>", then "-2", "-3", ...
// The rename never replaces an existing file, so two copies in one second both survive.
std::string MoveAside(const std::string& path) {
    namespace fs = std::filesystem;
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    const std::string base = path + ".corrupt-" + std::to_string(now.count());
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(aside, ec) || fs::exists(aside + "-wal", ec)) continue;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
            if (errno == EEXIST) continue;
            if (errno != EINVAL && errno != ENOSYS) return "";
            // A file system without the no-replace rename: the check above stands for it.
            fs::rename(path, aside, ec);
            if (ec) return "";
        }
#else
        // No no-replace rename here (the browser's file system has one page and one game): the check above
        // stands for it.
        fs::rename(path, aside, ec);
        if (ec) return "";
#endif
        // Committed changes not yet in the main file live in its log, which goes with it; the index of
        // the log is rebuilt from the log.
        fs::rename(path + "-wal", aside + "-wal", ec);
        fs::remove(path + "-shm", ec);
        return aside;
    }
    return "";
}

// The rows of player_prefs that can still be read in a damaged copy: a scan of the table up to the first
// damaged page, then every key its index still lists, one lookup each, so a damaged page costs only its
// own rows. `lost` counts keys the index lists whose rows cannot be read.
std::map<std::string, Value> ReadablePrefs(Database& damaged, int& lost, bool& complete) {
    std::map<std::string, Value> rows;
    lost = 0;
    complete = true;
    try {
        Statement st = damaged.Prepare("SELECT key, type, value FROM player_prefs");
        while (st.Step())
            if (std::optional<Value> v = ReadValue(st, 1, 2)) rows[st.Text(0)] = std::move(*v);
    } catch (const DatabaseError&) { complete = false; }
    std::vector<std::string> keys;
    try {
        Statement st = damaged.Prepare("SELECT key FROM player_prefs INDEXED BY sqlite_autoindex_player_prefs_1");
        while (st.Step()) keys.push_back(st.Text(0));
    } catch (const DatabaseError&) { complete = false; }
    for (const std::string& key : keys) {
        if (rows.count(key)) continue;
        try {
            Statement st = damaged.Prepare("SELECT type, value FROM player_prefs WHERE key = ?");
            st.Bind(1, key);
            if (st.Step())
                if (std::optional<Value> v = ReadValue(st, 0, 1)) rows[key] = std::move(*v);
        } catch (const DatabaseError&) {}
        if (!rows.count(key)) ++lost;
    }
    return rows;
}

std::string Quoted(const std::string& identifier) {
    std::string out = "\"";
    for (char c : identifier) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::vector<std::string> Columns(Database& db, const std::string& table) {
    std::vector<std::string> names;
    Statement st = db.Prepare("SELECT name FROM pragma_table_info(?)");
    st.Bind(1, table);
    while (st.Step()) names.push_back(st.Text(0));
    return names;
}

// Copies the rows of `table` that can be read from the damaged copy into the open database, which has the
// table with this build's schema; the columns both have are copied. Logs what came over.
void CarryTable(Database& damaged, Database& db, const std::string& table) {
    std::vector<std::string> theirs;
    try {
        theirs = Columns(damaged, table);
    } catch (const DatabaseError&) {}
    if (theirs.empty()) return; // the damaged copy had no such table, or its schema cannot be read
    std::string names;
    for (const std::string& c : Columns(db, table))
        if (std::find(theirs.begin(), theirs.end(), c) != theirs.end())
            names += (names.empty() ? "" : ", ") + Quoted(c);
    if (names.empty()) return;
    const int count = static_cast<int>(std::count(names.begin(), names.end(), ',')) + 1;
    std::string marks;
    for (int i = 0; i < count; ++i) marks += i ? ", ?" : "?";
    int64_t copied = 0;
    bool complete = true;
    try {
        Database::Transaction tx(db);
        Statement put =
            db.Prepare("INSERT OR IGNORE INTO " + Quoted(table) + " (" + names + ") VALUES (" + marks + ")");
        try {
            Statement get = damaged.Prepare("SELECT " + names + " FROM " + Quoted(table));
            while (get.Step()) {
                for (int i = 0; i < count; ++i) put.BindColumn(i + 1, get, i);
                put.Run();
                put.Reset();
                ++copied;
            }
        } catch (const DatabaseError&) { complete = false; }
        tx.Commit();
    } catch (const DatabaseError& e) {
        Log::Error("PlayerPrefs: rows of " + table + " could not be carried over: " + e.what());
        return;
    }
    Log::Warning("PlayerPrefs: recovered " + std::to_string(copied) + " rows of " + table + " from " + damaged.path() +
                 (complete ? "" : "; the rest could not be read"));
}

// Keeps `text` under "<key>.Unreadable", or "<key>.Unreadable.2", ... when that holds another text.
std::string AsideKey(const std::string& key, const std::string& text) {
    std::string backup = key + ".Unreadable";
    auto taken = [&](const std::string& k) {
        auto it = S().values.find(k);
        return it != S().values.end() &&
               !(std::holds_alternative<std::string>(it->second) && std::get<std::string>(it->second) == text);
    };
    for (int n = 2; taken(backup); ++n) backup = key + ".Unreadable." + std::to_string(n);
    return backup;
}

void Mark(const std::string& key, std::optional<Value> v) { S().pending[key] = std::move(v); }

#ifdef __EMSCRIPTEN__
// A hidden page may be closed without another word (phones discard background tabs): save on hiding.
void SaveWhenThePageHides() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    emscripten_set_visibilitychange_callback(nullptr, false,
                                             [](int, const EmscriptenVisibilityChangeEvent* e, void*) -> EM_BOOL {
                                                 if (e->hidden) PlayerPrefs::Save();
                                                 return false;
                                             });
}
#endif

} // namespace

bool PlayerPrefs::Open(const std::string& dataDir) {
    Close();
#ifdef __EMSCRIPTEN__
    SaveWhenThePageHides();
#endif
    Store& s = S();
    s.readOnly = false;
    s.recoveredFrom.clear();
    s.carried.clear();
    const std::string path = dataDir + "/halfpipe.db";
    std::string error;
    if (!DataPaths::EnsureDir(dataDir, &error)) {
        Log::Error("PlayerPrefs: cannot use the data folder " + dataDir + ": " + error);
        return false;
    }
    std::map<std::string, Value> loaded;
    std::map<std::string, std::string> unknown;
    try {
        s.db = OpenDatabase(path);
        if (s.db->IsReadOnly())
            throw DatabaseError(DatabaseError::Kind::CannotOpen, path + ": the file cannot be written");
        LoadAll(*s.db, loaded, unknown);
    } catch (const DatabaseError& e) {
        s.db.reset();
        loaded.clear();
        unknown.clear();
        if (e.kind == DatabaseError::Kind::Corrupt) {
            if (!Recover(path, e.what(), loaded)) return false;
        } else {
            // A folder or file that cannot be written: the save it holds is still read, nothing is saved.
            try {
                s.db = std::make_unique<engine::Database>();
                s.db->OpenReadOnly(path);
                LoadAll(*s.db, loaded, unknown);
            } catch (const DatabaseError&) {
                s.db.reset();
                Log::Error(std::string("PlayerPrefs: ") + e.what());
                return false;
            }
            s.readOnly = true;
            Log::Error(std::string("PlayerPrefs: ") + e.what() + "; the saved progress is read, nothing will be saved");
        }
    }
    // Values set before Open are kept on top of what the file holds, and stay pending.
    for (auto& [key, v] : s.pending)
        if (!v) loaded.erase(key);
    if (s.clearAll) loaded.clear();
    for (auto& [key, v] : s.values)
        if (s.pending.count(key)) loaded[key] = v;
    s.values = std::move(loaded);
    // A row this build cannot read is kept as text beside it; the row itself stays until its key is set.
    for (const auto& [key, text] : unknown) {
        Log::Warning(path + ": key \"" + key + "\" has an unknown type; kept under " + KeepAside(key, text));
    }
    return true;
}

bool PlayerPrefs::Recover(const std::string& path, const std::string& problem, std::map<std::string, Value>& loaded) {
    Store& s = S();
    const std::string aside = MoveAside(path);
    if (aside.empty()) {
        Log::Error("PlayerPrefs: " + problem + "; it could not be moved aside");
        return false;
    }
    Log::Error("PlayerPrefs: " + problem + "; moved it to " + aside + " and started afresh");
    try {
        s.db = OpenDatabase(path);
    } catch (const DatabaseError& e2) {
        s.db.reset();
        Log::Error(std::string("PlayerPrefs: ") + e2.what());
        return false;
    }
    // What the damaged copy still holds comes over, the save first: the player's own rows now, the
    // tables of the services when they open theirs.
    engine::Database damaged;
    try {
        damaged.OpenReadOnly(aside);
    } catch (const DatabaseError& e) {
        Log::Warning("PlayerPrefs: nothing could be read from " + aside + ": " + e.what());
        return true;
    }
    int lost = 0;
    bool complete = true;
    loaded = ReadablePrefs(damaged, lost, complete);
    try {
        engine::Database::Transaction tx(*s.db);
        Statement put = s.db->Prepare("INSERT OR REPLACE INTO player_prefs (key, type, value) VALUES (?, ?, ?)");
        for (auto& [key, v] : loaded) {
            put.Bind(1, key).Bind(2, static_cast<int64_t>(v.index()));
            std::visit([&](auto& x) { put.Bind(3, x); }, v);
            put.Run();
            put.Reset();
        }
        tx.Commit();
    } catch (const DatabaseError& e) {
        Log::Error(std::string("PlayerPrefs: the recovered keys could not be written; they stay pending: ") + e.what());
        for (auto& [key, v] : loaded) s.pending[key] = v;
    }
    std::string lostText = lost > 0 ? "; " + std::to_string(lost) + " keys could not be read" : "";
    if (!complete && lost == 0) lostText = "; some keys may not have been readable";
    Log::Warning("PlayerPrefs: recovered " + std::to_string(loaded.size()) + " keys from " + aside + lostText);
    s.recoveredFrom = aside;
    s.carried.insert(kTable);
    return true;
}

void PlayerPrefs::CarryOverRecovered() {
    Store& s = S();
    if (s.recoveredFrom.empty() || !s.db) return;
    std::vector<std::string> tables;
    try {
        Statement st = s.db->Prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
        while (st.Step()) tables.push_back(st.Text(0));
    } catch (const DatabaseError&) { return; }
    std::vector<std::string> fresh;
    for (const std::string& t : tables)
        if (!s.carried.count(t)) fresh.push_back(t);
    if (fresh.empty()) return;
    engine::Database damaged;
    try {
        damaged.OpenReadOnly(s.recoveredFrom);
    } catch (const DatabaseError&) {
        s.recoveredFrom.clear();
        return;
    }
    for (const std::string& t : fresh) {
        s.carried.insert(t);
        CarryTable(damaged, *s.db, t);
    }
}

std::string PlayerPrefs::KeepAside(const std::string& key, const std::string& text) {
    const std::string backup = AsideKey(key, text);
    SetString(backup, text);
    Save();
    return backup;
}

bool PlayerPrefs::ReadOnly() { return S().readOnly; }

void PlayerPrefs::Close() {
    Store& s = S();
    if (!s.db) return;
    Save();
    s.db.reset();
    s.readOnly = false;
    s.saveFailing = false;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    S().values[key] = static_cast<int64_t>(value);
    Mark(key, static_cast<int64_t>(value));
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    auto it = S().values.find(key);
    if (it == S().values.end() || !std::holds_alternative<int64_t>(it->second)) return defaultValue;
    return static_cast<int>(std::get<int64_t>(it->second));
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    S().values[key] = static_cast<double>(value);
    Mark(key, static_cast<double>(value));
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    auto it = S().values.find(key);
    if (it == S().values.end() || !std::holds_alternative<double>(it->second)) return defaultValue;
    return static_cast<float>(std::get<double>(it->second));
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    S().values[key] = value;
    Mark(key, value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    auto it = S().values.find(key);
    if (it == S().values.end() || !std::holds_alternative<std::string>(it->second)) return defaultValue;
    return std::get<std::string>(it->second);
}

bool PlayerPrefs::HasKey(const std::string& key) { return S().values.count(key) != 0; }

void PlayerPrefs::DeleteKey(const std::string& key) {
    S().values.erase(key);
    Mark(key, std::nullopt);
}

void PlayerPrefs::DeleteAll() {
    Store& s = S();
    s.values.clear();
    s.pending.clear();
    s.clearAll = true;
}

bool PlayerPrefs::Save() {
    Store& s = S();
    if (!s.db) {
        Log::Error("PlayerPrefs: nothing saved, no database is open");
        return false;
    }
    if (s.readOnly) return false; // said once at Open
    if (!s.clearAll && s.pending.empty()) return true;
    try {
        engine::Database::Transaction tx(*s.db);
        if (s.clearAll) s.db->Exec("DELETE FROM player_prefs");
        Statement put = s.db->Prepare("INSERT OR REPLACE INTO player_prefs (key, type, value) VALUES (?, ?, ?)");
        Statement del = s.db->Prepare("DELETE FROM player_prefs WHERE key = ?");
        for (auto& [key, v] : s.pending) {
            if (!v) {
                del.Bind(1, key).Run();
                del.Reset();
                continue;
            }
            put.Bind(1, key).Bind(2, static_cast<int64_t>(v->index()));
            std::visit([&](auto& x) { put.Bind(3, x); }, *v);
            put.Run();
            put.Reset();
        }
        tx.Commit();
    } catch (const DatabaseError& e) {
        // A full disk fails every save until space comes back: said once, not at every save point.
        if (!s.saveFailing) Log::Error(std::string("PlayerPrefs: could not save: ") + e.what());
        s.saveFailing = true;
        return false;
    }
    if (s.saveFailing) Log::Info("PlayerPrefs: saved again");
    s.saveFailing = false;
    s.pending.clear();
    s.clearAll = false;
    return true;
}

Database* PlayerPrefs::Database() { return S().db.get(); }

std::string PlayerPrefs::Path() { return S().db ? S().db->path() : std::string(); }

} // namespace engine
