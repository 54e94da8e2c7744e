// Times a folder scan as the application runs it (8 workers) against its floor: the first
// 64 KiB of every file read with 8 threads. Both work from the same file list and take turns,
// so that a busy machine weighs on both alike; the best run of each counts (warm cache).
//
//   bench_ScanFolder FOLDER [RUNS]
//
// Prints one line per mode: "mode=… files=… seconds=… files_per_second=…", the scan's with
// its counts.
#include "LibraryScanner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWorkers = 8;
using Files = tarnvik::FileList;

// Reads the start of every file, as a reader that needs no more would.
void readFloor(const Files& files) {
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> threads;
    for (int i = 0; i < kWorkers; ++i) {
        threads.emplace_back([&] {
            std::vector<char> buffer(64 << 10);
            for (std::size_t k = next++; k < files.size(); k = next++) {
                const int fd = ::open(files.path(k).c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) {
                    [[maybe_unused]] const ssize_t got =
                        ::pread(fd, buffer.data(), buffer.size(), 0);
                    ::close(fd);
                }
            }
        });
    }
}

template <class Work> double timed(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(const char* mode, std::size_t files, double seconds) {
    std::printf("mode=%s files=%zu seconds=%.4f files_per_second=%.0f", mode, files, seconds,
                double(files) / seconds);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const Files files = tarnvik::LibraryScanner::listFiles(argv[1]);

    double floorBest = 1e300;
    double scanBest = 1e300;
    tarnvik::LibraryScanner::Result result;
    readFloor(files); // warms the cache
    for (int run = 0; run < runs; ++run) {
        floorBest = std::min(floorBest, timed([&] { readFloor(files); }));
        result = {}; // freeing the last run's records is not part of the scan
        scanBest = std::min(scanBest, timed([&] {
                                std::atomic<std::int64_t> last{0};
                                result = tarnvik::LibraryScanner::scan(
                                    files, kWorkers, [&](std::int64_t finished) {
                                        last.store(finished, std::memory_order_relaxed);
                                    });
                            }));
    }
    report("floor", files.size(), floorBest);
    std::printf("\n");
    report("scan", files.size(), scanBest);
    std::printf(" records=%zu skipped=%lld failed=%lld\n", result.records.size(),
                static_cast<long long>(result.skipped), static_cast<long long>(result.failed));
    return 0;
}
