// What the local service back ends share: the UTC time of a record, the database they write to, how a
// failure to record is told (once until recording works again, never thrown into the game), and how many
// rows each of their tables keeps (the "localRecords" section of "Settings/Services").
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Database;

namespace ServiceRecords {
inline constexpr const char* kSettingsResource = "Settings/Services";
// Rows each event table keeps when the settings say nothing.
inline constexpr int64_t kDefaultMaxRows = 5000;

// Seconds since 1970-01-01 UTC, with fractions.
double UtcNow();
// The game's database with `schema` applied (CREATE TABLE IF NOT EXISTS statements), and any rows of its
// tables a recovered damaged copy still held carried over; nullptr, logged by `who`, when no database is
// open or it is open for reading only.
Database* Open(const char* who, const std::string& schema);
// Runs `record` on the database of Open. A failure is logged once, with `who` and `what`, until a
// record of `who` succeeds again.
void Record(const char* who, const std::string& schema, const char* what, const std::function<void(Database&)>& record);

// Rows kept in each event table: "localRecords": { "maxRows": N } (1 ..  10,000,000). Read once. A bad
// value is logged with the file and the field, and the default is kept.
int64_t MaxRows();
// Drops the oldest rows of `table` (by its integer key `id`) beyond `maxRows`, and the rows of `childTable`
// whose `childKey` points at them. Trims to nine tenths of the bound, so it runs once in many records.
void KeepNewest(Database& db, int64_t maxRows, const char* table, const char* childTable = nullptr,
                const char* childKey = nullptr);
} // namespace ServiceRecords
} // namespace engine
