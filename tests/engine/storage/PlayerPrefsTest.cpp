#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/PlayerPrefs.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("hp_prefs_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        Log::SetStderrEnabled(false);
    }
    void TearDown() override {
        PlayerPrefs::DeleteAll(); // the store is process-wide: leave nothing for the next test
        PlayerPrefs::Close();
        Log::SetStderrEnabled(true);
        fs::remove_all(dir_);
    }
    std::string Dir() const { return (dir_ / "data").string(); } // created on open
    fs::path dir_;
};

TEST_F(PlayerPrefsTest, TypedValuesAndDefaults) {
    ASSERT_TRUE(PlayerPrefs::Open(Dir()));
    PlayerPrefs::SetInt("levelIndex", 12);
    PlayerPrefs::SetString("name", "runner");
    PlayerPrefs::SetFloat("volume", 0.25f);
    EXPECT_EQ(PlayerPrefs::GetInt("levelIndex"), 12);
    EXPECT_EQ(PlayerPrefs::GetString("levelIndex", "none"), "none"); // another type reads as the default
    EXPECT_EQ(PlayerPrefs::GetInt("missing", -1), -1);
    PlayerPrefs::DeleteKey("name");
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close(); // reopening reads everything back from the file

    ASSERT_TRUE(PlayerPrefs::Open(Dir()));
    EXPECT_EQ(PlayerPrefs::GetInt("levelIndex"), 12);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
}

TEST_F(PlayerPrefsTest, SavedValueSurvivesSigkillUnsavedDoesNot) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PlayerPrefs::Open(Dir());
        PlayerPrefs::SetInt("money", 500);
        PlayerPrefs::Save();
        PlayerPrefs::SetInt("unsaved", 1);
        ::kill(::getpid(), SIGKILL);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_TRUE(PlayerPrefs::Open(Dir()));
    EXPECT_EQ(PlayerPrefs::GetInt("money"), 500);
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
}

