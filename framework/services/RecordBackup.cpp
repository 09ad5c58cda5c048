/*
 * Leaves the choice of a free key to PlayerPrefs::KeepAside and logs a warning with that key, so
 * the kept text can be found again.
 */
#include "framework/services/RecordBackup.h"

#include "engine/core/Log.h"
#include "engine/storage/PlayerPrefs.h"

namespace Pelmo::HyperCasual::RecordBackup {

std::string KeepUnreadable(const std::string& key, const std::string& text) {
    const std::string backup = engine::PlayerPrefs::KeepAside(key, text);
    engine::Log::Warning("The unreadable record of " + key + " is kept under the key " + backup);
    return backup;
}

} // namespace Pelmo::HyperCasual::RecordBackup
