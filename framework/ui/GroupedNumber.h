// The "N0" number text of the widgets: rounded to a whole number (halves away from zero), thousands
// grouped with commas: 1234567.5 → "1,234,568", -1500 → "-1,500".
#pragma once

#include <string>

namespace Pelmo::HyperCasual {

std::string GroupedNumber(double value);

} // namespace Pelmo::HyperCasual
