/*
 * Fills the fields of CommandLine from the program's arguments in one left-to-right pass that
 * stops at the first error. Plain switches are handled in the loop itself, while a flag with a
 * value is looked up in a table of setters, which check the text and write the field. Fields set
 * before an error keep their new values, so after a false return the object may be half filled.
 */
#include "engine/app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace engine {

namespace {
// Succeeds only when from_chars consumes the whole text: "12" passes, while "12x", "+5", " 7", an
// empty string and a number too large for T fail. On failure out may still be unset, so callers
// test the result before reading it.
template <class T> bool ParseNumber(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}
} // namespace

std::string CommandLine::Usage() {
    return "usage: halfpipe [--headless] [--frames N] [--seconds S] [--seed N] [--data-dir DIR] [--content DIR] "
           "[--log FILE] [--window WxH] [--screenshot FILE] [--screenshot-at S] [--ab PREFIX=VALUE | --ab help] "
           "[--man NAME] [--bot] [--scene PATH] [--check-content [DIR]]";
}

// A value flag given twice keeps its last value, except --content and --ab, which append to their
// lists in the order given.
bool CommandLine::Parse(int argc, const char* const* argv, std::string& error) {
    using Setter = std::function<bool(const std::string&)>;
    // Flags that take a value, with their parsers.
    const std::map<std::string, Setter> valued = {
        {"--frames",
         [&](const std::string& v) {
             int64_t n;
             if (!ParseNumber(v, n) || n < 0) return false;
             frames = n;
             return true;
         }},
        {"--seconds",
         [&](const std::string& v) {
             double s;
             // from_chars also reads "inf" and "nan" into a double, so the finite check is needed
             // to refuse them.
             if (!ParseNumber(v, s) || !std::isfinite(s) || s < 0) return false;
             seconds = s;
             return true;
         }},
        {"--seed",
         [&](const std::string& v) {
             uint32_t n;
             // An unsigned target takes no minus sign, so "-1" is a bad value and does not wrap
             // round.
             if (!ParseNumber(v, n)) return false;
             seed = n;
             return true;
         }},
        {"--data-dir",
         [&](const std::string& v) {
             dataDir = v;
             return !v.empty();
         }},
        {"--content",
         [&](const std::string& v) {
             contentDirs.push_back(v);
             return !v.empty();
         }},
        {"--log",
         [&](const std::string& v) {
             logFile = v;
             return !v.empty();
         }},
        {"--window",
         [&](const std::string& v) {
             auto x = v.find('x');
             int w, h;
             // For "540x960" the x is at index 3, giving "540" and "960". "540x" leaves an empty
             // height, which ParseNumber refuses.
             if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h))
                 return false;
             if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
             windowWidth = w;
             windowHeight = h;
             return true;
         }},
        {"--scene",
         [&](const std::string& v) {
             scene = v;
             return !v.empty();
         }},
        {"--screenshot",
         [&](const std::string& v) {
             screenshotFile = v;
             return !v.empty();
         }},
        {"--screenshot-at",
         [&](const std::string& v) {
             double s;
             if (!ParseNumber(v, s) || !std::isfinite(s) || s < 0) return false;
             screenshotAt = s;
             return true;
         }},
        {"--ab",
         [&](const std::string& v) {
             if (v == "help") return abHelp = true;
             auto eq = v.find('=');
             // The split is at the first equals sign, so "A=b=c" gives "A" and "b=c"; an empty
             // side, as in "=b" or "A=", is refused.
             if (eq == std::string::npos || eq == 0 || eq + 1 == v.size()) return false;
             abOverrides.emplace_back(v.substr(0, eq), v.substr(eq + 1));
             return true;
         }},
        {"--man",
         [&](const std::string& v) {
             man = v;
             return !v.empty();
         }},
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            continue;
        }
        if (arg == "--check-content") {
            // The folder is optional: a value that is not the next flag is it.
            checkContent = true;
            if (i + 1 < argc && argv[i + 1][0] != '-') checkContentDir = argv[++i];
            continue;
        }
        if (arg == "--headless" || arg == "--bot") {
            (arg == "--bot" ? bot : headless) = true;
            continue;
        }
        auto it = valued.find(arg);
        if (it == valued.end()) {
            error = "unknown argument: " + arg;
            return false;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        // The next argument is the value even when it begins with a dash, so "--seed --bot" fails
        // as a bad seed.
        std::string value = argv[++i];
        if (!it->second(value)) {
            error = "bad value for " + arg + ": " + value;
            return false;
        }
    }
    return true;
}

} // namespace engine
