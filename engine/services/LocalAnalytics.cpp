/*
 * Turns each call into rows through one Record helper, which passes the schema and a callback to
 * ServiceRecords; the callback does the writing with the database it is given. The dependency
 * check uses the same path with an empty job: that its callback ran at all is the proof that
 * recording works.
 */
#include "engine/services/LocalAnalytics.h"

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/services/ServiceRecords.h"
#include "engine/storage/Database.h"

namespace engine::LocalAnalytics {

namespace {
// The value column has no declared type, so SQLite keeps each value as the integer, real or text
// that was bound.
const char* kSchema = "CREATE TABLE IF NOT EXISTS analytics_events (id INTEGER PRIMARY KEY, recorded_at REAL NOT NULL, "
                      "name TEXT NOT NULL);"
                      "CREATE TABLE IF NOT EXISTS analytics_event_params (event_id INTEGER NOT NULL, position INTEGER "
                      "NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL, value);"
                      "CREATE TABLE IF NOT EXISTS analytics_user_properties (id INTEGER PRIMARY KEY, recorded_at REAL "
                      "NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL);";

const char* KindName(AnalyticsParameter::Kind k) {
    switch (k) {
    case AnalyticsParameter::Kind::Int:
        return "int";
    case AnalyticsParameter::Kind::Double:
        return "double";
    case AnalyticsParameter::Kind::String:
        return "string";
    }
    return "string";
}

void Record(const char* what, const std::function<void(Database&)>& f) {
    ServiceRecords::Record("LocalAnalytics", kSchema, what, f);
}

// The callback is taken by value so that it lives in the coroutine across the wait. Waiting first
// means done never runs inside the caller's own call.
Routine CoCheck(std::function<void(const std::string&)> done) {
    co_await NextFrame();
    std::string status = kStatusUnavailable;
    Record("dependency check", [&](Database&) { status = kStatusAvailable; });
    done(status);
}
} // namespace

void CheckAndFixDependenciesAsync(std::function<void(const std::string& status)> done) {
    StartRoutine(nullptr, CoCheck(std::move(done)));
}

void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
    Record("event", [&](Database& db) {
        // Event, parameters and trimming share one transaction, so an event is not stored with
        // only some of its parameters.
        Database::Transaction tx(db);
        db.Prepare("INSERT INTO analytics_events (recorded_at, name) VALUES (?, ?)")
            .Bind(1, ServiceRecords::UtcNow())
            .Bind(2, name)
            .Run();
        // Must be read before the parameter inserts, which change the last row id themselves.
        int64_t id = db.LastInsertRowId();
        Statement put = db.Prepare(
            "INSERT INTO analytics_event_params (event_id, position, name, type, value) VALUES (?, ?, ?, ?, ?)");
        // Keeps the caller's order (0, 1, 2...), which a table does not guarantee by itself.
        int position = 0;
        for (const AnalyticsParameter& p : parameters) {
            put.Bind(1, id).Bind(2, position++).Bind(3, p.name).Bind(4, KindName(p.kind));
            switch (p.kind) {
            case AnalyticsParameter::Kind::Int:
                put.Bind(5, p.intValue);
                break;
            case AnalyticsParameter::Kind::Double:
                put.Bind(5, p.doubleValue);
                break;
            case AnalyticsParameter::Kind::String:
                put.Bind(5, p.stringValue);
                break;
            }
            put.Run();
            // The prepared statement has to be reset before the next parameter can be bound to it.
            put.Reset();
        }
        ServiceRecords::KeepNewest(db, ServiceRecords::MaxRows(), "analytics_events", "analytics_event_params",
                                   "event_id");
        tx.Commit();
    });
}

// Adds a row instead of updating: setting a name twice leaves both values, the newer one under the
// higher id.
void SetUserProperty(const std::string& name, const std::string& value) {
    Record("user property", [&](Database& db) {
        db.Prepare("INSERT INTO analytics_user_properties (recorded_at, name, value) VALUES (?, ?, ?)")
            .Bind(1, ServiceRecords::UtcNow())
            .Bind(2, name)
            .Bind(3, value)
            .Run();
        ServiceRecords::KeepNewest(db, ServiceRecords::MaxRows(), "analytics_user_properties");
    });
}

} // namespace engine::LocalAnalytics
