/*
 * Checks the debug tools and small services around the hub: the hidden tap code and the menu it
 * opens, the FPS view, bitmap text, the no-connection window, store review, save paths and the
 * file writer. WindowsTest assembles a scene with the hub wired to a canvas and a hidden command,
 * then acts by pressing screen cells, invoking buttons and stepping frames on the virtual clock.
 * Results are read from the widgets, the recorded log and the analytics rows. The plain TEST cases
 * have no fixture, so they set up and undo the scene, data folder or log listener they touch.
 */
#include <fstream>

#include "engine/platform/Application.h"
#include "engine/services/NetworkReachability.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "framework/debug/DebugFontAtlas.h"
#include "framework/debug/DebugMenuBase.h"
#include "framework/debug/DebugText.h"
#include "framework/debug/FpsView.h"
#include "framework/debug/HiddenCommand.h"
#include "framework/files/FileWriter.h"
#include "framework/files/SaveDataPathUtil.h"
#include "framework/services/network/NoConnectionWindow.h"
#include "framework/services/review/StoreReview.h"
#include "framework/text/NumberText.h"
#include "tests/framework/services/ServiceFixture.h"

namespace {
// A 900 × 900 screen: grid cells of 300 pixels. Cell centres by digit.
engine::Vector2 Cell(char digit) {
    // With y growing upwards, '7' gives d = 6, column 0, row 2, so (150, 750) at the top left; '3'
    // gives d = 2 and (750, 150) at the bottom right.
    int d = digit - '1';
    return {150.0f + 300 * (d % 3), 150.0f + 300 * (d / 3)};
}

// The release matters: a press held down counts once, so without it the second 9 of "99" would be
// lost.
void Press(Pelmo::HiddenCommand& command, engine::Vector2 at) {
    command.OnPointer(at, true);
    command.OnPointer(at, false);
}

// The hub on a scene with a service canvas, level buttons and a hidden command with the code 7-5-3.
class WindowsTest : public ServiceFixture {
protected:
    // These point into the scene and are not owned here; the base TearDown resets the scene, so
    // use them only while a test runs.
    hc::SystemService* service = nullptr;
    Pelmo::HiddenCommand* command = nullptr;
    engine::GameObject* levelButtons = nullptr;
    engine::GameObject* canvas = nullptr;

