#include "engine/services/ServiceRecords.h"

#include <chrono>

#include "engine/core/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/PlayerPrefs.h"

namespace engine::ServiceRecords {

double UtcNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

Database* Open(const char* who, const std::string& schema) {
    Database* db = PlayerPrefs::Database();
    if (!db) {
        Log::Error(std::string(who) + ": no database is open; nothing recorded");
        return nullptr;
    }
    db->Exec(schema);
    return db;
}

} // namespace engine::ServiceRecords
