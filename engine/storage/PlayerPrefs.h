// The key-value store: integers, floats and strings by key, kept in the table "player_prefs" of
// <data folder>/halfpipe.db. Get sees every Set at once; Save writes all changes since the last Save in
// one transaction and returns only once they are on disk. Changes not saved are lost if the process dies.
// A key holds one type: asking for another type gives the default. Main thread only.
//
// Before Open (or when the database could not be opened) the store works in memory and Save fails.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

class Database;

class PlayerPrefs {
public:
    PlayerPrefs() = delete;

    // Opens dataDir + "/halfpipe.db", creating the folder when missing, and loads every key.
    // - A file that is not a sound database is moved aside under a name no earlier copy has
    //   (halfpipe.db.corrupt-<time>[-n]) and a fresh one started; the keys that can still be read in the copy
    //   come over at once, the rows of other tables when their owners create them (CarryOverRecovered).
    //   What came over and what not is logged.
    // - A file or folder that cannot be written, holding a save that can be read, opens for reading only:
    //   the keys load, ReadOnly() is true and Save fails without writing.
    // - A row with a type code this build does not know is kept as text under "<key>.Unreadable" before
    //   anything can replace it.
    // False, logged, when no database could be opened; the store then keeps working in memory.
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

    // Commits every change since the last Save durably. False when it could not be written: the changes stay
    // pending for the next Save; the first failure of a run of them is logged, and the Save that works again.
    static bool Save();
    // True when the store was opened for reading only (see Open).
    static bool ReadOnly();

    // Keeps `text` under "<key>.Unreadable" (or ".Unreadable.2", ... when that holds another text) and saves;
    // returns the key used. For records that cannot be read, before a fresh one replaces them.
    static std::string KeepAside(const std::string& key, const std::string& text);
    // Carries the readable rows of every table of the open database not carried yet from the damaged copy
    // Open set aside, if any. The services call it once their tables exist.
    static void CarryOverRecovered();

    // The open database, shared with the services that keep tables of their own; nullptr when none is open.
    static engine::Database* Database();
    // The database file in use ("" when none is open).
    static std::string Path();

private:
    using Value = std::variant<int64_t, double, std::string>;
    static bool Recover(const std::string& path, const std::string& problem, std::map<std::string, Value>& loaded);
};

} // namespace engine
