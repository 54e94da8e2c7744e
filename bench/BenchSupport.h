/*
 * Generates deterministic synthetic MediaRecords for benchmarks from a fixed table of five
 * cameras. Each record draws a camera, a lens and a focal length, then gets a formatted date and
 * file name and, for Apple cameras, a content identifier. sampleRecords seeds one generator with a
 * fixed value and draws the records in index order, so every record depends on how many numbers
 * the ones before it consumed; adding or reordering a draw in record() changes every later record.
 */
#pragma once

// What the benchmarks of the application share: realistic records (five cameras, Live Photo
// identifiers, movies).
#include "MediaRecord.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace bench {

using tarnvik::MediaRecord;

// Lenses and focal lengths are drawn independently, so a record's focal length need not belong to
// its lens; cropFactor turns the focal length into its 35 mm equivalent.
struct Camera {
    const char* make;
    const char* model;
    const char* mimeType;
    const char* extension;
    std::vector<const char*> lenses;
    std::vector<double> focalLengths;
    double cropFactor;
};

inline const std::vector<Camera>& cameras() {
    // A function-local static, built on the first call and shared by all later ones.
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

inline std::string uuid(std::mt19937& random) {
    char text[40];
    // The last field takes two draws, the first shifted left 16 bits and the second XORed in;
    // mt19937 yields 32-bit values, so the result fits 48 bits, which is exactly 12 hex digits.
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%04X-%012llX", unsigned(random()),
                  unsigned(random() & 0xFFFF), unsigned(random() & 0xFFFF),
                  unsigned(random() & 0xFFFF),
                  (static_cast<unsigned long long>(random()) << 16) ^ random());
    return text;
}

inline MediaRecord record(std::size_t index, std::mt19937& random) {
    const Camera& camera = cameras()[random() % cameras().size()];
    const std::size_t lens = random() % camera.lenses.size();
    const double focal = camera.focalLengths[random() % camera.focalLengths.size()];
    // Make is compared as std::string because the table holds pointers; only Apple cameras produce
    // videos, on about one draw in six.
    const bool video = camera.make == std::string("Apple") && random() % 6 == 0;
    char date[32];
    // The year is "20" followed by 10 + random() % 15, so 2010 to 2024; days stop at 28, so every
    // month is valid.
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
    // Rounded to the nearest millimetre: 6.765 × 3.55 = 24.016, plus 0.5 and truncated gives 24.
    r.focalLength35 = static_cast<std::int64_t>(focal * camera.cropFactor + 0.5);
    r.dateTimeOriginal = date;
    if (camera.make == std::string("Apple")) {
        // This draw happens for Apple records only, shifting the sequence of every record after
        // it.
        r.contentIdentifier = uuid(random);
    }
    if (!video) {
        r.lensMake = camera.make == std::string("Apple") ? "Apple" : "";
        r.lensSpec = "24-105mm f/4";
        r.focalLength = focal;
        // Videos skip this block and keep the default lens make, spec, focal length and f-number;
        // stills get 1.78 + 0.4k for k from 0 to 7, so 1.78 to 4.58.
        r.fNumber = 1.78 + double(random() % 8) * 0.4;
    }
    return r;
}

// The same records on every run.
inline std::vector<MediaRecord> sampleRecords(std::size_t count) {
    std::mt19937 random(20240501);
    std::vector<MediaRecord> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        records.push_back(record(i, random));
    }
    return records;
}

} // namespace bench
