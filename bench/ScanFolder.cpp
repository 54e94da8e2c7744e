// One folder scan as the user meets it, end to end (listing, reading with 8 workers, counting),
// or its floor, in a process of its own: bench/scan_benchmark.sh runs the two as whole fresh
// processes, taking turns, so that each pays the page faults a user's first scan pays.
//
//   bench_ScanFolder FOLDER scan|floor|list|readdir
//
// The floor: 8 threads list the tree in parallel and read as they list, opening each picture
// and movie (by its name, as the scan takes them) and reading its first 64 KiB, and a movie's
// last 64 KiB too. "list" is the scan's listing alone, "readdir" a single-threaded readdir
// walk. Prints the files, the seconds and processor seconds of the work, the peak memory in MB
// (10^6 bytes) and the load average.
#include "AggregationTally.h"
#include "LibraryScanner.h"
#include "MetadataReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWorkers = 8;
constexpr std::size_t kHeadBytes = 64 << 10;

// What a run hands back for after its timing: what the user keeps of a scan, the floor's count.
// Freeing them is no part of the wait.
using Kept = std::shared_ptr<void>;

// Folders still to list, shared by the floor's threads; a thread that finds none waits until
// another adds some or all are idle.
class FolderQueue {
public:
    explicit FolderQueue(std::string root) { folders_.push_back(std::move(root)); }

    bool take(std::string& folder) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !folders_.empty() || busy_ == 0; });
        if (folders_.empty()) {
            return false;
        }
        folder = std::move(folders_.front());
        folders_.pop_front();
        ++busy_;
        return true;
    }
    void add(std::vector<std::string> found) {
        const std::lock_guard lock(mutex_);
        for (std::string& folder : found) {
            folders_.push_back(std::move(folder));
        }
        ready_.notify_all();
    }
    void done() {
        const std::lock_guard lock(mutex_);
        --busy_;
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> folders_;
    int busy_ = 0;
};

// What the reader reads of most files: the head, and a movie's tail.
void readLikeTheReader(int folder, const char* name, tarnvik::MetadataReader::Kind kind,
                       std::vector<char>& buffer) {
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    [[maybe_unused]] ssize_t got = ::pread(fd, buffer.data(), kHeadBytes, 0);
    struct stat info {};
    if (kind == tarnvik::MetadataReader::Kind::movie && ::fstat(fd, &info) == 0 &&
        std::uint64_t(info.st_size) > kHeadBytes) {
        got = ::pread(fd, buffer.data(), kHeadBytes, info.st_size - off_t(kHeadBytes));
    }
    ::close(fd);
}

// Hands each regular file of a folder to `onFile` and gives its subfolders; hidden entries are
// left out, as the scan leaves them out.
std::vector<std::string>
readFolder(const std::string& path,
           const std::function<void(int folder, const char* name)>& onFile) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    std::vector<std::string> subfolders;
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        if (entry->d_type == DT_DIR) {
            subfolders.push_back(path + "/" + entry->d_name);
        } else if (entry->d_type == DT_REG) {
            onFile(::dirfd(dir), entry->d_name);
        }
    }
    if (dir) {
        ::closedir(dir);
    }
    return subfolders;
}

// Lists one folder, reading its pictures and movies as they come.
std::size_t listAndRead(const std::string& path, FolderQueue& queue, std::vector<char>& buffer) {
    std::size_t files = 0;
    queue.add(readFolder(path, [&](int folder, const char* name) {
        ++files;
        const auto kind = tarnvik::MetadataReader::kindOfName(name);
        if (kind != tarnvik::MetadataReader::Kind::other) {
            readLikeTheReader(folder, name, kind, buffer);
        }
    }));
    return files;
}

std::size_t runFloor(const char* folder) {
    FolderQueue queue(folder);
    std::atomic<std::size_t> files{0};
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kWorkers; ++i) {
            threads.emplace_back([&] {
                std::vector<char> buffer(kHeadBytes);
                for (std::string path; queue.take(path);) {
                    files += listAndRead(path, queue, buffer);
                    queue.done();
                }
            });
        }
    }
    return files;
}

// A single-threaded readdir walk, depth first.
std::size_t runReaddir(const std::string& path) {
    std::size_t files = 0;
    for (const std::string& subfolder : readFolder(path, [&](int, const char*) { ++files; })) {
        files += runReaddir(subfolder);
    }
    return files;
}

// What the user keeps of a scan.
struct ScanOutcome {
    tarnvik::LibraryScanner::Result result;
    tarnvik::Aggregation aggregation;
};

// As the application scans: the files are read while the rest are listed, and the records
// counted in order while later files are read.
std::size_t runScan(const char* folder, Kept& kept) {
    // The heaps as the application sets them (KestranaApp::limitHeaps).
    mallopt(M_ARENA_MAX, 8);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const auto outcome = std::make_shared<ScanOutcome>();
    kept = outcome;
    std::atomic<std::int64_t> last{0};
    std::int64_t listed = 0;
    tarnvik::AggregationTally tally;
    outcome->result = tarnvik::LibraryScanner::scanFolder(
        folder, kWorkers, [&](std::int64_t done) { last.store(done, std::memory_order_relaxed); },
        [&listed](std::int64_t files) { listed = files; }, {}, {},
        [&tally](const tarnvik::MediaRecord& record) { tally.add(record); });
    outcome->aggregation = std::move(tally).assemble();
    if (outcome->aggregation.cameras.empty() && !outcome->result.records.empty()) {
        std::fprintf(stderr, "no cameras in %zu records\n", outcome->result.records.size());
    }
    return std::size_t(listed);
}

std::size_t runList(const char* folder) {
    return tarnvik::LibraryScanner::listFiles(folder).size();
}

using Mode = std::function<std::size_t(Kept&)>;

double secondsOf(const Mode& work, std::size_t& files, Kept& kept) {
    const auto start = std::chrono::steady_clock::now();
    files = work(kept);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of all threads so far: on a busy machine, what the work costs whatever share
// of the processors it gets.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double load() {
    double average[1] = {0};
    return ::getloadavg(average, 1) == 1 ? average[0] : -1;
}

Mode mode(const std::string& name, const char* folder) {
    if (name == "scan") {
        return [folder](Kept& kept) { return runScan(folder, kept); };
    }
    if (name == "floor") {
        return [folder](Kept&) { return runFloor(folder); };
    }
    if (name == "list") {
        return [folder](Kept&) { return runList(folder); };
    }
    if (name == "readdir") {
        return [folder](Kept&) { return runReaddir(folder); };
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    const Mode run = argc == 3 ? mode(argv[2], argv[1]) : Mode{};
    if (!run) {
        std::fprintf(stderr, "usage: %s FOLDER scan|floor|list|readdir\n", argv[0]);
        return 2;
    }
    std::size_t files = 0;
    Kept kept;
    const double seconds = secondsOf(run, files, kept);
    const double cpu = cpuSeconds();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("mode=%s files=%zu seconds=%.3f cpu_seconds=%.3f peak_memory_mb=%.1f load=%.2f\n",
                argv[2], files, seconds, cpu, double(usage.ru_maxrss) * 1024 / 1e6, load());
    // The process ends as the application's scan does, keeping what it made: neither side
    // frees its lists on the way out.
    std::fflush(stdout);
    std::_Exit(0);
}
