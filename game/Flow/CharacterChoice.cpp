/*
 * Tests by loading whether a character can be used, and remembers the answer for the lifetime of
 * the object. Playable and Usable both ask LoadError and share one set of reported names, so a
 * character one of them has logged is not logged again by the other.
 */
#include "game/Flow/CharacterChoice.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/Flow/LevelTable.h"
#include "game/Men/Man.h"

// Failures are cached like successes, so a file repaired meanwhile is not noticed. The returned
// reference stays valid while other names are added, because map entries do not move.
const std::string& CharacterChoice::LoadError(const std::string& name) {
    if (auto it = errors_.find(name); it != errors_.end()) return it->second;
    std::string error;
    const std::string path = "Men/" + name;
    try {
        if (!engine::Resources::FindFile(path, {".json", ""}))
            error = "no character template \"" + path + "\"";
        else if (!Man::Load(name))
            error = *engine::Resources::FindFile(path, {".json", ""}) + ": the template holds no character";
    } catch (const std::exception& e) { error = e.what(); }
    return errors_[name] = error;
}

std::optional<std::string> CharacterChoice::Playable(const std::string& wanted, const std::string& field,
                                                     const LevelTable& table) {
    if (LoadError(wanted).empty()) return wanted;
    std::optional<std::string> replacement;
    for (const LevelTable::Man& man : table.Men())
        if (LoadError(man.Name()).empty()) {
            replacement = man.Name();
            break;
        }
    // The insert succeeds only the first time a name is seen, which limits the log to one line
    // while the replacement is still returned on each call.
    if (reported_.insert(wanted).second) {
        const std::string what = field + " \"" + wanted + "\": " + LoadError(wanted);
        if (replacement)
            engine::Log::Error(what + "; playing \"" + *replacement + "\" instead");
        else
            engine::Log::Error(what + "; no character of the level table can be loaded either");
    }
    return replacement;
}

bool CharacterChoice::Usable(const std::string& name, const std::string& role) {
    if (LoadError(name).empty()) return true;
    if (reported_.insert(name).second)
        engine::Log::Error(role + " \"" + name + "\": " + LoadError(name) + "; left out this run");
    return false;
}
