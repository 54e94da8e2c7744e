// Cost of the naming rules per record, the aggregator's inner loop, against a floor that only
// hashes the same texts; and the lens parse's ASCII path against ICU's regular expression.
#include "Naming.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <unicode/regex.h>
#include <vector>

using namespace tarnvik;

namespace {

// 4096 records cycling through the eight kinds, so each kind occurs 512 times; only make, model,
// lens model and focal length are set.
std::vector<MediaRecord> sampleRecords() {
    const struct {
        const char* make;
        const char* model;
        const char* lensModel;
    } kinds[] = {
        {"Apple", "iPhone 15 Pro", "iPhone 15 Pro back triple camera 6.765mm f/1.78"},
        {"Apple", "iPhone13,2", "iPhone 12 front TrueDepth camera 2.71mm f/2.2"},
        {"NIKON CORPORATION", "NIKON D850", "24.0-70.0 mm f/2.8"},
        {"SONY", "ILCE-7M3", "FE 24-105mm F4 G OSS"},
        {"Canon", "Canon EOS R5", "RF24-70mm F2.8 L IS USM"},
        {"FUJIFILM", "X-T4", "XF16-55mmF2.8 R LM WR"},
        {"OLYMPUS IMAGING CORP.", "E-M1MarkII", "OLYMPUS M.12-40mm F2.8"},
        {"samsung", "SM-G991B", ""},
    };
    std::vector<MediaRecord> records;
    for (int i = 0; i < 4096; ++i) {
        // i % 8 picks the kind in turn.
        const auto& kind = kinds[static_cast<std::size_t>(i) % std::size(kinds)];
        MediaRecord r;
        r.make = kind.make;
        r.model = kind.model;
        r.lensModel = kind.lensModel;
        r.focalLength = 4.2;
        records.push_back(std::move(r));
    }
    return records;
}

void NamingPerRecord(benchmark::State& state) {
    const auto records = sampleRecords();
    for (auto _ : state) {
        for (const MediaRecord& r : records) {
            // DoNotOptimize keeps the results from being discarded, so all three naming calls run
            // for every record on every iteration.
            benchmark::DoNotOptimize(Naming::cameraName(r.make, r.model));
            benchmark::DoNotOptimize(Naming::vendorName(r.make, r.model));
            benchmark::DoNotOptimize(Naming::AppleLens::parse(Naming::rawLensString(r), r.make));
        }
    }
    // Items are iterations times 4096 records, so the reported rate is records per second and
    // compares directly with HashFloor's.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}

// The floor: one pass hashing the texts that naming reads.
void HashFloor(benchmark::State& state) {
    const auto records = sampleRecords();
    std::hash<std::string_view> hash;
    for (auto _ : state) {
        for (const MediaRecord& r : records) {
            // The same three texts the naming calls read, XORed so one value per record is kept.
            benchmark::DoNotOptimize(hash(r.make) ^ hash(r.model) ^ hash(r.lensModel));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}

// One shared input, so both parse benchmarks time the same text.
const char* const appleLens = "iPhone 15 Pro back triple camera 6.765mm f/1.78";

void AppleLensParseAscii(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Naming::AppleLens::parse(appleLens, "Apple"));
    }
}

void AppleLensParseIcuRegex(benchmark::State& state) {
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(appleLens);
    for (auto _ : state) {
        // Reset on every iteration, since ICU calls do nothing once the status holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        // Making the matcher is inside the loop and so timed along with find; the unique_ptr
        // deletes it after each iteration.
        std::unique_ptr<icu::RegexMatcher> matcher(Naming::lensPattern().matcher(input, status));
        benchmark::DoNotOptimize(matcher->find(status));
    }
}

} // namespace

BENCHMARK(NamingPerRecord);
BENCHMARK(HashFloor);
BENCHMARK(AppleLensParseAscii);
BENCHMARK(AppleLensParseIcuRegex);
// Supplies main, which runs the four benchmarks registered above.
BENCHMARK_MAIN();
