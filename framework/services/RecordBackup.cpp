#include "framework/services/RecordBackup.h"

#include "engine/core/Log.h"
#include "engine/storage/PlayerPrefs.h"

namespace Pelmo::HyperCasual::RecordBackup {

std::string KeepUnreadable(const std::string& key, const std::string& text) {
    using engine::PlayerPrefs;
    std::string backup = key + ".Unreadable";
    for (int n = 2; PlayerPrefs::HasKey(backup) && PlayerPrefs::GetString(backup) != text; ++n)
        backup = key + ".Unreadable." + std::to_string(n);
    PlayerPrefs::SetString(backup, text);
    PlayerPrefs::Save();
    engine::Log::Warning("The unreadable record of " + key + " is kept under the key " + backup);
    return backup;
}

} // namespace Pelmo::HyperCasual::RecordBackup
