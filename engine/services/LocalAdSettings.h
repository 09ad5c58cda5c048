// How the local ad network behaves, from the "localAdNetwork" section of the resource "Settings/Services":
// how often a load fills, how long it takes, the error code of an unfilled load, how long an ad plays and
// what an impression pays. Every field is optional; a field of the wrong type or range is an error that
// names the file and the field.
#pragma once

namespace engine {

struct LocalAdSettings {
    static constexpr const char* kResource = "Settings/Services";

    float fillRate = 1;    // 0..1, the share of loads that get an ad
    float loadLatency = 1; // seconds from a load request to its answer
    int failureCode = 204; // the error code of a load that got no ad
    float adLength = 5;    // seconds an ad plays before it can be closed / grants its reward
    double revenue = 0;    // USD paid per impression

    // The settings of the resource; the defaults when it is absent. Throws ResourceError on a bad value.
    static LocalAdSettings Load();
};

} // namespace engine
