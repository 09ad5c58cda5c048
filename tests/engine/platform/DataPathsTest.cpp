/*
 * Exercises the data folder lock with real processes and a real file system. One test forks a
 * child that takes the lock and reports through a pipe, while the parent tries the same folder
 * before and after the child dies. The other passes a regular file as the folder.
 */
#include "engine/platform/DataPaths.h"

#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// One game per data folder: a second process is refused with the folder and the holder named, and the lock
// goes with the process that held it, even when it is killed.
TEST(DataPaths, SecondProcessOnTheFolderIsRefusedUntilTheHolderIsGoneEvenKilled) {
    // The process id in the name keeps concurrent test runs off each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("hp_lock_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The child sends its result as one byte, since a failed assertion there would not reach
        // the parent's test run.
        const bool locked = DataPaths::LockDataDir(dir.string()) == DataPaths::LockResult::Locked;
        (void)!::write(ready[1], locked ? "1" : "0", 1);
        ::pause();
        _exit(0);
    }
    char answer = 0;
    // Blocks until the child has tried the lock, so the parent's attempt cannot come first.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, '1');

    std::string error;
    EXPECT_EQ(DataPaths::LockDataDir(dir.string(), &error), DataPaths::LockResult::InUse);
    EXPECT_EQ(error, "the data folder " + dir.string() + " is in use by another halfpipe (process " +
                         std::to_string(holder) + ")");

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // Waiting for the child above matters: kill only sends the signal, and the lock may still be
    // held until the process has ended.
    EXPECT_EQ(DataPaths::LockDataDir(dir.string(), &error), DataPaths::LockResult::Locked);
    // Locking again from the process that already holds the folder yields Locked, not InUse.
    EXPECT_EQ(DataPaths::LockDataDir(dir.string()), DataPaths::LockResult::Locked) << "held already";
    DataPaths::UnlockDataDir();
    ::close(ready[0]);
    ::close(ready[1]);
    fs::remove_all(dir);
}

TEST(DataPaths, FolderThatIsAFileCannotBeLocked) {
    const fs::path file = fs::temp_directory_path() / ("hp_lock_file_" + std::to_string(::getpid()));
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fclose(f);
    }
    std::string error;
    // No lock file can be created beneath a regular file, so the result is Unavailable rather than
    // InUse.
    EXPECT_EQ(DataPaths::LockDataDir(file.string(), &error), DataPaths::LockResult::Unavailable);
    EXPECT_NE(error.find(file.string() + "/halfpipe.lock"), std::string::npos) << error;
    fs::remove(file);
}

} // namespace
} // namespace engine
