/*
 * Runs the database writes of the local services so that a DatabaseError ends in a log line
 * instead of reaching the caller. Record gets the database from Open, hands it to the callback and
 * keeps a failure flag per service, which Open shares. The flag is cleared only once a callback
 * has finished, so opening alone does not count as recovery. Trimming is a separate call on a
 * database the caller already has.
 */
#include "engine/services/ServiceRecords.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/storage/Database.h"
#include "engine/storage/PlayerPrefs.h"

namespace engine::ServiceRecords {

namespace {
constexpr int64_t kMaxRowsLimit = 10'000'000;

// Back ends whose last record failed: their next failure stays quiet.
std::map<std::string, bool>& Failing() {
    static std::map<std::string, bool> failing;
    return failing;
}

int64_t ReadMaxRows() {
    std::string text;
    if (!Resources::TryLoadText(kSettingsResource, text)) return kDefaultMaxRows;
    try {
        const JsonValue root = Resources::LoadJson(kSettingsResource);
        const JsonValue* section = root.find("localRecords");
        if (!section) return kDefaultMaxRows;
        // The section may also be the bare number: 200 and { "maxRows": 200 } give the same bound.
        const JsonValue* v = section->isObject() ? section->find("maxRows") : section;
        if (!v) return kDefaultMaxRows;
        // The throw lands in the catch below, so a bad value ends as a log line and the default.
        if (!v->isInt() || v->asInt() < 1 || v->asInt() > kMaxRowsLimit)
            throw ResourceError(Resources::FindFile(kSettingsResource, {".json", ""}).value_or(kSettingsResource) +
                                ":" + std::to_string(v->line()) + ": localRecords.maxRows: " + v->Dump() +
                                " is not a whole number in 1.." + std::to_string(kMaxRowsLimit));
        return v->asInt();
    } catch (const std::exception& e) {
        Log::Error(std::string(e.what()) + "; keeping " + std::to_string(kDefaultMaxRows) + " rows");
        return kDefaultMaxRows;
    }
}
} // namespace

double UtcNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Database* Open(const char* who, const std::string& schema) {
    Database* db = PlayerPrefs::Database();
    if (!db || PlayerPrefs::ReadOnly()) {
        if (!Failing()[who]) Log::Error(std::string(who) + ": no database can be written; nothing recorded");
        Failing()[who] = true;
        return nullptr;
    }
    // The schema runs first because the carry-over fills only tables that already exist in the
    // open database.
    db->Exec(schema);
    PlayerPrefs::CarryOverRecovered();
    return db;
}

void Record(const char* who, const std::string& schema, const char* what,
            const std::function<void(Database&)>& record) {
    try {
        Database* db = Open(who, schema);
        if (!db) return;
        record(*db);
        if (Failing()[who]) Log::Info(std::string(who) + ": recording again");
        Failing()[who] = false;
    } catch (const DatabaseError& e) {
        if (!Failing()[who]) Log::Error(std::string(who) + ": " + what + " not recorded: " + e.what());
        Failing()[who] = true;
    }
}

int64_t MaxRows() {
    static const int64_t rows = ReadMaxRows();
    return rows;
}

void KeepNewest(Database& db, int64_t maxRows, const char* table, const char* childTable, const char* childKey) {
    HP_ASSERT(maxRows >= 1, "the row bound comes checked from the settings");
    Statement range = db.Prepare(std::string("SELECT min(id), max(id) FROM ") + table);
    // On an empty table min and max still return one row, holding NULLs.
    if (!range.Step() || range.IsNull(0)) return;
    const int64_t first = range.Int(0), last = range.Int(1);
    // The span of ids stands for the row count, so gaps count as rows.
    if (last - first + 1 <= maxRows) return;
    // Everything at or below the cut goes: the newest nine tenths of the bound stay.
    const int64_t cut = last - std::max<int64_t>(1, maxRows * 9 / 10);
    // With maxRows 5000 and ids 1 to 5001 the cut is 501: 4500 rows stay, and 500 more fit before
    // the next trim.
    db.Prepare(std::string("DELETE FROM ") + table + " WHERE id <= ?").Bind(1, cut).Run();
    if (childTable)
        db.Prepare(std::string("DELETE FROM ") + childTable + " WHERE " + childKey + " <= ?").Bind(1, cut).Run();
}

} // namespace engine::ServiceRecords
