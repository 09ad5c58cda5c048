/*
 * Writes a complex number as text: (1, -2) becomes "(1.000, -2.000)".
 */
#include "framework/math/Complex.h"

#include "framework/math/TextFormat.h"

namespace Pelmo {

std::string ComplexD::ToString() const { return "(" + TextFormat::Fixed(r, 3) + ", " + TextFormat::Fixed(i, 3) + ")"; }

} // namespace Pelmo
