#include "Naming.h"

#include "JsonFields.h"
#include "JsonWriter.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <rapidjson/document.h>
#include <thread>
#include <unicode/regex.h>
#include <vector>

using namespace tarnvik;
using Naming::AppleLens;
using Naming::Position;

namespace {

const std::string kelvin = "\xE2\x84\xAA"; // U+212A, lower-cases to k

TEST(Naming, Vendor) {
    const std::pair<std::string, std::string> cases[] = {
        {"APPLE", "Apple"},
        {"Apple", "Apple"},
        {"Apple Inc.", "Apple Inc."},
        {"NIKON CORPORATION", "Nikon"},
        {"Nikon", "Nikon"},
        {"FUJIFILM", "Fujifilm"},
        {"LEICA CAMERA AG", "Leica"},
        {"Canon", "Canon"},
        {"SONY", "Sony"},
        {"OLYMPUS IMAGING CORP.", "OM System"},
        {"OM Digital Solutions", "OM System"},
        {"OM DIGITAL", "OM System"},
        {"OM Digit", "OM Digit"},
        {"Panasonic", "Panasonic"},
        {"RICOH IMAGING COMPANY, LTD.", "Ricoh"},
        {"SAMSUNG", "Samsung"},
        {"Google", "Google"},
        {"HUAWEI", "HUAWEI"},
        {"", ""},
        {" Nikon", " Nikon"}, // nothing is trimmed
        {"NI" + kelvin + "ON", "Nikon"},
        {"Nikon\xCC\x81 x", "Nikon\xCC\x81 x"}, // the accent makes the n another character
        {"Canon\xC3\xA9", "Canon"},
        {"\xC3\x89"
         "COLE",
         "\xC3\x89"
         "COLE"},
        {"\xFF"
         "Canon",
         "\xFF"
         "Canon"},
    };
    for (const auto& [make, expected] : cases) {
        EXPECT_EQ(Naming::vendor(make), expected) << make;
    }
}

TEST(Naming, VendorName) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"", "Canon EOS 5D", "Canon"},
        {"", "", ""},
        {"", "   ", ""},
        {"", "  NIKON  D850", "Nikon"},
        {"SONY", "Canon EOS 5D", "Sony"},
        {"", "iPhone13,2", "iPhone13,2"},
    };
    for (const auto& [make, model, expected] : cases) {
        EXPECT_EQ(Naming::vendorName(make, model), expected) << make << " / " << model;
    }
}

TEST(Naming, CameraName) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"Canon", "Canon EOS R5", "Canon EOS R5"},
        {"FUJIFILM", "X-T4", "Fujifilm X-T4"},
        {"Apple", "iPhone13,2", "iPhone 12"},
        {"Apple", "iPhone 12", "iPhone 12"},
        {"", "Canon EOS 5D", "Canon EOS 5D"},
        {"", "", ""},
        {"Canon", "iPhone13,2", "Canon iPhone13,2"},
        {"NIKON", "NIKON D850", "Nikon D850"},
        {"NIKON CORPORATION", "NIKON D850", "Nikon D850"},
        {"NIKON CORPORATION", "D850", "Nikon D850"},
        {"SONY", "ILCE-7M3", "Sony ILCE-7M3"},
        {"OLYMPUS IMAGING CORP.", "E-M1MarkII", "OM System E-M1MarkII"},
        {"Apple", "iPhone 15 Pro (Back)", "iPhone 15 Pro"},
        {"Apple", "iPhone 15 Pro (Back", "iPhone 15 Pro (Back"},
        {"Apple", "iPhone16,1", "iPhone 15 Pro"},
        {"Apple", "iphone16,1", "iphone16,1"}, // identifiers are case-sensitive
        {"APPLE", "Apple iPhone", "Apple iPhone"},
        {"Apple Inc.", "iPhone 12", "Apple Inc. iPhone 12"},
        {"HUAWEI", "ELE-L29", "HUAWEI ELE-L29"},
        {"", "iPhone", "iPhone"},
        // Case-insensitive, canonically equivalent prefix; the model's own characters follow.
        {"\xC3\x89"
         "CLAIR",
         "E\xCC\x81"
         "clair X",
         "\xC3\x89"
         "CLAIR X"},
        {"\xC3\x89"
         "clair",
         "\xC3\xA9"
         "CLAIR 2",
         "\xC3\x89"
         "clair 2"},
        {"Caf\xC3\xA9", "Cafe", "Caf\xC3\xA9 Cafe"},
        {"\xFF",
         "\xFF"
         "x",
         "\xFF"
         "x"},
    };
    for (const auto& [make, model, expected] : cases) {
        EXPECT_EQ(Naming::cameraName(make, model), expected) << make << " / " << model;
    }
}

