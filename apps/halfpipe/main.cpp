// halfpipe: the game executable.
#include <cstdio>
#include <ctime>
#include <exception>

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataPaths.h"
#include "engine/scene/Scene.h"
#include "engine/storage/PlayerPrefs.h"
#include "framework/HyperCasual/Scripts/AbTestOverrides.h"

using namespace engine;

int main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    if (!cl.Parse(argc, argv, error)) {
        std::fprintf(stderr, "halfpipe: %s\n%s\n", error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (!cl.logFile.empty() && !Log::SetFile(cl.logFile)) {
        std::fprintf(stderr, "halfpipe: cannot open log file %s\n", cl.logFile.c_str());
        return 3;
    }
    if (!cl.headless) {
        Log::Error("The window mode is not available yet; run with --headless.");
        return 3;
    }
    Application::setHeadless(true);
    Audio::Open(cl.headless ? Audio::Output::Null : Audio::Output::Device);
    App::AddModule(Audio::CreateModule());
    uint32_t seed = cl.seed ? *cl.seed : static_cast<uint32_t>(std::time(nullptr));
    Random::InitState(seed);
    for (auto it = cl.contentDirs.rbegin(); it != cl.contentDirs.rend(); ++it) Resources::AddRootFirst(*it);
    if (!cl.dataDir.empty()) DataPaths::SetDataDir(cl.dataDir);
    Log::Info("halfpipe " + Application::version() + " starting headless, seed " + std::to_string(seed) +
              ", data folder " + DataPaths::DataDir());
    Pelmo::HyperCasual::AbTestOverrides::Set(cl.abOverrides);
    try {
        PlayerPrefs::Open(DataPaths::DataDir());
        SceneManager::LoadScene("Scenes/Game", false);
    } catch (const std::exception& e) {
        Log::Error(std::string("start-up failed: ") + e.what());
        return 3;
    }
    int code = App::Run({cl.frames, cl.seconds});
    PlayerPrefs::Save();
    SceneManager::Reset();
    return code;
}
