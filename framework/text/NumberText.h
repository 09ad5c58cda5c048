// Number texts of the service logs: fixed decimals ("F2", "F18") and the shortest text that reads back.
#pragma once

#include <string>

namespace Pelmo::HyperCasual::NumberText {
std::string Fixed(double value, int decimals);
std::string Shortest(double value);
std::string Shortest(float value);
} // namespace Pelmo::HyperCasual::NumberText
