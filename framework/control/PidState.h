// What a PID controller remembers between steps: the last error and the integral of the error.
#pragma once

namespace Pelmo {

template <class T> struct PidState {
    T prevE{}; // error of the last update
    T eSum{};  // integral of the error

    PidState() = default;
    PidState(const T& prevE_, const T& eSum_) : prevE(prevE_), eSum(eSum_) {}
};

} // namespace Pelmo
