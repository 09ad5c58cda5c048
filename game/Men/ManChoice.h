// The character a run plays with when the command line names one (--man NAME) instead of the one the save
// record holds. The record is never changed by it: the next run without the flag plays the stored one.
#pragma once

#include <string>
#include <vector>

namespace ManChoice {

// The names of the character templates ("Men/" + name) found in the resource roots, sorted, each once.
std::vector<std::string> AvailableNames();
// Checks `name` against the available characters; on failure `error` names them all.
bool IsAvailable(const std::string& name, std::string& error);

void SetOverride(std::string name);
const std::string& Override();
// The character to play: the override when one is set, else `stored`.
const std::string& ForPlayer(const std::string& stored);

} // namespace ManChoice
