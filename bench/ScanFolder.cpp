// Times a folder scan as the user meets it, end to end (listing, reading with 8 workers,
// aggregating), against its floor: listing the folder with readdir, then opening every file
// and reading with pread, 8 threads, as many bytes in as many reads as the scan's reader reads
// of that file (measured beforehand, once per distinct file, from /proc/self/io).
//
//   bench_ScanFolder FOLDER [RUNS]   both sides in one process, taking turns RUNS times;
//                                    prints the first run and the best of each, and the ratio
//   bench_ScanFolder FOLDER --once scan|floor|list|readdir
//                                    one run in a fresh process: its seconds, its processor
//                                    seconds, the seconds spent measuring the reader's reads,
//                                    and peak memory
//
// "list" is the scan's listing alone, "readdir" its floor: a single-threaded readdir walk.
// Every line also gives the load average, which weighs on both sides alike.
#include "AggregationTally.h"
#include "LibraryScanner.h"
#include "MetadataReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWorkers = 8;

// What a run hands back for after its timing: what the user keeps of a scan, the floor's list.
// Freeing them is no part of the wait.
using Kept = std::shared_ptr<void>;

// The reads of one file: how many, and how many bytes in all.
struct Reads {
    std::uint64_t calls = 0;
    std::uint64_t bytes = 0;
};

// The bytes and read calls of this process so far, from the kernel's accounting.
Reads readsSoFar() {
    std::ifstream io("/proc/self/io");
    Reads reads;
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            reads.bytes = value;
        } else if (key == "syscr:") {
            reads.calls = value;
        }
    }
    return reads;
}

// The floor's file list: every folder held open, every regular file a name within one.
struct FloorList {
    std::vector<int> folders;
    std::string names;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> files; // folder, name offset
    std::size_t fileCount = 0;

    FloorList() = default;
    FloorList(const FloorList&) = delete;
    FloorList& operator=(const FloorList&) = delete;
    ~FloorList() {
        for (const int fd : folders) {
            ::close(fd);
        }
    }
};

// The readdir floor: depth first, hidden entries left out, as the scan lists.
void walk(int fd, FloorList& list, bool keep) {
    const auto folder = std::uint32_t(list.folders.size());
    list.folders.push_back(fd);
    DIR* dir = ::fdopendir(::dup(fd));
    std::vector<std::string> subfolders;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        if (entry->d_type == DT_REG) {
            ++list.fileCount;
            if (keep) {
                list.files.emplace_back(folder, list.names.size());
                list.names.append(entry->d_name, std::strlen(entry->d_name) + 1);
            }
        } else if (entry->d_type == DT_DIR) {
            subfolders.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : subfolders) {
        const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (sub >= 0) {
            walk(sub, list, keep);
        }
    }
}

// What the scan's reader reads of each distinct file (copies made as hard links share one).
class ReadPlan {
public:
    explicit ReadPlan(const FloorList& list) {
        std::map<std::pair<dev_t, ino_t>, std::size_t> known;
        perFile_.reserve(list.files.size());
        for (const auto& [folder, name] : list.files) {
            struct stat info {};
            const char* fileName = list.names.data() + name;
            ::fstatat(list.folders[folder], fileName, &info, 0);
            const auto [place, added] = known.emplace(std::pair(info.st_dev, info.st_ino), 0);
            if (added) {
                place->second = distinct_.size();
                distinct_.push_back(measure(list.folders[folder], fileName));
            }
            perFile_.push_back(std::uint32_t(place->second));
        }
    }
    const Reads& of(std::size_t file) const { return distinct_[perFile_[file]]; }

private:
    static Reads measure(int folder, const char* name) {
        // What reading the counters costs, taken in order (arguments have none).
        const Reads first = readsSoFar();
        const Reads idle = difference(first, readsSoFar());
        const Reads before = readsSoFar();
        tarnvik::MetadataReader::read("/proc/self/fd/" + std::to_string(folder) + "/" + name);
        const Reads used = difference(before, readsSoFar());
        return {used.calls - std::min(used.calls, idle.calls),
                used.bytes - std::min(used.bytes, idle.bytes)};
    }
    static Reads difference(const Reads& from, const Reads& to) {
        return {to.calls - from.calls, to.bytes - from.bytes};
    }

    std::vector<Reads> distinct_;
    std::vector<std::uint32_t> perFile_;
};

// List, then open and read every file as the reader would, with 8 threads. Files that the
// scan skips by name are opened by neither side.
std::size_t runFloor(const char* folder, const ReadPlan* plan, Kept& kept) {
    const auto held = std::make_shared<FloorList>();
    kept = held;
    FloorList& list = *held;
    const int root = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root >= 0) {
        walk(root, list, true);
    }
    std::atomic<std::size_t> next{0};
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kWorkers; ++i) {
            threads.emplace_back([&] {
                std::vector<char> buffer(1 << 20);
                for (std::size_t k = next++; k < list.files.size(); k = next++) {
                    const Reads reads = plan ? plan->of(k) : Reads{1, 16 << 10};
                    if (reads.calls == 0) {
                        continue;
                    }
                    const auto [dir, name] = list.files[k];
                    const int fd =
                        ::openat(list.folders[dir], list.names.data() + name, O_RDONLY | O_CLOEXEC);
                    const std::uint64_t each =
                        std::min<std::uint64_t>(reads.bytes / reads.calls + 1, buffer.size());
                    for (std::uint64_t call = 0; fd >= 0 && call < reads.calls; ++call) {
                        [[maybe_unused]] const ssize_t got =
                            ::pread(fd, buffer.data(), each, off_t(call * each));
                    }
                    ::close(fd);
                }
            });
        }
    }
    return list.files.size();
}