    void SetUp() override {
        // The base goes first: it opens the store and creates the scene that the objects below are
        // put in.
        ServiceFixture::SetUp();
        engine::Screen::SetSize(900, 900);
        canvas = engine::GameObject::Create("ServiceCanvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        levelButtons = engine::GameObject::Create("LevelButtons");
        levelButtons->transform()->SetParent(canvas->transform(), false);
        auto* go = engine::GameObject::Create("SystemService");
        command = go->AddComponent<Pelmo::HiddenCommand>();
        command->password = "753";
        service = go->AddComponent<hc::SystemService>();
        service->canvas = canvas;
        service->canvasTransform = canvas;
        service->levelButtonsRoot = levelButtons;
        service->hiddenCommand = command;
        // Unlike Launch, this start does not call FetchAssigned, so the version fields of this
        // local stay 0; the tests here look at the hub's own record instead.
        FixtureTests tests;
        service->ManualStart(hc::CpiTestKit::FindOrCreate(), tests.CreateEntries());
        Frames(2);
    }
    void TearDown() override {
        // Reachability is global and one test turns it off. Restoring it here works even when that
        // test stops early at a failed ASSERT.
        engine::NetworkReachability::SetReachable(true);
        ServiceFixture::TearDown();
    }
    void Type(const std::string& digits) {
        for (char d : digits) Press(*command, Cell(d));
    }
    // Goes through the tap code instead of calling the hub, so the tests using it also cover the
    // way from a press to an open menu.
    Pelmo::DebugMenuBase& Menu() {
        Type("753");
        EXPECT_NE(service->DebugMenu(), nullptr);
        return *service->DebugMenu();
    }
};
} // namespace

TEST(HiddenCommandRules, TheLastPressesMustSpellThePassword) {
    engine::SceneManager::CreateScene("Test");
    engine::Screen::SetSize(900, 900);
    auto* command = engine::GameObject::Create("Command")->AddComponent<Pelmo::HiddenCommand>();
    command->password = "123456789";
    int matches = 0;
    command->onMatch = [&] { ++matches; };
    struct Case {
        const char* presses;
        int matches;
    };
    // Presses before the code do not matter; a wrong last press does.
    const Case cases[] = {{"123456789", 1}, {"99123456789", 1}, {"12345678", 0}, {"123456788", 0}};
    for (const Case& c : cases) {
        matches = 0;
        // Being ignored, these presses do not separate the cases. Should digits of an earlier case
        // still count, the third one ends on 912345678 as its last nine, which is no match either.
        for (const char* p = "         "; *p; ++p) Press(*command, {-10, -10}); // outside: ignored
        for (const char* p = c.presses; *p; ++p) Press(*command, Cell(*p));
        EXPECT_EQ(matches, c.matches) << c.presses;
    }
    // Bottom left is 1 and top right is 9; a press held down counts once; outside the screen nothing.
    command->password = "19";
    matches = 0;
    // No frame runs in this test, so Start is called directly.
    command->Start();
    command->OnPointer({10, 10}, true);
    command->OnPointer({10, 10}, true);
    command->OnPointer({10, 10}, false);
    // Were x clamped to the screen, this press would read as another 9 and the word would end up
    // as "99" instead of "19".
    command->OnPointer({950, 890}, true); // right of the screen
    command->OnPointer({950, 890}, false);
    // There is no release after this one: the match has to come on the press itself.
    command->OnPointer({890, 890}, true);
    EXPECT_EQ(command->Word(), "19");
    EXPECT_EQ(matches, 1);
    // onMatch holds a reference to the local counter, so the command is dropped while the counter
    // still exists.
    engine::SceneManager::Reset();
}

// Every word ends with the empty string, so a bare comparison of the last presses would match on
// each of the 20 presses.
TEST(HiddenCommandRules, AnEmptyPasswordNeverMatches) {
    engine::SceneManager::CreateScene("Test");
    auto* command = engine::GameObject::Create("Command")->AddComponent<Pelmo::HiddenCommand>();
    int matches = 0;
    command->onMatch = [&] { ++matches; };
    command->Start();
    for (int i = 0; i < 20; ++i) Press(*command, Cell('5'));
    EXPECT_EQ(matches, 0);
    engine::SceneManager::Reset();
}

TEST_F(WindowsTest, TheCodeOpensTheMenuAndItsControlsAct) {
    EXPECT_FALSE(canvas->activeSelf()); // nothing on it is visible
    Pelmo::DebugMenuBase& menu = Menu();
    EXPECT_TRUE(menu.Visible());
    // The menu reports itself visible at once, while the canvas is given a frame to follow;
    // closing is checked the same way.
    Frames(1);
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_EQ(menu.versionsText->text, "app: " + engine::Application::version() +
                                           "\nbuild: " + std::to_string(service->BuildVersion) + "\n" +
                                           Pelmo::DebugMenuBase::kEngineVersion);
    // One line per test index, holding the stored value with its entry name; the last is "2:
    // Volume_6", as Volume has a single value.
    EXPECT_EQ(menu.testGroupText->text, "0: " + service->CurrentSaveData().testGroupValues[0] +
                                            "\n1: " + service->CurrentSaveData().testGroupValues[1] +
                                            "\n2: " + service->CurrentSaveData().testGroupValues[2] + "\n");
    // Both start off, so switching them on below is a real change of state.
    EXPECT_FALSE(menu.fpsToggle->isOn());
    EXPECT_FALSE(menu.lvMoveToggle->isOn());

    menu.fpsToggle->setIsOn(true);
    ASSERT_NE(service->GetFpsView(), nullptr);
    EXPECT_TRUE(service->GetFpsView()->Visible());
    menu.fpsToggle->setIsOn(false);
    // Switching off hides the view but keeps it, so the pointer from the hub stays usable.
    EXPECT_FALSE(service->GetFpsView()->Visible());

    menu.lvMoveToggle->setIsOn(true);
    EXPECT_TRUE(levelButtons->activeSelf());
    menu.lvMoveToggle->setIsOn(false);
    EXPECT_FALSE(levelButtons->activeSelf());

    menu.mediationDebuggerButton->onClick.Invoke();
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "Show MediationDebugger"));
    auto* ads = service->adServiceComponent.get();
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->Network()->Overlay().Title(), "Mediation debugger");
    // Both debuggers share one overlay, so the second title replaces the first.
    menu.creativeDebuggerButton->onClick.Invoke();
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "Show CreativeDebugger"));
    EXPECT_EQ(ads->Network()->Overlay().Title(), "Creative debugger");

    menu.inAppReviewButton->onClick.Invoke();
    Frames(3);
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "CoAndroidReview: RequestReviewFlow()"));
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "CoAndroidReview end : 0"));

    // Left until the end because the hub refuses saves after a reset.
    menu.resetSaveDataButton->onClick.Invoke();
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, "SaveData has been reseted. REBOOT APPLICATION."));

    menu.closeButton->onClick.Invoke();
    EXPECT_FALSE(menu.Visible());
    Frames(1);
    EXPECT_FALSE(canvas->activeSelf());
}

