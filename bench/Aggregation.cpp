// Aggregation of a large synthetic library against a floor measured in turns with it: one pass
// that hashes every text of every record. Goal: at most 5x the floor, and 100,000 records well
// inside a frame and a half, as the window recomputes on its main thread.
#include "Aggregator.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

using tarnvik::MediaRecord;

struct CameraModel {
    std::string make;
    std::string model;
    std::vector<std::string> lenses;
    bool phone = false;
};

std::vector<CameraModel> cameraModels() {
    std::vector<CameraModel> models{
        {"NIKON CORPORATION", "NIKON D850", {"24-70mm f/2.8", "70-200mm f/2.8", "50mm f/1.8"}},
        {"NIKON CORPORATION", "NIKON Z 6_2", {"NIKKOR Z 24-70mm f/4 S", "NIKKOR Z 85mm f/1.8 S"}},
        {"NIKON CORPORATION", "NIKON D70", {"18-70mm f/3.5-4.5", ""}},
        {"Canon", "Canon EOS R5", {"RF24-105mm F4 L IS USM", "RF100-500mm F4.5-7.1 L IS USM"}},
        {"Canon",
         "Canon EOS 5D Mark IV",
         {"EF24-70mm f/2.8L II USM", "EF100mm f/2.8L Macro IS USM"}},
        {"Canon", "Canon EOS 20D", {"EF-S17-85mm f/4-5.6 IS USM", ""}},
        {"SONY", "ILCE-7M3", {"FE 24-105mm F4 G OSS", "FE 85mm F1.8", "FE 16-35mm F2.8 GM"}},
        {"SONY", "ILCE-6400", {"E 18-135mm F3.5-5.6 OSS"}},
        {"FUJIFILM", "X-T4", {"XF16-80mmF4 R OIS WR", "XF23mmF1.4 R", "XF56mmF1.2 R"}},
        {"FUJIFILM", "X100T", {""}},
        {"OLYMPUS IMAGING CORP.", "E-M5", {"OLYMPUS M.12-50mm F3.5-6.3"}},
        {"OM Digital Solutions", "OM-1", {"OM 12-40mm F2.8 PRO II"}},
        {"Panasonic", "DC-GH5", {"LUMIX G VARIO 12-60/F3.5-5.6"}},
        {"LEICA CAMERA AG", "LEICA Q2", {"SUMMILUX 1:1.7/28 ASPH."}},
        {"RICOH IMAGING COMPANY, LTD.", "RICOH GR III", {""}},
        {"samsung", "SM-G991B", {""}},
        {"Google", "Pixel 7 Pro", {"Pixel 7 Pro back camera 6.81mm f/1.85"}},
    };
    const std::vector<std::pair<std::string, std::string>> phones{
        {"iPhone 12 Pro", "iPhone13,3"}, {"iPhone 13 Pro", "iPhone14,2"},
        {"iPhone 14 Pro", "iPhone15,2"}, {"iPhone 15 Pro", "iPhone16,1"},
        {"iPhone 11", "iPhone12,1"},     {"iPhone XS", "iPhone11,2"}};
    const std::vector<std::string> backs{
        "triple camera 4.2mm f/1.6",    "triple camera 1.54mm f/2.4",  "triple camera 6mm f/2",
        "triple camera 6.765mm f/1.78", "triple camera 6.86mm f/1.78", "dual camera 4.25mm f/1.8"};
    for (const auto& [name, code] : phones) {
        CameraModel phone{"Apple", code, {}, true};
        for (const auto& back : backs) {
            phone.lenses.push_back(name + " back " + back);
        }
        phone.lenses.push_back(name + " front TrueDepth camera 2.71mm f/2.2");
        models.push_back(phone);
        phone.model = name; // the same phone as the Photos database names it
        models.push_back(phone);
    }
    return models;
}

std::string dateText(std::mt19937& random) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d",
                  2005 + static_cast<int>(random() % 20), 1 + static_cast<int>(random() % 12),
                  1 + static_cast<int>(random() % 28), static_cast<int>(random() % 24),
                  static_cast<int>(random() % 60), static_cast<int>(random() % 60));
    return text;
}

MediaRecord shot(const CameraModel& camera, const std::string& lens, std::mt19937& random,
                 std::size_t number) {
    MediaRecord record;
    record.fileName = "IMG_" + std::to_string(number) + ".JPG";
    record.make = camera.make;
    record.model = camera.model;
    record.lensModel = lens;
    record.mimeType = random() % 10 == 0 ? "video/quicktime" : "image/jpeg";
    record.focalLength = 4.2 + static_cast<double>(random() % 200);
    if (random() % 4 != 0) {
        record.focalLength35 = 13 + static_cast<std::int64_t>(random() % 300);
    }
    record.fNumber = 1.8;
    if (random() % 20 != 0) {
        record.dateTimeOriginal = dateText(random);
    }
    return record;
}

