/*
 * Checks how an audio clip is loaded from a resource path and decoded into 16-bit samples, for
 * good, broken and missing files. The fixture points the resource roots at a scratch folder, so a
 * test writes a file there, starts a request for its path and waits for the request to finish. A
 * finished request holds either a clip or an error text, and the tests read one or the other. The
 * roots and the stderr switch are process-wide, so they are put back after each test.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioClipRequest.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "tests/engine/audio/WavFile.h"

using namespace engine;
using testaudio::WavFormat;

namespace {
class AudioClipRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The roots are saved before they are replaced, because TearDown has nothing else to
        // restore them from.
        saved = Resources::Roots();
        Resources::SetRoots({root.dir().string()});
        Log::SetStderrEnabled(false);
    }
    void TearDown() override {
        Resources::SetRoots(saved);
        Log::SetStderrEnabled(true);
    }
    std::shared_ptr<AudioClipRequest> Load(const std::string& path) {
        auto r = AudioClipRequest::Start(path);
        r->Wait();
        EXPECT_TRUE(r->isDone());
        return r;
    }
    // Built before SetUp runs and destroyed after TearDown, so the folder exists for as long as
    // the roots point at it.
    testaudio::ScratchRoot root{"clips"};
    std::vector<std::string> saved;
};
} // namespace

TEST_F(AudioClipRequestTest, DecodesWavFormatsOffTheMainThread) {
    struct Case {
        WavFormat format;
        int16_t first;
    };
    // Expected first samples: 0.5 * 32767 is cut to 16383. In 8 bits, -0.5 * 127 is cut to -63 and
    // stored as 65, which decodes to (65 - 128) * 256. The float 0.25 becomes 0.25 * 32768 = 8192.
    const Case cases[] = {
        {{.channels = 1, .rate = 8000, .bits = 16, .seconds = 0.5f, .value = 0.5f}, 16383},
        {{.channels = 2, .rate = 22050, .bits = 8, .seconds = 0.25f, .value = -0.5f}, -63 * 256},
        {{.channels = 1, .rate = 44100, .bits = 32, .isFloat = true, .seconds = 0.1f, .value = 0.25f}, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format.bits << " bits, " << c.format.channels << " channels");
        root.Wav("Sounds/clip", c.format);
        auto r = Load("Sounds/clip");
        ASSERT_TRUE(r->clip()) << r->error();
        EXPECT_EQ(r->clip()->channels(), c.format.channels);
        EXPECT_EQ(r->clip()->frequency(), c.format.rate);
        EXPECT_NEAR(r->clip()->length(), c.format.seconds, 1e-3);
        EXPECT_NEAR(r->clip()->samples().front(), c.first, 1);
        EXPECT_EQ(r->clip()->name(), "Sounds/clip");
    }
}

TEST_F(AudioClipRequestTest, BadFilesFailNamingTheFileAndTheFault) {
    std::vector<uint8_t> wav = testaudio::MakeWav({});
    std::vector<uint8_t> threeChannels = testaudio::MakeWav({.channels = 3});
    // The first 36 bytes end right after the format fields, just before the "data" tag, so the
    // header is valid but no samples follow.
    std::vector<uint8_t> noData(wav.begin(), wav.begin() + 36);
    std::vector<uint8_t> badOgg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* fault;
    };
    const Case cases[] = {
        {"text.wav", {'h', 'e', 'l', 'l', 'o'}, "neither a WAV nor an Ogg Vorbis file"},
        {"empty.wav", {}, "empty file"},
        {"three.wav", threeChannels, "3 channels"},
        {"nodata.wav", noData, "no data chunk"},
        {"broken.ogg", badOgg, "not a readable Ogg Vorbis stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testaudio::WriteBytes(root.dir() / "Sounds" / c.file, c.bytes);
        std::string path = std::string("Sounds/") + c.file;
        // Resource paths carry no extension, so "Sounds/three.wav" is requested as "Sounds/three";
        // the error must still name the full file.
        auto r = Load(path.substr(0, path.rfind('.')));
        EXPECT_FALSE(r->clip());
        EXPECT_NE(r->error().find((root.dir() / "Sounds" / c.file).string()), std::string::npos) << r->error();
        EXPECT_NE(r->error().find(c.fault), std::string::npos) << r->error();
    }
}

TEST_F(AudioClipRequestTest, MissingClipFailsAtOnceNamingThePath) {
    // Start is called without Load's Wait, so the request has to be done already when it is
    // returned.
    auto r = AudioClipRequest::Start("Sounds/nothing here");
    EXPECT_TRUE(r->isDone());
    EXPECT_FALSE(r->clip());
    EXPECT_NE(r->error().find("\"Sounds/nothing here\""), std::string::npos) << r->error();
}

TEST_F(AudioClipRequestTest, TemplatesLoadClipsThroughTheResourceStore) {
    root.Wav("Sounds/sync", {.seconds = 0.25f});
    auto clip = Resources::Load<AudioClip>("Sounds/sync");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 0.25f, 1e-3);
    // Drops the cached clip, whose file disappears with the scratch folder.
    Resources::ClearCache();
}