TEST_F(WindowsTest, TheResolutionTextRefreshesEvery64Frames) {
    Pelmo::DebugMenuBase& menu = Menu();
    // Taken once, before the resize. The final check reuses it, so a new screen size must not
    // alter the dpi shown.
    std::string dpi = hc::NumberText::Shortest(service->ScreenDpi()) + "dpi";
    EXPECT_EQ(menu.resolutionText->text, "900 x 900 " + dpi);
    while (engine::Time::frameCount() % 64 != 1) Frames(1);
    // The frame count is now one past a multiple of 64. After 62 more frames the remainder is 63
    // and the text is still the old one; the next frame reaches the multiple and refreshes it.
    // Starting at remainder 1 leaves a full stretch without a refresh.
    engine::Screen::SetSize(720, 1280);
    Frames(62);
    EXPECT_EQ(menu.resolutionText->text, "900 x 900 " + dpi);
    Frames(1);
    EXPECT_EQ(menu.resolutionText->text, "720 x 1280 " + dpi);
}

TEST_F(WindowsTest, TheFpsViewShowsAveragesScreenAndRenderingState) {
    service->SetEnableFpsView(true);
    hc::FpsView* view = service->GetFpsView();
    ASSERT_NE(view, nullptr);
    // Steps are fed in by hand, about 13 seconds' worth, so both averages settle at 30 whatever
    // the earlier frames left in them.
    for (int i = 0; i < 400; ++i) view->Advance(1.0f / 30);
    // 28 characters cover two lines of 10, line feeds included, and the 8 of "900x900(", stopping
    // before the part in brackets.
    EXPECT_EQ(view->text->text.substr(0, 28), "AVG: 30.0\nSPK: 30.0\n900x900(");
    EXPECT_NE(view->text->text.find("\naa1 cs0"), std::string::npos);
    // A spike pulls the spike-weighted figure down far more than the average.
    view->Advance(0.5f);
    // The second figure averages frame times raised to spikePower, so the root brings it back to
    // seconds before it is inverted. A frame of 0.5 s is 15 times as long as 1/30 s and weighs 15
    // to that power, which is why it dominates. An average above 15 means the plain frame time
    // stayed under 1/15 s.
    float avg = 1 / view->FrameTime();
    float spike = 1 / std::pow(view->FrameTimePowered(), 1 / view->spikePower);
    EXPECT_GT(avg, 15);
    EXPECT_LT(spike, avg / 3);
}

