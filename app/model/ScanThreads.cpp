#include "ScanThreads.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace kestrana {

ScanThreads& ScanThreads::shared() {
    static ScanThreads threads;
    return threads;
}

ScanThreads::~ScanThreads() {
    stopAll();
}

std::stop_source ScanThreads::start(std::function<void(std::stop_token)> work) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::jthread thread([work = std::move(work), ended](std::stop_token stop) {
        work(std::move(stop));
        *ended = true;
    });
    std::stop_source stop = thread.get_stop_source();
    std::vector<Running> finished;
    const std::lock_guard lock(mutex_);
    // Threads that ended are joined here, so they do not pile up; joining them is immediate.
    auto moved = std::stable_partition(running_.begin(), running_.end(),
                                       [](const Running& r) { return !*r.ended; });
    std::move(moved, running_.end(), std::back_inserter(finished));
    running_.erase(moved, running_.end());
    running_.push_back({std::move(thread), std::move(ended)});
    return stop;
}

void ScanThreads::stopAll() {
    std::vector<Running> all;
    {
        const std::lock_guard lock(mutex_);
        all.swap(running_);
    }
    for (Running& scan : all) {
        scan.thread.request_stop();
    }
    // Joined outside the lock, by the destructors of `all`.
}

} // namespace kestrana
