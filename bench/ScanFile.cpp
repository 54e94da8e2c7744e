// Reading and writing a scan document of 100,000 realistic records. bench/scanfile_benchmark.sh
// compares the figures with Python's json module and RapidJSON's own parse on the same file in
// the same run; goal: faster than Python both ways, reading within 1.3 times RapidJSON's parse,
// and a reading peak of at most 3 times the file's size.
//
//   bench_ScanFile --document=PATH [benchmark flags]  times reading, encoding and saving PATH
//                                                      (written first when it does not exist)
//   bench_ScanFile --peak-memory=PATH                  reads PATH once, prints the growth of
//                                                      the peak resident size in KiB
#include "BenchSupport.h"
#include "document/ScanPackage.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <rapidjson/document.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestrana::ScanFile;

constexpr std::size_t recordCount = 100000;

ScanFile sampleFile() {
    ScanFile file;
    file.library = ScanFile::Library{"Photos Library", "/home/ana/Pictures/Photos Library",
                                     QByteArray(64, '\x2a')};
    file.scan = ScanFile::Scan{std::chrono::system_clock::now(), 42.5, "files"};
    file.records = bench::sampleRecords(recordCount);
    return file;
}

fs::path documentPath;

void readDocument(benchmark::State& state) {
    for (auto _ : state) {
        const ScanFile file = kestrana::ScanPackage::read(documentPath);
        benchmark::DoNotOptimize(file.records.begin());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(fs::file_size(documentPath)));
}

// The floor: the same file read and parsed into a tree by RapidJSON's own parser, its records
// left as JSON values.
void rapidjsonParse(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(documentPath, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        rapidjson::Document tree;
        tree.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(tree.IsObject());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(fs::file_size(documentPath)));
}

void encodeDocument(benchmark::State& state) {
    const ScanFile file = kestrana::ScanPackage::read(documentPath);
    for (auto _ : state) {
        const std::string bytes = file.encoded();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(fs::file_size(documentPath)));
}

// Encoding plus the durable, atomic save: staging folder, fsync, swap with the old package.
void savePackage(benchmark::State& state) {
    const ScanFile file = kestrana::ScanPackage::read(documentPath);
    const fs::path package = documentPath.parent_path() / "Saved.kestrana";
    for (auto _ : state) {
        kestrana::ScanPackage::write(file, package);
    }
    fs::remove_all(package);
}

std::string optionValue(int argc, char** argv, const char* name) {
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0) {
            return argv[i] + length;
        }
    }
    return {};
}

} // namespace

BENCHMARK(readDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(rapidjsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(savePackage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (const std::string path = optionValue(argc, argv, "--peak-memory="); !path.empty()) {
        const long before = bench::peakKiB();
        const ScanFile file = kestrana::ScanPackage::read(path);
        std::printf("%ld\n", bench::peakKiB() - before);
        return file.records.empty() ? 1 : 0;
    }
    documentPath = optionValue(argc, argv, "--document=");
    if (documentPath.empty()) {
        std::fprintf(stderr, "usage: %s --document=PATH [benchmark flags]\n", argv[0]);
        return 2;
    }
    if (!fs::exists(documentPath)) {
        std::ofstream(documentPath, std::ios::binary) << sampleFile().encoded();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
