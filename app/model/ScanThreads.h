#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace kestrana {

// The threads that scans run on, one per scan, each with its stop request. They are the
// application's own rather than Qt's shared pool, which the application waits for as it ends:
// here the end of the run asks every scan to stop, and waiting for them takes no longer than the
// file each of their workers is reading, or the piece of the Photos database being copied.
class ScanThreads {
public:
    static ScanThreads& shared();
    ~ScanThreads();

    // Runs `work` on a new thread and answers its stop request, which `work` is given too.
    std::stop_source start(std::function<void(std::stop_token)> work);
    // Asks every scan to stop and waits until all have ended. Any thread but a scan's own.
    void stopAll();

private:
    struct Running {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    std::mutex mutex_;
    std::vector<Running> running_; // guarded by mutex_
};

} // namespace kestrana
