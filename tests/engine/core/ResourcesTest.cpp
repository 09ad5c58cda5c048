#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Resources.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(Resources, BuildVersionShipsWithTheContent) { EXPECT_FALSE(Resources::LoadText("Pelmo/buildVersion").empty()); }

TEST(Resources, ExtraRootsAreSearchedFirstAndErrorsNameThePath) {
    std::vector<std::string> saved = Resources::Roots();
    fs::path dir = fs::temp_directory_path() / ("hp_res_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Pelmo");
    std::ofstream(dir / "Pelmo/buildVersion.txt") << "override";
    std::ofstream(dir / "Broken.json") << "{\n  \"a\": [1, 2\n}";
    Resources::ClearCache();
    Resources::AddRootFirst(dir.string());

    EXPECT_EQ(Resources::LoadText("Pelmo/buildVersion"), "override");
    try {
        Resources::LoadText("No/Such/Thing");
        ADD_FAILURE();
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("No/Such/Thing"), std::string::npos) << e.what();
    }
    try {
        Resources::LoadJson("Broken");
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Broken.json:3:"), std::string::npos) << e.what();
    }

    Resources::SetRoots(saved);
    Resources::ClearCache();
    fs::remove_all(dir);
}

} // namespace
} // namespace engine
