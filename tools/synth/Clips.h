// Every sound clip the game plays, by its asset name, with the recipe that makes it.
#pragma once

#include <string>
#include <vector>

#include "tools/synth/Dsp.h"

namespace synth {

struct ClipRecipe {
    std::string name;
    Buffer (*make)(Rng& rng, int variant);
    int variant;
};

const std::vector<ClipRecipe>& AllClips();

} // namespace synth
