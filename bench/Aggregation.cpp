// Aggregation of a large synthetic library in record order, or its floor (one pass that hashes
// every text of every record), once, in a process of its own: bench/aggregation_benchmark.sh
// runs the two as whole fresh processes taking turns, so that each pays the first pass over
// records it has not touched since they were made, as a window's first count does. Goal: at
// most 5x the floor at 100,000 and 1,000,000 records.
//
//   bench_Aggregation aggregate|floor RECORDS [shuffled]
//
// Prints "records=… seconds=…" for the pass alone; making the library is not timed. Shuffled,
// no record shares its camera and lens with the one before: the worst case.
#include "Aggregator.h"
#include "RecordBlock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <span>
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
                std::string name(clip.fileName);
                clip.fileName = name.replace(name.size() - 3, 3, "MOV");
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

std::size_t hashAllTexts(const tarnvik::RecordBlock& records) {
    const std::hash<std::string_view> hash;
    std::size_t sum = 0;
    for (const MediaRecord& r : records) {
        for (const tarnvik::RecordText* text :
             {&r.fileName, &r.mimeType, &r.make, &r.model, &r.lensMake, &r.lensModel, &r.lensID,
              &r.lens, &r.lensInfo, &r.lensSpec, &r.dateTimeOriginal, &r.contentIdentifier}) {
            sum += hash(*text);
        }
    }
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if ((mode != "aggregate" && mode != "floor") ||
        (argc > 3 && std::string(argv[3]) != "shuffled")) {
        std::fprintf(stderr, "usage: %s aggregate|floor RECORDS [shuffled]\n", argv[0]);
        return 2;
    }
    const auto count = static_cast<std::size_t>(std::stoul(argv[2]));
    std::vector<MediaRecord> records = syntheticLibrary(count);
    if (argc > 3) {
        std::shuffle(records.begin(), records.end(), std::mt19937(7));
    }
    // Held in one block, as the application holds a scan's records; the list they were made in
    // stays, so that freeing it is not paid by the pass.
    tarnvik::RecordBlock block;
    block.reserve(records.size());
    for (const MediaRecord& record : records) {
        block.add(record);
    }
    const auto start = std::chrono::steady_clock::now();
    std::size_t kept = 0;
    if (mode == "aggregate") {
        kept = tarnvik::Aggregator::aggregate(block).cameras.size();
    } else {
        kept = hashAllTexts(block);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("records=%zu seconds=%.4f kept=%zu\n", block.size(), seconds, kept);
    // The process ends as the application does, keeping the records.
    std::fflush(stdout);
    std::_Exit(0);
}
