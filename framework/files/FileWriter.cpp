/*
 * Runs file jobs on one worker thread and returns their results to whichever thread calls
 * DeliverCompleted. Enqueue appends a job, Run takes jobs from the front, does the file work
 * without holding the lock and leaves a closure in done, and DeliverCompleted runs those closures.
 * The mutex guards jobs, done, busy and stopping; wake announces new work or shutdown.
 */
#include "framework/files/FileWriter.h"

#include <fstream>
#include <stdexcept>

namespace Pelmo {

// The worker is the last member declared, so the mutex, queue and flags it uses exist before the
// thread starts.
FileWriter::FileWriter() : worker([this] { Run(); }) {}

FileWriter::~FileWriter() {
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // condition and going to sleep.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

void FileWriter::Enqueue(Job job) {
    {
        std::lock_guard lock(mutex);
        jobs.push_back(std::move(job));
        ++busy;
    }
    wake.notify_all();
}

void FileWriter::SaveAsync(const std::string& path, const std::string& text, OnComplete onComplete) {
    SaveAsync(path, std::vector<uint8_t>(text.begin(), text.end()), std::move(onComplete));
}

void FileWriter::SaveAsync(const std::string& path, std::vector<uint8_t> bytes, OnComplete onComplete) {
    Enqueue(Job{path, std::move(bytes), false, std::move(onComplete), nullptr});
}

void FileWriter::LoadBinaryAsync(FileWriter& writer, const std::string& path, OnLoaded onLoaded) {
    writer.Enqueue(Job{path, {}, true, nullptr, std::move(onLoaded)});
}

void FileWriter::Write(const Job& job) {
    // Written beside the target and renamed over it, so a failed write leaves the old file whole.
    std::string temp = job.path + ".writing";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("FileWriter: cannot open " + temp);
        out.write(reinterpret_cast<const char*>(job.bytes.data()), static_cast<std::streamsize>(job.bytes.size()));
        // Flushing brings buffered write errors, such as a full disk, to light before the rename;
        // the stream's destructor would hide them. The block closes the file before it is renamed.
        out.flush();
        if (!out) throw std::runtime_error("FileWriter: cannot write " + temp);
    }
    if (std::rename(temp.c_str(), job.path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw std::runtime_error("FileWriter: cannot replace " + job.path);
    }
}

std::vector<uint8_t> FileWriter::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("FileWriter: cannot open " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void FileWriter::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            // Tests the queue and not stopping, so jobs still queued at shutdown are finished
            // first.
            if (jobs.empty()) return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        std::exception_ptr error;
        std::vector<uint8_t> bytes;
        try {
            if (job.read)
                bytes = Read(job.path);
            else
                Write(job);
        } catch (...) { error = std::current_exception(); }
        // Held to the end of the iteration, so busy drops and the result appears in done as one
        // step.
        std::lock_guard lock(mutex);
        --busy;
        if (job.read)
            done.push_back({[f = std::move(job.onLoaded), error, b = std::move(bytes)]() mutable {
                if (f) f(error, std::move(b));
            }});
        else
            done.push_back({[f = std::move(job.onComplete), error] {
                if (f) f(error);
            }});
    }
}

int FileWriter::DeliverCompleted() {
    std::vector<Done> ready;
    {
        std::lock_guard lock(mutex);
        // Swapping the list out lets callbacks run without the lock, so they may queue new jobs
        // without deadlock. Results that finish meanwhile wait for the next call.
        ready.swap(done);
    }
    for (auto& d : ready) d.call();
    return static_cast<int>(ready.size());
}

// Counts reads as well as writes. Zero means the worker has finished, though callbacks may still
// be waiting for DeliverCompleted.
size_t FileWriter::Pending() const {
    std::lock_guard lock(mutex);
    return busy;
}

} // namespace Pelmo