TEST_F(PlayerPrefsTest, CorruptDatabaseIsMovedAsideAndAFreshStoreStarts) {
    fs::create_directories(Dir());
    std::ofstream(Dir() + "/halfpipe.db") << std::string(8192, 'x');
    std::vector<std::string> errors;
    int id = Log::AddListener([&](LogLevel level, const std::string& m, const std::string&) {
        if (level == LogLevel::Error) errors.push_back(m);
    });
    ASSERT_TRUE(PlayerPrefs::Open(Dir()));
    Log::RemoveListener(id);

    int aside = 0;
    for (auto& e : fs::directory_iterator(Dir()))
        if (e.path().filename().string().rfind("halfpipe.db.corrupt-", 0) == 0) {
            ++aside;
            EXPECT_EQ(fs::file_size(e.path()), 8192u); // kept whole, never deleted
        }
    EXPECT_EQ(aside, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("halfpipe.db"), std::string::npos) << errors[0];
    PlayerPrefs::SetInt("k", 1);
    EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(PlayerPrefsTest, UnusableFolderFailsAndTheStoreKeepsWorkingInMemory) {
    fs::create_directories(dir_);
    std::ofstream(Dir()) << "a file where the folder should be";
    EXPECT_FALSE(PlayerPrefs::Open(Dir()));
    PlayerPrefs::SetInt("k", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 3);
    EXPECT_FALSE(PlayerPrefs::Save());
}

// A store with a save and a table of another owner big enough for pages of its own, closed cleanly.
void WriteStore(const std::string& dir, int analyticsRows) {
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    PlayerPrefs::SetString("save", R"({"levelIndex": 47})");
    PlayerPrefs::SetInt("money", 1200);
    ASSERT_TRUE(PlayerPrefs::Save());
    Database& db = *PlayerPrefs::Database();
    db.Exec("CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    Database::Transaction tx(db);
    Statement put = db.Prepare("INSERT INTO events (name) VALUES (?)");
    for (int i = 0; i < analyticsRows; ++i) {
        put.Bind(1, std::string(200, 'a' + i % 26)).Run();
        put.Reset();
    }
    tx.Commit();
    PlayerPrefs::Close();
}

// Overwrites one page of the file (pages are 4096 bytes, numbered from 1).
void DamagePage(const std::string& file, int64_t page) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((page - 1) * 4096);
    const std::string junk(1000, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

int64_t RootPage(const std::string& file, const std::string& table) {
    Database db;
    db.OpenReadOnly(file);
    Statement st = db.Prepare("SELECT rootpage FROM sqlite_master WHERE name = ?");
    st.Bind(1, table);
    return st.Step() ? st.Int(0) : 0;
}

std::vector<std::string> AsideCopies(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("halfpipe.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            out.push_back(e.path().string());
    }
    return out;
}

// Damage to pages that only another table uses costs that table's rows, not the player's progress: the
// save and the other keys come over into the fresh store at once, the other table's readable rows when its
// owner creates it again, and the log tells both.
TEST_F(PlayerPrefsTest, RecoveryKeepsTheSaveWhenOnlyAnotherTablesPagesAreDamaged) {
    WriteStore(Dir(), 400);
    const std::string file = Dir() + "/halfpipe.db";
    DamagePage(file, RootPage(file, "events"));
    std::vector<std::string> lines;
    int id = Log::AddListener([&](LogLevel, const std::string& m, const std::string&) { lines.push_back(m); });
    ASSERT_TRUE(PlayerPrefs::Open(Dir()));
    EXPECT_EQ(PlayerPrefs::GetString("save"), R"({"levelIndex": 47})");
    EXPECT_EQ(PlayerPrefs::GetInt("money"), 1200);
    EXPECT_EQ(AsideCopies(Dir()).size(), 1u);
    Database& db = *PlayerPrefs::Database();
    db.Exec("CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    PlayerPrefs::CarryOverRecovered();
    Log::RemoveListener(id);
    auto logged = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(logged("PlayerPrefs: recovered 2 keys from " + AsideCopies(Dir())[0]));
    EXPECT_TRUE(logged(" rows of events from ")) << "what came over of the other table is told";
    // The fresh store is whole and saves.
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(Dir()));
    EXPECT_EQ(PlayerPrefs::GetInt("money"), 1200);
    EXPECT_EQ(AsideCopies(Dir()).size(), 1u) << "the fresh store is sound";
}

// Two damaged files in a row (within one second) each keep a copy of their own.
TEST_F(PlayerPrefsTest, CopiesSetAsideNeverReplaceAnEarlierOne) {
    fs::create_directories(Dir());
    for (int i = 0; i < 3; ++i) {
        PlayerPrefs::Close();
        std::ofstream(Dir() + "/halfpipe.db") << std::string(4096 + i, 'x');
        ASSERT_TRUE(PlayerPrefs::Open(Dir()));
    }
    std::vector<std::string> copies = AsideCopies(Dir());
    ASSERT_EQ(copies.size(), 3u);
    std::vector<uintmax_t> sizes;
    for (const std::string& c : copies) sizes.push_back(fs::file_size(c));
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<uintmax_t>{4096, 4097, 4098}));
}

// A row whose type code this build does not know is kept as text under "<key>.Unreadable" at once; the row
// itself is only replaced when the key is set again.
TEST_F(PlayerPrefsTest, RowOfAnUnknownTypeIsKeptAsideBeforeAnythingReplacesIt) {
    ASSERT_TRUE(PlayerPrefs::Open(Dir()));
    PlayerPrefs::SetString("Unreadable-free", "x");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Database()->Exec("INSERT INTO player_prefs (key, type, value) VALUES ('record', 7, 'future form')");
    PlayerPrefs::Close();

    ASSERT_TRUE(PlayerPrefs::Open(Dir()));
    EXPECT_FALSE(PlayerPrefs::HasKey("record"));
    EXPECT_EQ(PlayerPrefs::GetString("record.Unreadable"), "type 7: future form");
    PlayerPrefs::SetString("record", "fresh");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(Dir()));
    EXPECT_EQ(PlayerPrefs::GetString("record"), "fresh");
    EXPECT_EQ(PlayerPrefs::GetString("record.Unreadable"), "type 7: future form");
    // A second, different unreadable text for the same key gets a key of its own.
    EXPECT_EQ(PlayerPrefs::KeepAside("record", "another"), "record.Unreadable.2");
}

} // namespace
} // namespace engine
