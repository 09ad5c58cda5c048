// Which character a run plays with. A stored choice whose template is missing or damaged is replaced by the
// level table's first character that loads, reported once with the resource and the record's field; the
// record keeps its choice, so a build that has the character again plays it again.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

class LevelTable;

class CharacterChoice {
public:
    // Why "Men/" + name cannot be played (missing, unreadable, no character on it); empty when it loads.
    // Loaded once per name.
    const std::string& LoadError(const std::string& name);
    // `wanted` when it loads, else the table's first character that does (logged once per wanted name,
    // naming `field`, the record's field that asked for it); nullopt, logged once, when none loads.
    std::optional<std::string> Playable(const std::string& wanted, const std::string& field, const LevelTable& table);
    // Whether `name` loads; when not, logged once per name as what `role` cannot use.
    bool Usable(const std::string& name, const std::string& role);

private:
    std::map<std::string, std::string> errors_;
    std::set<std::string> reported_;
};
