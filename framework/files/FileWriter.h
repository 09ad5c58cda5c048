// Writes files in the background, one at a time in the order asked, and reads whole files in the
// background. Each result reaches its callback on the main thread, from DeliverCompleted (call it once a
// frame): an exception pointer that is null on success.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Pelmo {

class FileWriter {
public:
    using OnComplete = std::function<void(std::exception_ptr error)>;
    using OnLoaded = std::function<void(std::exception_ptr error, std::vector<uint8_t> bytes)>;

    FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    // Finishes the writes already queued; their callbacks are not called any more.
    ~FileWriter();

    void SaveAsync(const std::string& path, const std::string& text, OnComplete onComplete);
    void SaveAsync(const std::string& path, std::vector<uint8_t> bytes, OnComplete onComplete);
    // Queued behind the writes already asked for, so it reads what they wrote.
    static void LoadBinaryAsync(FileWriter& writer, const std::string& path, OnLoaded onLoaded);

    // Runs the callbacks of finished operations. Returns how many ran.
    int DeliverCompleted();
    // Writes queued or under way.
    size_t Pending() const;

private:
    struct Job {
        std::string path;
        std::vector<uint8_t> bytes;
        bool read = false;
        OnComplete onComplete;
        OnLoaded onLoaded;
    };
    struct Done {
        std::function<void()> call;
    };

    void Run();
    static void Write(const Job& job);
    static std::vector<uint8_t> Read(const std::string& path);
    void Enqueue(Job job);

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::vector<Done> done;
    size_t busy = 0;
    bool stopping = false;
    std::thread worker;
};

} // namespace Pelmo
