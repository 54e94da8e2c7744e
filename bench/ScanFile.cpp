// Reading and writing a scan document of 100,000 realistic records. bench/scanfile_benchmark.sh
// compares the figures with Python's json module and RapidJSON's own parse on the same file in
// the same run; goal: faster than Python both ways, reading within 1.3 times RapidJSON's parse,
// and a reading peak of at most 3 times the file's size.
//
//   bench_ScanFile --document=PATH [benchmark flags]  times reading, encoding and saving PATH
//                                                      (written first when it does not exist)
//   bench_ScanFile --peak-memory=PATH                  reads PATH once, prints the growth of
//                                                      the peak resident size in KiB
#include "document/ScanPackage.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestrana::ScanFile;
using tarnvik::MediaRecord;

constexpr int recordCount = 100000;

struct Camera {
    const char* make;
    const char* model;
    const char* mimeType;
    const char* extension;
    std::vector<const char*> lenses;
    std::vector<double> focalLengths;
    double cropFactor;
};

const std::vector<Camera>& cameras() {
    static const std::vector<Camera> all{
        {"Apple",
         "iPhone 15 Pro",
         "image/heic",
         "HEIC",
         {"iPhone 15 Pro back triple camera 6.765mm f/1.78",
          "iPhone 15 Pro back triple camera 2.22mm f/2.2",
          "iPhone 15 Pro front TrueDepth camera 2.69mm f/1.9"},
         {6.765, 2.22, 2.69},
         3.55},
        {"Apple",
         "iPhone 12 mini",
         "image/jpeg",
         "JPG",
         {"iPhone 12 mini back dual wide camera 4.2mm f/1.6"},
         {4.2},
         6.2},
        {"Canon",
         "Canon EOS R5",
         "image/x-canon-cr3",
         "CR3",
         {"RF24-105mm F4 L IS USM", "RF100-500mm F4.5-7.1 L IS USM"},
         {24, 47, 105, 200, 500},
         1},
        {"NIKON CORPORATION",
         "NIKON Z 6_2",
         "image/x-nikon-nef",
         "NEF",
         {"NIKKOR Z 24-70mm f/4 S", "NIKKOR Z 85mm f/1.8 S"},
         {24, 35, 70, 85},
         1},
        {"FUJIFILM",
         "X-T4",
         "image/x-fuji-raf",
         "RAF",
         {"XF23mmF1.4 R", "XF16-80mmF4 R OIS WR"},
         {23, 16, 55.3},
         1.5},
    };
    return all;
}

std::string uuid(std::mt19937& random) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", unsigned(random()),
                  unsigned(random() & 0xFFFF), unsigned(random() & 0xFFFF),
                  unsigned(random() & 0xFFFF),
                  (static_cast<unsigned long long>(random()) << 16) ^ random());
    return text;
}

MediaRecord record(int index, std::mt19937& random) {
    const Camera& camera = cameras()[random() % cameras().size()];
    const std::size_t lens = random() % camera.lenses.size();
    const double focal = camera.focalLengths[random() % camera.focalLengths.size()];
    const bool video = camera.make == std::string("Apple") && random() % 6 == 0;
    char date[32];
    std::snprintf(date, sizeof date, "20%02u:%02u:%02u %02u:%02u:%02u",
                  unsigned(10 + random() % 15), unsigned(1 + random() % 12),
                  unsigned(1 + random() % 28), unsigned(random() % 24), unsigned(random() % 60),
                  unsigned(random() % 60));
    MediaRecord r;
    r.fileName = "IMG_" + std::to_string(1000 + index) + "." + (video ? "MOV" : camera.extension);
    r.mimeType = video ? "video/quicktime" : camera.mimeType;
    r.make = camera.make;
    r.model = camera.model;
    r.lensModel = camera.lenses[lens];
    r.focalLength35 = static_cast<std::int64_t>(focal * camera.cropFactor + 0.5);
    r.dateTimeOriginal = date;
    if (camera.make == std::string("Apple")) {
        r.contentIdentifier = uuid(random);
    }
    if (!video) {
        r.lensMake = camera.make == std::string("Apple") ? "Apple" : "";
        r.lensSpec = "24-105mm f/4";
        r.focalLength = focal;
        r.fNumber = 1.78 + double(random() % 8) * 0.4;
    }
    return r;
}

ScanFile sampleFile() {
    std::mt19937 random(20240501);
    ScanFile file;
    file.library = ScanFile::Library{"Photos Library", "/home/ana/Pictures/Photos Library",
                                     QByteArray(64, '\x2a')};
    file.scan = ScanFile::Scan{std::chrono::system_clock::now(), 42.5, "files"};
    file.records.reserve(recordCount);
    for (int i = 0; i < recordCount; ++i) {
        file.records.push_back(record(i, random));
    }
    return file;
}

fs::path documentPath;

void readDocument(benchmark::State& state) {
    for (auto _ : state) {
        const ScanFile file = kestrana::ScanPackage::read(documentPath);
        benchmark::DoNotOptimize(file.records.data());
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

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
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
        const long before = peakKiB();
        const ScanFile file = kestrana::ScanPackage::read(path);
        std::printf("%ld\n", peakKiB() - before);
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
