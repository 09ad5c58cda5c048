// Complex numbers for the cubic solver: Cardano's method needs square and cube roots of complex values even
// when every root is real. `Complex` carries the single-precision arithmetic; `ComplexD` is its double twin.
#pragma once

#include <cmath>
#include <string>

namespace Pelmo {

struct Complex {
    float r = 0; // real part
    float i = 0; // imaginary part

    constexpr Complex() = default;
    constexpr Complex(float r_, float i_) : r(r_), i(i_) {}

    Complex operator+(const Complex& o) const { return {r + o.r, i + o.i}; }
    Complex operator-(const Complex& o) const { return {r - o.r, i - o.i}; }
    Complex operator*(const Complex& o) const { return {r * o.r - i * o.i, r * o.i + i * o.r}; }
    Complex Conjugate() const { return {r, -i}; }
    float Magnitude() const { return std::sqrt(r * r + i * i); }

    // The three cube roots, in polar form from the principal one, each a third of a turn further.
    void CubicRoot(Complex& c0, Complex& c1, Complex& c2) const {
        constexpr float kThird = 0.33333334f;
        constexpr float kThirdTurn = 2.0943952f;
        const float magnitude = std::pow(Magnitude(), kThird);
        const float angle = std::atan2(i, r) / 3.0f;
        c0 = FromPolar(magnitude, angle);
        c1 = FromPolar(magnitude, angle + kThirdTurn);
        c2 = FromPolar(magnitude, angle + 2.0f * kThirdTurn);
    }

    static Complex FromPolar(float magnitude, float angle) {
        return {magnitude * std::cos(angle), magnitude * std::sin(angle)};
    }
};

struct ComplexD {
    double r = 0; // real part
    double i = 0; // imaginary part

    constexpr ComplexD() = default;
    constexpr ComplexD(double r_, double i_) : r(r_), i(i_) {}

    // "(r, i)" with three decimals.
    std::string ToString() const;
};

} // namespace Pelmo
