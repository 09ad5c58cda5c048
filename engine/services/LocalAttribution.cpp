/*
 * Records events and ad revenue as database rows and answers each start, some frames later, with a
 * fixed organic attribution. The device id ties the parts together: it is read from the database
 * or made on first need, cached in the shared state and put into the delivered record.
 */
#include "engine/services/LocalAttribution.h"

#include <functional>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/services/ServiceRecords.h"
#include "engine/storage/Database.h"

namespace engine::LocalAttribution {

namespace {
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS attribution_events (id INTEGER PRIMARY KEY, recorded_at REAL NOT NULL, "
    "token TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS attribution_event_params (event_id INTEGER NOT NULL, position INTEGER NOT NULL, "
    "key TEXT NOT NULL, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS attribution_revenue (id INTEGER PRIMARY KEY, recorded_at REAL NOT NULL, source TEXT "
    "NOT NULL, amount REAL NOT NULL, currency TEXT NOT NULL, network TEXT NOT NULL, ad_unit TEXT NOT NULL, placement "
    "TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS attribution_device (adid TEXT NOT NULL);";

// The path stored beside the id tells which database it came from, so switching to another
// database makes Adid look there instead of trusting the cache.
struct State {
    std::string adid; // cached once read or made
    std::string adidDatabase;
    int starts = 0; // a callback of an earlier start is not delivered
};
State& S() {
    static State s;
    return s;
}

void Record(const char* what, const std::function<void(Database&)>& f) {
    ServiceRecords::Record("LocalAttribution", kSchema, what, f);
}

// Draws 32 hex digits of 4 bits each, 128 random bits in all.
std::string NewDeviceId() {
    std::random_device rd;
    std::uniform_int_distribution<int> hex(0, 15);
    std::string id;
    for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[hex(rd)];
    return id;
}

Routine CoDeliver(int start, std::function<void(const AttributionRecord&)> done) {
    for (int i = 0; i < kAttributionDelayFrames; ++i) co_await NextFrame();
    // Checked after the wait, because another Start may have come meanwhile. With two quick starts
    // the first routine holds 1 while the counter is 2, so it ends silently and only the second
    // delivers. Without a callback it also ends here, before an id is asked for.
    if (start != S().starts || !done) co_return;
    AttributionRecord organic;
    organic.adid = Adid();
    organic.network = "Organic";
    organic.trackerName = "Organic";
    done(organic);
}
} // namespace

void Start(AttributionConfig config) {
    int start = ++S().starts;
    if (config.appToken.empty())
        Log::Warning("LocalAttribution: started without an app token");
    else
        Log::Info("LocalAttribution: started (" + config.environment + ")");
    StartRoutine(nullptr, CoDeliver(start, std::move(config.onAttribution)));
}

void TrackEvent(const std::string& token, const std::vector<std::pair<std::string, std::string>>& parameters) {
    Record("event", [&](Database& db) {
        Database::Transaction tx(db);
        db.Prepare("INSERT INTO attribution_events (recorded_at, token) VALUES (?, ?)")
            .Bind(1, ServiceRecords::UtcNow())
            .Bind(2, token)
            .Run();
        // Taken before the parameter inserts move the last row id on.
        int64_t id = db.LastInsertRowId();
        Statement put =
            db.Prepare("INSERT INTO attribution_event_params (event_id, position, key, value) VALUES (?, ?, ?, ?)");
        int position = 0;
        // A key given twice is stored twice, told apart by position, since the table has no unique
        // constraint.
        for (auto& [key, value] : parameters) {
            put.Bind(1, id).Bind(2, position++).Bind(3, key).Bind(4, value).Run();
            put.Reset();
        }
        ServiceRecords::KeepNewest(db, ServiceRecords::MaxRows(), "attribution_events", "attribution_event_params",
                                   "event_id");
        tx.Commit();
    });
}

void TrackAdRevenue(const std::string& source, double amount, const std::string& currency, const std::string& network,
                    const std::string& adUnit, const std::string& placement) {
    // A single insert with no child rows, so no transaction is opened here. The amount is stored
    // as passed, next to its currency, without conversion.
    Record("ad revenue", [&](Database& db) {
        db.Prepare(
              "INSERT INTO attribution_revenue (recorded_at, source, amount, currency, network, ad_unit, placement) "
              "VALUES (?, ?, ?, ?, ?, ?, ?)")
            .Bind(1, ServiceRecords::UtcNow())
            .Bind(2, source)
            .Bind(3, amount)
            .Bind(4, currency)
            .Bind(5, network)
            .Bind(6, adUnit)
            .Bind(7, placement)
            .Run();
        ServiceRecords::KeepNewest(db, ServiceRecords::MaxRows(), "attribution_revenue");
    });
}

// The callback sets current to show that a database was available. It then keeps the cached id if
// that belongs to this database, else reads the stored one, else makes and stores a new one.
std::string Adid() {
    State& s = S();
    Database* current = nullptr;
    Record("device id", [&](Database& db) {
        current = &db;
        if (!s.adid.empty() && s.adidDatabase == db.path()) return;
        Statement get = db.Prepare("SELECT adid FROM attribution_device LIMIT 1");
        if (get.Step()) {
            s.adid = get.Text(0);
        } else {
            s.adid = NewDeviceId();
            db.Prepare("INSERT INTO attribution_device (adid) VALUES (?)").Bind(1, s.adid).Run();
        }
        s.adidDatabase = db.path();
    });
    // Reached with an id already cached, this keeps it even without a database. A fresh id made
    // here leaves adidDatabase unset, so a later call that gets a database looks for a stored id
    // there first.
    if (!current && s.adid.empty()) s.adid = NewDeviceId(); // this run only
    return s.adid;
}

void CheckForNewAttStatus() { Log::Info("LocalAttribution: app-tracking authorization unchanged"); }

} // namespace engine::LocalAttribution
