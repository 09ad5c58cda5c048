// The key-value store: integers, floats and strings by key, kept in the table "player_prefs" of
// <data folder>/halfpipe.db. Get sees every Set at once; Save writes all changes since the last Save in
// one transaction and returns only once they are on disk. Changes not saved are lost if the process dies.
// A key holds one type: asking for another type gives the default. Main thread only.
//
// Before Open (or when the database could not be opened) the store works in memory and Save fails.
#pragma once

#include <string>

namespace engine {

class Database;

class PlayerPrefs {
public:
    PlayerPrefs() = delete;

    // Opens dataDir + "/halfpipe.db", creating the folder when missing, and loads every key. A file that is
    // not a sound database is moved aside (halfpipe.db.corrupt-<time>) and a fresh one started; both are
    // logged. False, logged, when no database could be opened; the store then keeps working in memory.
    static bool Open(const std::string& dataDir);
    // Saves what is pending, then closes. Keys stay readable in memory.
    static void Close();

    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Commits every change since the last Save durably. False, logged, when it could not be written (the
    // changes stay pending for the next Save).
    static bool Save();

    // The open database, shared with the services that keep tables of their own; nullptr when none is open.
    static engine::Database* Database();
    // The database file in use ("" when none is open).
    static std::string Path();
};

} // namespace engine