TEST(DebugTextRules, CharactersAdvanceAndLineFeedsReturnToTheMargin) {
    engine::SceneManager::CreateScene("Test");
    auto* text = engine::GameObject::Create("Text")->AddComponent<hc::DebugText>();
    text->text = "A\nB C";
    text->charWidth = 10;
    text->charSpace = 2;
    text->lineHeight = 30;
    text->margin = 5;
    engine::UiMesh mesh;
    text->PopulateMesh(mesh, engine::Rect(0, 0, 200, 100), engine::Color::white());
    // Each quad is two triangles, six vertices, and quads follow the order of the text, so quad q
    // starts at vertex q * 6.
    ASSERT_EQ(mesh.vertices.size(), 4u * 6); // background, A, B, C; the space draws nothing
    // Takes the smallest x of the six, so the test does not depend on the order of the corners.
    auto quadMinX = [&](int q) {
        float x = 1e9f;
        for (int i = 0; i < 6; ++i) x = std::min(x, mesh.vertices[q * 6 + i].position.x);
        return x;
    };
    auto quadMaxY = [&](int q) {
        float y = -1e9f;
        for (int i = 0; i < 6; ++i) y = std::max(y, mesh.vertices[q * 6 + i].position.y);
        return y;
    };
    EXPECT_FLOAT_EQ(quadMinX(1), 5);  // A at the margin
    EXPECT_FLOAT_EQ(quadMaxY(1), 95); // below the top margin
    EXPECT_FLOAT_EQ(quadMinX(2), 5);  // B back at the margin
    // 100 - 5 is 95 for the first line, and a lineHeight of 30 less gives 65.
    EXPECT_FLOAT_EQ(quadMaxY(2), 65); // one line down
    // C is at column 2: the space draws no quad but still advances by charWidth + charSpace, so x
    // is 5 + 2 * 12 = 29.
    EXPECT_FLOAT_EQ(quadMinX(3), 5 + 2 * 12);
    // 'A' (65) sits in column 1, row 4 from the top of the 16 × 16 atlas.
    engine::Rect uv = hc::DebugFontAtlas::CellUv('A');
    EXPECT_FLOAT_EQ(uv.x, 1.0f / 16);
    // v runs upwards, so the lower edge of row 4 from the top is 1 - 5/16.
    EXPECT_FLOAT_EQ(uv.y, 1 - 5.0f / 16);
    engine::SceneManager::Reset();
}

TEST(DebugTextRules, TheAtlasHoldsTheFontsGlyphsAndASolidCell) {
    const auto& atlas = hc::DebugFontAtlas::Get();
    // Sums the alpha of one cell; scaling the uv corner by the atlas size gives its first pixel,
    // and 255 stands for one fully opaque pixel.
    auto coverage = [&](unsigned code) {
        engine::Rect uv = hc::DebugFontAtlas::CellUv(code);
        int x0 = static_cast<int>(uv.x * atlas->width()), y0 = static_cast<int>(uv.y * atlas->height());
        int sum = 0;
        for (int y = 0; y < hc::DebugFontAtlas::kCellHeight; ++y)
            for (int x = 0; x < hc::DebugFontAtlas::kCellWidth; ++x) sum += atlas->GetPixel(x0 + x, y0 + y).a;
        return sum;
    };
    EXPECT_EQ(coverage(0), 255 * hc::DebugFontAtlas::kCellWidth * hc::DebugFontAtlas::kCellHeight);
    EXPECT_EQ(coverage(' '), 0);
    EXPECT_GT(coverage('A'), 255 * 20);
    EXPECT_GT(coverage('W'), coverage('.'));
}

TEST_F(WindowsTest, TheNoConnectionWindowShowsPastTheToleranceAndLeavesWithTheNetwork) {
    engine::NetworkReachability::SetReachable(false);
    service->InitNoConnectionWindow(3);
    Pelmo::NoConnectionWindow* window = service->GetNoConnectionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->Visible());
    // 125 frames are about 2.08 s: two whole seconds offline, below the tolerance of 3. The five
    // spare frames keep the count clear of the exact two-second edge.
    Frames(60 * 2 + 5);
    window->TryShow();
    EXPECT_TRUE(Logged(engine::LogLevel::Info, "CheckConnection : 2 <> 3"));
    EXPECT_FALSE(window->Visible());
    Frames(60 * 2);
    // By now 245 frames, about 4.08 s, have passed offline, which is over the tolerance.
    engine::StartRoutine(service, service->CoTryShowInterstitial(0)); // waits for the window
    EXPECT_TRUE(window->Visible());
    Frames(30);
    EXPECT_GT(window->AnimCurrent(), 0.9f);
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_FALSE(Logged(engine::LogLevel::Info, "zq_interstitial_not_ready"));
    engine::NetworkReachability::SetReachable(true);
    // Allows 1.5 s for the window to notice the network and finish leaving.
    Frames(90);
    EXPECT_FALSE(window->Visible());
    EXPECT_FALSE(window->gameObject()->activeSelf());
    Frames(2);
    // The interstitial request went on once the window left: an ad shows, or the service says none is ready.
    auto events = AnalyticsEvents();
    EXPECT_TRUE(service->AdPlaying() ||
                std::find(events.begin(), events.end(), "zq_interstitial_not_ready") != events.end());
}

