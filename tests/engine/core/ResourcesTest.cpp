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

namespace {
// A resource that holds another, as a material holds its texture.
struct Held {
    std::shared_ptr<Held> inner;
};
} // namespace

// Between levels the engine lets go of what only its cache holds; what a live object holds stays, and a
// holder released in the same sweep frees what it held.
TEST(Resources, UnloadReleasesOnlyWhatNothingElseHolds) {
    engine::Resources::ClearCache();
    engine::Resources::RegisterLoader<Held>([](const std::string& path) {
        auto h = std::make_shared<Held>();
        if (path == "outer") h->inner = engine::Resources::Load<Held>("inner");
        return h;
    });
    std::shared_ptr<Held> live = engine::Resources::Load<Held>("live");
    engine::Resources::Load<Held>("outer"); // dropped at once: only the cache holds it, and it holds "inner"
    const Held* liveBefore = live.get();

    const auto op = engine::Resources::UnloadUnusedAssets();
    EXPECT_FALSE(op->done) << "the operation waits for the next frame's loads";
    engine::Resources::ProcessAsyncLoads();
    ASSERT_TRUE(op->done);
    EXPECT_EQ(op->released, 2u) << "outer, then inner once outer is gone";
    EXPECT_EQ(engine::Resources::Load<Held>("live").get(), liveBefore) << "a held resource stays cached";
    EXPECT_EQ(engine::Resources::ReleaseUnused(), 0u);
    live.reset();
    EXPECT_EQ(engine::Resources::ReleaseUnused(), 1u);
    engine::Resources::ClearCache();
}
