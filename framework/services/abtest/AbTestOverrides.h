// Values forced for this run from the command line (--ab PREFIX=VALUE), for tests and for players who want
// a variant. They replace the stored value of the active test with that prefix in memory only; the stored
// assignment is never changed by them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/services/abtest/AbTestsBase.h"

namespace Pelmo::HyperCasual::AbTestOverrides {

void Set(std::vector<std::pair<std::string, std::string>> overrides);
const std::vector<std::pair<std::string, std::string>>& Get();

// `values` with every override applied (each one logged). An override whose prefix is no active test or
// whose value is not one of the test's values is an error naming it, and is ignored.
std::vector<std::string> Apply(std::vector<std::string> values, const ActiveAbTests& active);

// One line per active test: "PREFIX: value, value" — exactly what an override may name.
std::string Describe(const ActiveAbTests& active);

} // namespace Pelmo::HyperCasual::AbTestOverrides