// What the user keeps of a scan.
struct ScanOutcome {
    tarnvik::FileList files;
    tarnvik::LibraryScanner::Result result;
    tarnvik::Aggregation aggregation;
};

// As the application scans: the records are counted in order while later files are read.
std::size_t runScan(const char* folder, Kept& kept) {
    const std::shared_ptr<ScanOutcome> outcome(
        new ScanOutcome{tarnvik::LibraryScanner::listFiles(folder), {}, {}});
    kept = outcome;
    std::atomic<std::int64_t> last{0};
    tarnvik::AggregationTally tally;
    outcome->result = tarnvik::LibraryScanner::scan(
        outcome->files, kWorkers,
        [&](std::int64_t done) { last.store(done, std::memory_order_relaxed); }, {}, {},
        [&tally](const tarnvik::MediaRecord& record) { tally.add(record); });
    outcome->aggregation = std::move(tally).assemble();
    if (outcome->aggregation.cameras.empty() && !outcome->result.records.empty()) {
        std::fprintf(stderr, "no cameras in %zu records\n", outcome->result.records.size());
    }
    return outcome->files.size();
}

std::size_t runList(const char* folder) {
    return tarnvik::LibraryScanner::listFiles(folder).size();
}

std::size_t runReaddir(const char* folder) {
    FloorList list;
    const int root = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root >= 0) {
        walk(root, list, false);
    }
    return list.fileCount;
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

Mode mode(const std::string& name, const char* folder, const ReadPlan* plan) {
    if (name == "scan") {
        return [folder](Kept& kept) { return runScan(folder, kept); };
    }
    if (name == "floor") {
        return [folder, plan](Kept& kept) { return runFloor(folder, plan, kept); };
    }
    if (name == "list") {
        return [folder](Kept&) { return runList(folder); };
    }
    if (name == "readdir") {
        return [folder](Kept&) { return runReaddir(folder); };
    }
    return {};
}

struct Timing {
    double first = 0;
    double best = 1e300;
    std::size_t files = 0;
    void add(double seconds) {
        first = first == 0 ? seconds : first;
        best = std::min(best, seconds);
    }
};

// Takes turns between the two sides, each starting every other round.
void compare(const char* folder, const char* ours, const char* floor, int runs,
             const ReadPlan* plan) {
    Timing timings[2];
    const auto oursRun = mode(ours, folder, plan);
    const auto floorRun = mode(floor, folder, plan);
    const double loadBefore = load();
    for (int run = 0; run < runs; ++run) {
        for (int side : {run % 2, 1 - run % 2}) {
            Kept kept; // freed after the timing, on both sides alike
            timings[side].add(secondsOf(side == 0 ? oursRun : floorRun, timings[side].files, kept));
        }
    }
    for (int side : {0, 1}) {
        const Timing& t = timings[side];
        std::printf("mode=%s files=%zu first_seconds=%.3f best_seconds=%.3f "
                    "best_files_per_second=%.0f\n",
                    side == 0 ? ours : floor, t.files, t.first, t.best, double(t.files) / t.best);
    }
    std::printf("%s/%s: best %.2fx (%.0f%% of the floor's speed), first %.2fx; load average "
                "%.1f before, %.1f after\n",
                ours, floor, timings[0].best / timings[1].best,
                100 * timings[1].best / timings[0].best, timings[0].first / timings[1].first,
                loadBefore, load());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [RUNS | --once scan|floor|list|readdir]\n", argv[0]);
        return 2;
    }
    const char* folder = argv[1];
    const bool once = argc > 3 && std::strcmp(argv[2], "--once") == 0;
    const bool needsPlan = !once || std::strcmp(argv[3], "floor") == 0;
    std::unique_ptr<ReadPlan> plan;
    const auto setupStart = std::chrono::steady_clock::now();
    if (needsPlan) {
        FloorList list;
        const int root = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root >= 0) {
            walk(root, list, true);
        }
        plan = std::make_unique<ReadPlan>(list);
    }
    if (once) {
        const auto run = mode(argv[3], folder, plan.get());
        if (!run) {
            std::fprintf(stderr, "unknown mode %s\n", argv[3]);
            return 2;
        }
        std::size_t files = 0;
        const double cpuBefore = cpuSeconds();
        Kept kept;
        const double seconds = secondsOf(run, files, kept);
        const double cpu = cpuSeconds() - cpuBefore;
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        // Measuring the reads is no part of the floor: a whole process's time less this.
        const double setup =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - setupStart).count() -
            seconds;
        std::printf("mode=%s files=%zu seconds=%.3f cpu_seconds=%.3f setup_seconds=%.3f "
                    "peak_memory_mb=%.0f load=%.1f\n",
                    argv[3], files, seconds, cpu, setup, double(usage.ru_maxrss) / 1024, load());
        // The process ends as the application's scan does, keeping what it made: neither side
        // frees its lists on the way out.
        std::fflush(stdout);
        std::_Exit(0);
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    compare(folder, "scan", "floor", runs, plan.get());
    compare(folder, "list", "readdir", runs, plan.get());
    return 0;
}
