// halfpipe: the game executable.
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>

#include "engine/app/App.h"
#include "engine/app/CommandLine.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/HeadlessEvents.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RendererGraphicsSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/UiModule.h"
#include "framework/services/abtest/AbTestOverrides.h"
#include "game/Bot/Autopilot.h"
#include "game/Flow/AbTests.h"
#include "game/Flow/ContentCheck.h"
#include "game/Men/ManChoice.h"

using namespace engine;

namespace {
// --check-content [DIR]: every fault on stderr, one line each, and a count on stdout; 0 only when clean.
int CheckContent(const CommandLine& cl) {
    for (auto it = cl.contentDirs.rbegin(); it != cl.contentDirs.rend(); ++it) Resources::AddRootFirst(*it);
    if (!cl.checkContentDir.empty()) Resources::AddRootFirst(cl.checkContentDir);
    Log::SetStderrEnabled(false); // the loaders' own log lines would repeat the faults
    const ContentCheck::Report report = ContentCheck::Run();
    SceneManager::Reset();
    for (const std::string& error : report.errors) std::fprintf(stderr, "%s\n", error.c_str());
    for (const std::string& note : report.notes) std::printf("note: %s\n", note.c_str());
    std::printf("check-content: %d files, %zu errors, %zu notes\n", report.files, report.errors.size(),
                report.notes.size());
    return report.errors.empty() ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    CommandLine cl;
    std::string error;
    if (!cl.Parse(argc, argv, error)) {
        std::fprintf(stderr, "halfpipe: %s\n%s\n", error.c_str(), CommandLine::Usage().c_str());
        return 2;
    }
    if (cl.help) {
        std::printf("%s\n", CommandLine::Usage().c_str());
        return 0;
    }
    if (cl.abHelp) {
        // The A/B tests of this build and the values each takes; the camera mode is forced on its own.
        Log::SetStderrEnabled(false); // the list only, without the start-up lines of the A/B layer
        AbTests tests;
        std::printf("--ab PREFIX=VALUE forces, for this run only, one of these tests to one of its values:\n%s"
                    "Camera: any camera version (0, 5, 7, 10, 20, 28)\n",
                    Pelmo::HyperCasual::AbTestOverrides::Describe(tests.CreateEntries()).c_str());
        return 0;
    }
    if (!cl.logFile.empty() && !Log::SetFile(cl.logFile)) {
        std::fprintf(stderr, "halfpipe: cannot open log file %s\n", cl.logFile.c_str());
        return 3;
    }
    if (cl.checkContent) return CheckContent(cl);
    Application::setHeadless(cl.headless);
    if (cl.headless) {
        if (!cl.screenshotFile.empty()) Log::Warning("--screenshot needs the window; ignored in headless runs");
        try {
            App::AddModule(std::make_unique<HeadlessEventsModule>());
        } catch (const std::exception& e) {
            Log::Error(std::string("start-up failed: ") + e.what());
            return 3;
        }
        App::AddModule(std::make_unique<UiModule>());
        App::AddModule(std::make_unique<RenderModule>(std::make_unique<NullRenderDevice>()));
    } else {
        try {
            App::AddModule(std::make_unique<WindowModule>(
                WindowOptions{cl.windowWidth, cl.windowHeight, "halfpipe", cl.screenshotFile, cl.screenshotAt}));
        } catch (const std::exception& e) {
            Log::Error(std::string("start-up failed: ") + e.what());
            return 3;
        }
        App::AddModule(std::make_unique<UiModule>());
    }
    Audio::Open(cl.headless ? Audio::Output::Null : Audio::Output::Device);
    App::AddModule(Audio::CreateModule());
    uint32_t seed = cl.seed ? *cl.seed : static_cast<uint32_t>(std::time(nullptr));
    Random::InitState(seed);
    for (auto it = cl.contentDirs.rbegin(); it != cl.contentDirs.rend(); ++it) Resources::AddRootFirst(*it);
    if (!cl.man.empty()) {
        if (std::string manError; !ManChoice::IsAvailable(cl.man, manError)) {
            std::fprintf(stderr, "halfpipe: --man %s: %s\n", cl.man.c_str(), manError.c_str());
            Log::Error("--man " + cl.man + ": " + manError);
            App::ClearModules();
            return 2;
        }
        ManChoice::SetOverride(cl.man);
        Log::Info("This run plays with " + cl.man + " (--man); the stored character is kept.");
    }
    if (!cl.dataDir.empty()) DataPaths::SetDataDir(cl.dataDir);
    GraphicsSettings::Install(std::make_unique<RendererGraphicsSettings>());
    Log::Info("halfpipe " + Application::version() + (cl.headless ? " starting headless" : " starting in a window") +
              ", seed " + std::to_string(seed) + ", data folder " + DataPaths::DataDir());
    Pelmo::HyperCasual::AbTestOverrides::Set(cl.abOverrides);
    // The data folder: one game at a time on it, and a folder that cannot be used stops the start, unless it
    // holds a save that can be read; then that save is played and the game says nothing is being saved.
    const std::string dataDir = DataPaths::DataDir();
    std::string dataError;
    if (!DataPaths::EnsureDir(dataDir, &dataError)) {
        Log::Error("start-up failed: cannot use the data folder " + dataError);
        return 3;
    }
    if (DataPaths::LockDataDir(dataDir, &dataError) == DataPaths::LockResult::InUse) {
        Log::Error("start-up failed: " + dataError);
        return 3;
    }
    if (!PlayerPrefs::Open(dataDir)) {
        Log::Error("start-up failed: the data folder " + dataDir + " can neither be written nor read");
        return 3;
    }
    try {
        // The scene's settings are read now, so a wrong value stops the start with its file and field.
        RenderSettings::Of(*SceneManager::LoadScene(cl.scene, false));
        if (cl.bot) {
            // The autopilot plays through the pointer path a finger uses.
            GameObject::Create("Autopilot")->AddComponent<Autopilot>()->setEngineDriven(true);
            Log::Info("The autopilot plays this run.");
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("start-up failed: ") + e.what());
        // A scene already loaded goes before the modules its objects use.
        SceneManager::Reset();
        App::ClearModules();
        return 3;
    }
    int code = App::Run({cl.frames, cl.seconds});
    PlayerPrefs::Save();
    SceneManager::Reset();
    App::ClearModules();
    return code;
}
