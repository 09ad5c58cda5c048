#include <csignal>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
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

} // namespace
} // namespace engine
