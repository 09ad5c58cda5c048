// What the local service back ends share: the UTC time of a record and the database they write to.
#pragma once

#include <string>

namespace engine {
class Database;

namespace ServiceRecords {
// Seconds since 1970-01-01 UTC, with fractions.
double UtcNow();
// The game's database with `schema` applied (CREATE TABLE IF NOT EXISTS statements), or nullptr, logged
// by `who`, when no database is open.
Database* Open(const char* who, const std::string& schema);
} // namespace ServiceRecords
} // namespace engine
