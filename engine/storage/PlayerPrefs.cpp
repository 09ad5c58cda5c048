#include "engine/storage/PlayerPrefs.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <variant>

#include "engine/core/Log.h"
#include "engine/platform/DataPaths.h"
#include "engine/storage/Database.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace engine {

namespace {

using Value = std::variant<int64_t, double, std::string>;

struct Store {
    std::map<std::string, Value> values;
    // Keys changed since the last Save: a value to write, or nullopt to delete.
    std::map<std::string, std::optional<Value>> pending;
    bool clearAll = false;
    std::unique_ptr<Database> db;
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

void LoadAll(Database& db, std::map<std::string, Value>& into) {
    Statement st = db.Prepare("SELECT key, type, value FROM player_prefs");
    while (st.Step()) {
        std::string key = st.Text(0);
        switch (st.Int(1)) {
        case 0:
            into[key] = st.Int(2);
            break;
        case 1:
            into[key] = st.Double(2);
            break;
        case 2:
            into[key] = st.Text(2);
            break;
        default:
            Log::Warning(db.path() + ": key \"" + key + "\" has an unknown type and is ignored");
            break;
        }
    }
}

std::unique_ptr<Database> OpenDatabase(const std::string& path) {
    auto db = std::make_unique<Database>();
    db->Open(path);
    CreateSchema(*db);
    return db;
}

// A file that is not a sound database is kept beside the new one, so nothing in it is lost for good.
std::string MoveAside(const std::string& path) {
    namespace fs = std::filesystem;
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    std::string aside = path + ".corrupt-" + std::to_string(now.count());
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) return "";
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(path + suffix, ec);
    return aside;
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
    std::string path = dataDir + "/halfpipe.db";
    std::string error;
    if (!DataPaths::EnsureDir(dataDir, &error)) {
        Log::Error("PlayerPrefs: cannot use the data folder " + dataDir + ": " + error);
        return false;
    }
    std::map<std::string, Value> loaded;
    try {
        s.db = OpenDatabase(path);
        LoadAll(*s.db, loaded);
    } catch (const DatabaseError& e) {
        s.db.reset();
        if (e.kind != DatabaseError::Kind::Corrupt) {
            Log::Error(std::string("PlayerPrefs: ") + e.what());
            return false;
        }
        std::string aside = MoveAside(path);
        if (aside.empty()) {
            Log::Error(std::string("PlayerPrefs: ") + e.what() + "; it could not be moved aside");
            return false;
        }
        Log::Error(std::string("PlayerPrefs: ") + e.what() + "; moved it to " + aside + " and started afresh");
        try {
            s.db = OpenDatabase(path);
            loaded.clear();
        } catch (const DatabaseError& e2) {
            s.db.reset();
            Log::Error(std::string("PlayerPrefs: ") + e2.what());
            return false;
        }
    }
    // Values set before Open are kept on top of what the file holds, and stay pending.
    for (auto& [key, v] : s.pending)
        if (!v) loaded.erase(key);
    if (s.clearAll) loaded.clear();
    for (auto& [key, v] : s.values)
        if (s.pending.count(key)) loaded[key] = v;
    s.values = std::move(loaded);
    return true;
}

void PlayerPrefs::Close() {
    Store& s = S();
    if (!s.db) return;
    Save();
    s.db.reset();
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
    if (!s.clearAll && s.pending.empty()) return true;
    try {
        Database::Transaction tx(*s.db);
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
        Log::Error(std::string("PlayerPrefs: could not save: ") + e.what());
        return false;
    }
    s.pending.clear();
    s.clearAll = false;
    return true;
}

Database* PlayerPrefs::Database() { return S().db.get(); }

std::string PlayerPrefs::Path() { return S().db ? S().db->path() : std::string(); }

} // namespace engine
