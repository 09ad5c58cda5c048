// The game's command line. Unknown flags and bad values are errors with a usage line (exit code 2).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct CommandLine {
    bool headless = false;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    std::optional<uint32_t> seed;
    std::string dataDir;
    std::vector<std::string> contentDirs;
    std::string logFile;
    int windowWidth = 540; // portrait by default
    int windowHeight = 960;
    std::string screenshotFile;
    std::optional<double> screenshotAt; // game time; the first frame when absent
    bool bot = false;
    bool help = false;                                            // --help / -h: print the usage line and exit 0
    std::string scene = "Scenes/Game";                            // --scene PATH: the scene resource to start with
    std::vector<std::pair<std::string, std::string>> abOverrides; // --ab PREFIX=VALUE
    bool abHelp = false;                                          // --ab help: list what can be forced and exit 0
    bool checkContent = false;                                    // --check-content [DIR]: check the content and exit
    std::string checkContentDir; // the DIR, searched first as with --content; empty: none
    std::string man;             // --man NAME: the character this run plays with, the stored one untouched

    // Parses argv; on failure returns false with `error` set.
    bool Parse(int argc, const char* const* argv, std::string& error);
    static std::string Usage();
};

} // namespace engine