TEST(Naming, RawLensString) {
    struct Case {
        const char* lensModel;
        const char* lensID;
        const char* lens;
        const char* lensInfo;
        const char* lensSpec;
        bool hasFocalLength;
        const char* expected;
    };
    const Case cases[] = {
        {"RF24-70mm F2.8 L IS USM", "id", "l", "i", "s", false, "RF24-70mm F2.8 L IS USM"},
        {"", "EF50mm f/1.8", "l", "i", "s", false, "EF50mm f/1.8"},
        {"", "Unknown (0)", "", "", "", true, "Built-in lens"},
        {"", "Unknown (0)", "", "", "", false, "No lens data"},
        {"", "unknown lens", "", "", "", false, "unknown lens"},
        {"", "Unknown (0)", "", "24-70mm f/2.8", "", false, "24-70mm f/2.8"},
        {"", "", "", "", "18-55mm f/3.5-5.6", false, "18-55mm f/3.5-5.6"},
        {"", "", "lens text", "i", "", false, "lens text"},
        {" ", "", "", "", "", false, " "},
        {"", "", "", "", "", true, "Built-in lens"},
    };
    for (const auto& c : cases) {
        MediaRecord r;
        r.lensModel = c.lensModel;
        r.lensID = c.lensID;
        r.lens = c.lens;
        r.lensInfo = c.lensInfo;
        r.lensSpec = c.lensSpec;
        if (c.hasFocalLength) {
            r.focalLength = 4.2;
        }
        EXPECT_EQ(Naming::rawLensString(r), c.expected) << c.lensModel << "|" << c.lensID;
    }
}

TEST(Naming, ParseAppleLens) {
    struct Case {
        std::string lensModel;
        std::string make;
        std::optional<AppleLens> expected;
    };
    const Case cases[] = {
        {"iPhone 12 front TrueDepth camera 2.71mm f/2.2", "Apple",
         AppleLens{Position::front, "2.71", "2.2"}},
        {"iPhone 12 front TrueDepth camera 2.71mm f/2.2", "Canon", std::nullopt},
        {"iPhone 12 front TrueDepth camera 2.71mm f/2.2", "Apple Inc.", std::nullopt},
        {"iPhone 12 front TrueDepth camera 2.71mm f/2.2", "APPLE",
         AppleLens{Position::front, "2.71", "2.2"}},
        {"Back camera 4.2mm f/1.6", "Apple", std::nullopt},
        {"iPhone 15 Pro back triple camera 6.765mm f/1.78", "Apple",
         AppleLens{Position::back, "6.765", "1.78"}},
        {"iPhone back camera 1mm f/1 camera 2mm f/2", "Apple", AppleLens{Position::back, "2", "2"}},
        {"iPhone back camera 1mm f/1 camera 2mm f/", "Apple", AppleLens{Position::back, "1", "1"}},
        {"iPhone backcamera 4mm f/2", "Apple", std::nullopt},
        {"iPhone back \ncamera 4mm f/2", "Apple", std::nullopt},
        {"iPhone back \rcamera 4mm f/2", "Apple", std::nullopt},
        {"x\niPhone back camera 4mm f/2\n", "Apple", AppleLens{Position::back, "4", "2"}},
        {"iPhone front back camera 4mm f/2", "Apple", AppleLens{Position::front, "4", "2"}},
        {"iPhone back camera 4.2.1mm f/1..6x", "Apple", AppleLens{Position::back, "4.2.1", "1..6"}},
        {"iPhone back camera mm f/2", "Apple", std::nullopt},
        {"iPhone back camera 4mm F/2", "Apple", std::nullopt},
        {"", "Apple", std::nullopt},
        // Non-ASCII texts go through ICU.
        {"iPhone \xE2\x80\x93 back caméra camera 4.2mm f/1.6", "Apple",
         AppleLens{Position::back, "4.2", "1.6"}},
        {"\xFF back camera 4.2mm f/1.6", "Apple", AppleLens{Position::back, "4.2", "1.6"}},
        {"x back \xE2\x80\xA8"
         "camera 4mm f/2",
         "Apple", std::nullopt}, // LINE SEPARATOR
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppleLens::parse(c.lensModel, c.make), c.expected) << c.lensModel;
    }
}

// The ASCII path must find exactly what ICU finds; random texts built from the pattern's
// own pieces exercise its backtracking.
TEST(Naming, AsciiParseAgreesWithIcu) {
    const std::vector<std::string> pieces = {
        " ",  "back", "front", "camera",           "mm",    " f/", "f/", "4", ".", "12", "\n",
        "\r", "\v",   "x",     "camera 2mm f/1.5", " back "};
    std::mt19937 random(20240601);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 14);
    int found = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += pieces[pick(random)];
        }
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
        std::unique_ptr<icu::RegexMatcher> matcher(Naming::lensPattern().matcher(input, status));
        ASSERT_TRUE(U_SUCCESS(status));
        std::optional<AppleLens> expected;
        if (matcher->find(status)) {
            ++found;
            std::string word, focal, aperture;
            matcher->group(1, status).toUTF8String(word);
            matcher->group(2, status).toUTF8String(focal);
            matcher->group(3, status).toUTF8String(aperture);
            expected =
                AppleLens{word == "front" ? Position::front : Position::back, focal, aperture};
        }
        ASSERT_EQ(AppleLens::parse(text, "Apple"), expected) << text;
    }
    EXPECT_GT(found, 1000); // the texts really reach the matching paths
}

