#include "framework/math/Equations.h"

#include <cmath>

#include "framework/math/Complex.h"

namespace Pelmo::Equations {

int SolveQuadratic(float& x0, float& x1, float a, float b, float c) {
    if (a == 0.0f) {
        x1 = kNoRoot;
        if (b != 0.0f) {
            x0 = -c / b;
            return 1;
        }
        x0 = kNoRoot;
        return 0;
    }
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f) {
        x0 = kNoRoot;
        x1 = kNoRoot;
        return 0;
    }
    // The root away from -b is taken first and the other from the product of the roots, so neither cancels.
    const float s = b < 0.0f ? std::sqrt(discriminant) : -std::sqrt(discriminant);
    const float q = (s - b) / (2.0f * a);
    x0 = q;
    // q is 0 only for a·x² = 0 (b = c = 0), whose double root is 0; c / (q·a) would be 0/0 there.
    x1 = q != 0.0f ? c / (q * a) : 0.0f;
    return 2;
}

int SolveCubic(float& x0, float& x1, float& x2, float a, float b, float c, float d, float epsilon) {
    if (std::fabs(a) < epsilon) {
        x2 = kNoRoot;
        return SolveQuadratic(x0, x1, b, c, d);
    }
    const float B = b / a;
    const float C = c / a;
    const float D = d / a;
    const float p = (C - B * B / 3.0f) / 3.0f;
    const float q = (D - B * C / 3.0f + 2.0f * B * B * B / 27.0f) / 2.0f;
    const float delta = p * p * p + q * q;

    // Both square roots of delta as a complex number; the second one is half a turn on, so its imaginary part
    // carries the float error of sin(pi) rather than an exact zero.
    constexpr float kPi = 3.1415927f;
    const float rootMagnitude = std::sqrt(std::fabs(delta));
    const float rootAngle = std::atan2(0.0f, delta) / 2.0f;
    const Complex U = Complex(-q, 0.0f) + Complex::FromPolar(rootMagnitude, rootAngle);
    const Complex V = Complex(-q, 0.0f) + Complex::FromPolar(rootMagnitude, rootAngle + kPi);

    Complex u[3], v[3];
    U.CubicRoot(u[0], u[1], u[2]);
    V.CubicRoot(v[0], v[1], v[2]);

    // The pair of cube roots whose imaginary parts cancel best; (u0, v1) wins a tie against (u0, v0).
    static constexpr int kPairs[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
    int chosenU = 0, chosenV = 0;
    float chosenImaginary = std::fabs(u[0].i + v[0].i);
    for (int k = 1; k < 6; ++k) {
        const float imaginary = std::fabs(u[kPairs[k][0]].i + v[kPairs[k][1]].i);
        if (imaginary < chosenImaginary || (k == 1 && imaginary == chosenImaginary)) {
            chosenImaginary = imaginary;
            chosenU = kPairs[k][0];
            chosenV = kPairs[k][1];
        }
    }
    const Complex& cu = u[chosenU];
    const Complex& cv = v[chosenV];

    const Complex omega(-0.5f, 0.8660254f);
    const Complex omegaBar = omega.Conjugate();
    const Complex r2 = cu * omegaBar + cv * omega;
    const Complex r3 = cu * omega + cv * omegaBar;
    const float shift = B / 3.0f;

    x0 = x1 = x2 = kNoRoot;
    float* outputs[3] = {&x0, &x1, &x2};
    int count = 0;
    if (chosenImaginary < epsilon) *outputs[count++] = (cu.r + cv.r) - shift;
    if (std::fabs(r2.i) < epsilon) *outputs[count++] = r2.r - shift;
    if (std::fabs(r3.i) < epsilon) *outputs[count++] = r3.r - shift;
    return count;
}

} // namespace Pelmo::Equations