// Pictures come in sessions of one camera, as folders and imports hold them, with a lens change
// now and then; a few have no camera data at all.
std::vector<MediaRecord> syntheticLibrary(std::size_t count) {
    const auto models = cameraModels();
    std::mt19937 random(20240601);
    std::vector<MediaRecord> records;
    records.reserve(count + 1);
    while (records.size() < count) {
        const CameraModel& camera = models[random() % models.size()];
        const std::string* lens = &camera.lenses[random() % camera.lenses.size()];
        for (auto length = 1 + random() % 60; length > 0; --length) {
            if (random() % 100 < 3) { // screenshots and saved images
                MediaRecord screenshot;
                screenshot.fileName = "Screenshot " + std::to_string(records.size()) + ".png";
                screenshot.mimeType = "image/png";
                records.push_back(std::move(screenshot));
                continue;
            }
            if (random() % 100 < 15) {
                lens = &camera.lenses[random() % camera.lenses.size()];
            }
            MediaRecord record = shot(camera, *lens, random, records.size());
            if (camera.phone && !record.isVideo() && random() % 3 == 0) {
                // A Live Photo: the still, then its clip.
                record.mimeType = "image/heic";
                record.contentIdentifier =
                    "5A1F3C2E-0000-4000-8000-" + std::to_string(100000000000 + records.size());
                MediaRecord clip = record;
                clip.mimeType = "video/quicktime";
                clip.fileName.replace(clip.fileName.size() - 3, 3, "MOV");
                records.push_back(std::move(record));
                records.push_back(std::move(clip));
            } else {
                records.push_back(std::move(record));
            }
        }
    }
    records.resize(count);
    return records;
}

// The library in session order, or shuffled: the worst case, where no record shares its camera
// and lens with the one before.
const std::vector<MediaRecord>& library(const benchmark::State& state) {
    static std::map<std::pair<std::int64_t, std::int64_t>, std::vector<MediaRecord>> libraries;
    auto& records = libraries[{state.range(0), state.range(1)}];
    if (records.empty()) {
        records = syntheticLibrary(static_cast<std::size_t>(state.range(0)));
        if (state.range(1) != 0) {
            std::shuffle(records.begin(), records.end(), std::mt19937(7));
        }
    }
    return records;
}

std::size_t hashAllTexts(const std::vector<MediaRecord>& records) {
    const std::hash<std::string_view> hash;
    std::size_t sum = 0;
    for (const MediaRecord& r : records) {
        for (const std::string* text :
             {&r.fileName, &r.mimeType, &r.make, &r.model, &r.lensMake, &r.lensModel, &r.lensID,
              &r.lens, &r.lensInfo, &r.lensSpec, &r.dateTimeOriginal, &r.contentIdentifier}) {
            sum += hash(*text);
        }
    }
    return sum;
}

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void floorPass(benchmark::State& state) {
    const auto& records = library(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(hashAllTexts(records));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor and the aggregation take turns, each starting every other round, so that a busy
// machine weighs on both alike; the first and the best round of each are reported.
void aggregate(benchmark::State& state) {
    const auto& records = library(state);
    const std::function<void()> sides[] = {
        [&] { benchmark::DoNotOptimize(tarnvik::Aggregator::aggregate(records)); },
        [&] { benchmark::DoNotOptimize(hashAllTexts(records)); }};
    double first[2] = {0, 0};
    double fastest[2] = {1e9, 1e9};
    std::size_t round = 0;
    for (auto _ : state) {
        for (std::size_t side : {round % 2, 1 - round % 2}) {
            const double seconds = secondsOf(sides[side]);
            first[side] = round == 0 ? seconds : first[side];
            fastest[side] = std::min(fastest[side], seconds);
        }
        ++round;
    }
    double load[1] = {0};
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["fastest_ms"] = fastest[0] * 1e3;
    state.counters["floor_ms"] = fastest[1] * 1e3;
    state.counters["x_floor"] = fastest[0] / fastest[1];
    state.counters["first_x_floor"] = first[0] / first[1];
    state.counters["load"] = ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

BENCHMARK(floorPass)
    ->ArgsProduct({{100'000, 1'000'000}, {0}})
    ->ArgNames({"records", "shuffled"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(aggregate)
    ->ArgsProduct({{100'000, 1'000'000}, {0, 1}})
    ->ArgNames({"records", "shuffled"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