TEST(Naming, AppleLensKeyAndMillimetres) {
    const auto lens = AppleLens::parse("iPhone 15 Pro back triple camera 6.765mm f/1.78", "Apple");
    ASSERT_TRUE(lens);
    EXPECT_EQ(lens->key(), "apple|back|7|1.78");
    EXPECT_EQ(lens->millimetres(), 7);
    EXPECT_EQ(lens->focalValue(), 6.765);
    EXPECT_EQ((AppleLens{Position::front, "2.71", "2.2"}.key()), "apple|front|3|2.2");
    EXPECT_EQ((AppleLens{Position::back, "4.2.1", "1.6"}.key()), "apple|back|0|1.6");
    EXPECT_FALSE((AppleLens{Position::back, "4.2.1", "1.6"}.focalValue()));
}

TEST(Naming, FocalMillimetres) {
    const std::pair<std::string, std::int64_t> cases[] = {
        {"2.5", 3},   {"4.2", 4},  {"0.49", 0}, {"4.2.1", 0}, {"", 0},
        {".", 0},     {" 4", 0},   {"4 ", 0},   {"26", 26},   {"6.765", 7},
        {"-2.5", -2}, {"1e30", 0}, {"inf", 0},  {"nan", 0},   {"\xFF", 0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Naming::focalMillimetres(text), expected) << text;
    }
}

TEST(Naming, AppleLabel) {
    const std::tuple<bool, std::int64_t, std::string_view> cases[] = {
        {false, 16, "Ultra Wide"}, {false, 0, "Ultra Wide"}, {false, -5, "Ultra Wide"},
        {false, 17, "Wide"},       {false, 35, "Wide"},      {false, 36, "Tele"},
        {true, 100, "Front"},      {true, 10, "Front"},
    };
    for (const auto& [front, focal, expected] : cases) {
        EXPECT_EQ(Naming::appleLabel(front, focal), expected) << front << " " << focal;
    }
}

TEST(Naming, DeviceTable) {
    const auto& names = Naming::deviceNames();
    EXPECT_EQ(names.size(), 50u);
    EXPECT_EQ(names.at("iPhone3,1"), "iPhone 4");
    EXPECT_EQ(names.at("iPhone17,4"), "iPhone 16 Plus");
    EXPECT_EQ(names.count("iPhone17,5"), 0u);
}

TEST(Naming, PositionAndAppleLensJson) {
    EXPECT_EQ(Naming::storedText(Position::back), "back");
    EXPECT_EQ(Naming::positionFromStoredText("front"), Position::front);
    EXPECT_FALSE(Naming::positionFromStoredText("Front"));

    const AppleLens lens{Position::front, "2.71", "2.2"};
    JsonWriter writer;
    lens.writeJson(writer);
    EXPECT_EQ(writer.text(), R"({"position":"front","focalText":"2.71","apertureText":"2.2"})");

    rapidjson::Document document;
    json::parse(writer.text(), document);
    EXPECT_EQ(AppleLens::fromJson(document), lens);

    for (const char* bad : {R"({"position":"side","focalText":"1","apertureText":"2"})",
                            R"({"position":"back","focalText":"1"})",
                            R"({"position":1,"focalText":"1","apertureText":"2"})", "[]"}) {
        rapidjson::Document badDocument;
        json::parse(bad, badDocument);
        EXPECT_THROW(AppleLens::fromJson(badDocument), DecodingError) << bad;
    }
}

TEST(Naming, AppleLensEqualityAndHashFollowCanonicalEquivalence) {
    const AppleLens composed{Position::back, "\xC3\xA9", "1"};
    const AppleLens decomposed{Position::back, "e\xCC\x81", "1"};
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<AppleLens>{}(composed), std::hash<AppleLens>{}(decomposed));
    EXPECT_NE(composed, (AppleLens{Position::front, "\xC3\xA9", "1"}));
}

// The shared tables are built on first use; many workers may get there at once.
TEST(Naming, ConcurrentFirstUseFromWorkers) {
    std::vector<std::thread> workers;
    std::vector<int> matches(8, 0);
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([t, &matches] {
            for (int i = 0; i < 200; ++i) {
                const bool ascii = (i + t) % 2 == 0;
                const auto lens =
                    AppleLens::parse(ascii ? "iPhone back camera 4.2mm f/1.6"
                                           : "iPhone \xE2\x80\x93 back camera 4.2mm f/1.6",
                                     "Apple");
                matches[static_cast<std::size_t>(t)] += lens.has_value();
                matches[static_cast<std::size_t>(t)] -=
                    Naming::cameraName("Apple", "iPhone13,2") != "iPhone 12";
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    for (int count : matches) {
        EXPECT_EQ(count, 200);
    }
}

} // namespace
