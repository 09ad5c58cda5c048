#include "framework/ui/GroupedNumber.h"

#include <cmath>
#include <cstdio>

namespace Pelmo::HyperCasual {

std::string GroupedNumber(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    double r = std::round(value);
    // %.0f writes every digit of even the largest doubles (the not-for-sale price), where an integer
    // conversion would overflow.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(r));
    std::string digits(buf);
    std::string out = r < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace Pelmo::HyperCasual
