// The content check (halfpipe --check-content): every level table, level, character template, enemy
// template and scene the resource roots hold is loaded as the game loads it and checked by the game's own
// rules (a level's parts and course values, the levels and characters a table names, a scene's settings).
// Every fault is one line naming the file, the line, the object and the field where they are known.
#pragma once

#include <string>
#include <vector>

namespace ContentCheck {

struct Report {
    int files = 0;                   // files checked
    std::vector<std::string> errors; // one line each, "<file>:<line>: ..."
    // Worth knowing but playable: a character a table sells without a template yet (the game plays the
    // table's first character in its place and leaves such a rival out).
    std::vector<std::string> notes;
};

// Checks the resources of the current resource roots (a resource in an earlier root hides the same path
// in a later one, as in the game).
Report Run();

} // namespace ContentCheck