TEST(StoreReviewRules, AFailedFlowRequestEndsWithoutLaunching) {
    std::vector<std::pair<engine::LogLevel, std::string>> logs;
    int listener = engine::Log::AddListener(
        [&](engine::LogLevel l, const std::string& m, const std::string&) { logs.emplace_back(l, m); });
    engine::Log::SetStderrEnabled(false);
    Pelmo::StoreReview review;
    // Makes the request step fail, so the flow has to end before the launch step.
    review.requestErrorCode = 7;
    bool completed = false;
    review.RequestReview(nullptr, [&] { completed = true; });
    for (int i = 0; i < 4; ++i) engine::App::Frame(1.0 / 60);
    // The listener refers to the local list, while the log is global; it has to be removed before
    // the list goes out of scope.
    engine::Log::RemoveListener(listener);
    engine::Log::SetStderrEnabled(true);
    // Completion is reported on failure too, so a caller waiting for it is not left hanging.
    EXPECT_TRUE(completed);
    auto has = [&](const std::string& t) {
        return std::any_of(logs.begin(), logs.end(), [&](auto& p) { return p.second == t; });
    };
    EXPECT_TRUE(has("CoAndroidReview: RequestReviewFlow()"));
    EXPECT_TRUE(has("RequestReviewFlow Error: 7"));
    EXPECT_FALSE(has("CoAndroidReview: LauncheReviewFlow()"));
}

TEST(ServiceUtilities, SavePathsStayInsideTheDataFolder) {
    engine::DataPaths::SetDataDir("/tmp/hp_paths");
    EXPECT_EQ(Pelmo::SaveDataPathUtil::MakeFullPath("a/b.json"), "/tmp/hp_paths/a/b.json");
    // The last path goes down one folder and up two, so it leaves the data folder although it does
    // not start with "..".
    for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x"})
        EXPECT_THROW(Pelmo::SaveDataPathUtil::MakeFullPath(bad), std::invalid_argument) << bad;
    engine::DataPaths::SetDataDir("");
}

TEST(ServiceUtilities, FileWriterWritesInOrderAndReportsFailures) {
    std::string dir = (std::filesystem::temp_directory_path() / "hp_file_writer").string();
    // Clears what a broken-off run may have left; an existing "missing" folder would let the third
    // save succeed.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Pelmo::FileWriter writer;
    std::vector<std::string> outcome;
    auto record = [&](const char* name) {
        return
            [&outcome, name](std::exception_ptr e) { outcome.push_back(std::string(name) + (e ? ":error" : ":ok")); };
    };
    // Both saves go to the same file, so only the right order leaves "second" in it.
    writer.SaveAsync(dir + "/a.txt", std::string("first"), record("a1"));
    writer.SaveAsync(dir + "/a.txt", std::string("second"), record("a2"));
    // The writer does not create the folder. The error arrives through the callback, and the load
    // queued after it still runs.
    writer.SaveAsync(dir + "/missing/b.txt", std::string("x"), record("b"));
    std::string read;
    Pelmo::FileWriter::LoadBinaryAsync(writer, dir + "/a.txt", [&](std::exception_ptr e, std::vector<uint8_t> bytes) {
        read = e ? "error" : std::string(bytes.begin(), bytes.end());
    });
    while (writer.Pending() > 0) std::this_thread::yield();
    // Has to come after the queue is drained and before outcome and read are checked.
    writer.DeliverCompleted();
    EXPECT_EQ(outcome, (std::vector<std::string>{"a1:ok", "a2:ok", "b:error"}));
    EXPECT_EQ(read, "second");
    std::filesystem::remove_all(dir);
}
