#include "MediaRecord.h"

#include "JsonFields.h"
#include "JsonWriter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

using tarnvik::DecodingError;
using tarnvik::JsonWriter;
using tarnvik::MediaRecord;

namespace {

MediaRecord iphoneRecord() {
    MediaRecord r;
    r.fileName = "IMG_0001.HEIC";
    r.mimeType = "image/heic";
    r.make = "Apple";
    r.model = "iPhone 12";
    r.lensMake = "Apple";
    r.lensModel = "iPhone 12 back dual wide camera 4.2mm f/1.6";
    r.lensInfo = "4.2-4.2mm f/1.6";
    r.focalLength = 4.2;
    r.focalLength35 = 26;
    r.fNumber = 1.6;
    r.dateTimeOriginal = "2021:05:01 10:00:00";
    r.contentIdentifier = "3F2A";
    return r;
}

std::string json(const MediaRecord& record) {
    JsonWriter writer;
    record.writeJson(writer);
    return writer.take();
}

MediaRecord decode(const std::string& text) {
    rapidjson::Document document;
    tarnvik::json::parse(text, document);
    return MediaRecord::fromJson(document);
}

std::string withTabs(std::initializer_list<const char*> pieces) {
    std::string line;
    bool first = true;
    for (const char* piece : pieces) {
        if (!first) {
            line += '\t';
        }
        line += piece;
        first = false;
    }
    return line;
}

TEST(MediaRecord, IsVideoIsACaseSensitivePrefixTest) {
    const std::pair<const char*, bool> cases[] = {
        {"video/quicktime", true}, {"video/", true}, {"Video/mp4", false},
        {"image/heic", false},     {"", false},      {"video", false},
        {"video/\xCC\x81", false}, // the slash carries a combining accent
    };
    for (const auto& [mime, expected] : cases) {
        MediaRecord r;
        r.mimeType = mime;
        EXPECT_EQ(r.isVideo(), expected) << mime;
    }
}

TEST(MediaRecord, EqualityUsesCanonicalEquivalenceAndNumericValues) {
    MediaRecord composed = iphoneRecord();
    composed.model = "Caf\xC3\xA9";
    MediaRecord decomposed = iphoneRecord();
    decomposed.model = "Cafe\xCC\x81";
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<MediaRecord>{}(composed), std::hash<MediaRecord>{}(decomposed));

    MediaRecord zero = iphoneRecord(), negativeZero = iphoneRecord();
    zero.fNumber = 0.0;
    negativeZero.fNumber = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(std::hash<MediaRecord>{}(zero), std::hash<MediaRecord>{}(negativeZero));

    MediaRecord withoutAperture = iphoneRecord();
    withoutAperture.fNumber.reset();
    MediaRecord alsoWithout = withoutAperture;
    EXPECT_EQ(withoutAperture, alsoWithout);
    EXPECT_NE(withoutAperture, iphoneRecord());

    MediaRecord nan = iphoneRecord();
    nan.fNumber = std::nan("");
    EXPECT_NE(nan, nan);

    MediaRecord otherDate = iphoneRecord();
    otherDate.contentIdentifier = "3F2B";
    EXPECT_NE(otherDate, iphoneRecord());
}

TEST(MediaRecord, FormatDecimal) {
    const std::pair<double, const char*> cases[] = {
        {2.8, "2.8"},        {24.0, "24"},        {100.0, "100"},
        {1.23456, "1.2346"}, {0.00004, "0"},      {-0.00001, "-0"},
        {0.00005, "0.0001"}, {-28.5, "-28.5"},    {1e20, "100000000000000000000"},
        {HUGE_VAL, "inf"},   {-HUGE_VAL, "-inf"}, {std::nan(""), "nan"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(tarnvik::formatDecimal(value), expected) << value;
    }
}

TEST(MediaRecord, TabSeparatedLineOfTheDefaultRecord) {
    const std::string line = MediaRecord().tabSeparatedLine();
    EXPECT_EQ(line, withTabs({"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-",
                              "-"}));
    EXPECT_EQ(MediaRecord::fromTabSeparatedLine(line), MediaRecord());
}

TEST(MediaRecord, TabSeparatedLineWritesFieldsInOrder) {
    MediaRecord r = iphoneRecord();
    r.focalLength = 24.0;
    r.focalLength35 = -24;
    r.fNumber = 1.8;
    r.lens = "-";
    r.lensSpec = "a\tb";
    r.lensID = "line\nbreak";
    EXPECT_EQ(
        r.tabSeparatedLine(),
        withTabs({"IMG_0001.HEIC", "image/heic", "Apple", "iPhone 12", "Apple",
                  "iPhone 12 back dual wide camera 4.2mm f/1.6", "line\nbreak", "-",
                  "4.2-4.2mm f/1.6", "a b", "24", "-24", "1.8", "2021:05:01 10:00:00", "3F2A"}));
    const auto back = MediaRecord::fromTabSeparatedLine(r.tabSeparatedLine());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lens, "");
    EXPECT_EQ(back->lensSpec, "a b");
    EXPECT_EQ(back->lensID, "line\nbreak");
}

TEST(MediaRecord, FromTabSeparatedLineFieldCounts) {
    const std::string twelve =
        withTabs({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "24", "24"});
    EXPECT_FALSE(MediaRecord::fromTabSeparatedLine(twelve));
    EXPECT_FALSE(MediaRecord::fromTabSeparatedLine(""));

    const auto thirteen = MediaRecord::fromTabSeparatedLine(twelve + "\t1.8");
    ASSERT_TRUE(thirteen);
    EXPECT_EQ(thirteen->fileName, "a");
    EXPECT_EQ(thirteen->lensSpec, "j");
    EXPECT_EQ(thirteen->fNumber, 1.8);
    EXPECT_EQ(thirteen->dateTimeOriginal, "");
    EXPECT_EQ(thirteen->contentIdentifier, "");

    const auto fourteen = MediaRecord::fromTabSeparatedLine(twelve + "\t1.8\tdate");
    ASSERT_TRUE(fourteen);
    EXPECT_EQ(fourteen->dateTimeOriginal, "date");
    EXPECT_EQ(fourteen->contentIdentifier, "");

    const auto sixteen = MediaRecord::fromTabSeparatedLine(twelve + "\t1.8\tdate\tid\textra");
    ASSERT_TRUE(sixteen);
    EXPECT_EQ(sixteen->contentIdentifier, "id");

    // Empty pieces are fields: twelve tabs make thirteen empty texts and absent numbers.
    const auto empties = MediaRecord::fromTabSeparatedLine(std::string(12, '\t'));
    ASSERT_TRUE(empties);
    EXPECT_EQ(*empties, MediaRecord());
}

TEST(MediaRecord, FromTabSeparatedLineNumberPieces) {
    struct Case {
        const char* focal;
        const char* focal35;
        std::optional<double> focalLength;
        std::optional<std::int64_t> focalLength35;
    };
    const Case cases[] = {
        {"24", "28.5", 24.0, 29},
        {"2.8", "-28.5", 2.8, -29},
        {"abc", "nan", std::nullopt, std::nullopt},
        {" 24", "inf", std::nullopt, std::nullopt},
        {"24 ", "1e19", std::nullopt, std::nullopt},
        {"1,5", "-9.3e18", std::nullopt, std::nullopt},
        {"1e400", "9007199254740993", HUGE_VAL, 9007199254740992},
        {"-", "-", std::nullopt, std::nullopt},
        {"\xFF", "\xC3", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto r = MediaRecord::fromTabSeparatedLine(
            withTabs({"f", "m", "-", "-", "-", "-", "-", "-", "-", "-", c.focal, c.focal35, "-"}));
        ASSERT_TRUE(r) << c.focal;
        EXPECT_EQ(r->focalLength, c.focalLength) << c.focal;
        EXPECT_EQ(r->focalLength35, c.focalLength35) << c.focal35;
    }
    // The platform's text-to-double reads "nan": the record holds it.
    const auto nan = MediaRecord::fromTabSeparatedLine(
        withTabs({"f", "m", "-", "-", "-", "-", "-", "-", "-", "-", "nan", "-", "-"}));
    ASSERT_TRUE(nan && nan->focalLength);
    EXPECT_TRUE(std::isnan(*nan->focalLength));
}

TEST(MediaRecord, NonUtf8BytesSurviveTheLineForm) {
    MediaRecord r;
    r.make = "\xFF\xFE";
    r.model = std::string("a\0b", 3);
    const auto back = MediaRecord::fromTabSeparatedLine(r.tabSeparatedLine());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->make, r.make);
    EXPECT_EQ(back->model, r.model);
}

TEST(MediaRecord, JsonBytesHaveSortedKeysAndNoAbsentNumbers) {
    EXPECT_EQ(json(iphoneRecord()),
              R"({"contentIdentifier":"3F2A","dateTimeOriginal":"2021:05:01 10:00:00",)"
              R"("fileName":"IMG_0001.HEIC","fNumber":1.6,"focalLength":4.2,"focalLength35":26,)"
              R"("lens":"","lensID":"","lensInfo":"4.2-4.2mm f\/1.6","lensMake":"Apple",)"
              R"("lensModel":"iPhone 12 back dual wide camera 4.2mm f\/1.6","lensSpec":"",)"
              R"("make":"Apple","mimeType":"image\/heic","model":"iPhone 12"})");
    EXPECT_EQ(json(MediaRecord()),
              R"({"contentIdentifier":"","dateTimeOriginal":"","fileName":"","lens":"",)"
              R"("lensID":"","lensInfo":"","lensMake":"","lensModel":"","lensSpec":"",)"
              R"("make":"","mimeType":"","model":""})");
}

TEST(MediaRecord, JsonLeavesOutNumbersJsonCannotHold) {
    MediaRecord r = iphoneRecord();
    r.focalLength = std::nan("");
    r.fNumber = HUGE_VAL;
    const std::string text = json(r);
    EXPECT_EQ(text.find("focalLength\""), std::string::npos);
    EXPECT_EQ(text.find("fNumber"), std::string::npos);
    const MediaRecord back = decode(text);
    EXPECT_FALSE(back.focalLength);
    EXPECT_FALSE(back.fNumber);
    EXPECT_EQ(back.focalLength35, 26);
}

TEST(MediaRecord, JsonRoundTrip) {
    MediaRecord r = iphoneRecord();
    r.lensID = "slash/quote\"back\\slash\ttab\x01 caf\xC3\xA9";
    r.focalLength = 0.1 + 0.2;
    r.focalLength35 = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(decode(json(r)), r);
    EXPECT_EQ(decode(json(MediaRecord())), MediaRecord());
}

TEST(MediaRecord, JsonDecodingAcceptsNullAndWholeNumbersAndIgnoresOtherKeys) {
    const std::string base = R"({"fileName":"f","mimeType":"m","make":"","model":"",)"
                             R"("lensMake":"","lensModel":"","lensID":"","lens":"",)"
                             R"("lensInfo":"","lensSpec":"","dateTimeOriginal":"",)"
                             R"("contentIdentifier":"","extra":[1,{}])";
    EXPECT_FALSE(decode(base + R"(,"focalLength35":null})").focalLength35);
    EXPECT_EQ(decode(base + R"(,"focalLength35":24.0})").focalLength35, 24);
    EXPECT_EQ(decode(base + R"(,"focalLength":24})").focalLength, 24.0);
    EXPECT_EQ(decode(base + R"(,"fNumber":1.8e0})").fNumber, 1.8);
    EXPECT_EQ(decode(base + "}").fileName, "f");
}

TEST(MediaRecord, JsonDecodingFailsWithAClearMessage) {
    const std::string base = R"({"fileName":"f","mimeType":"m","make":"","model":"",)"
                             R"("lensMake":"","lensModel":"","lensID":"",)"
                             R"("lensInfo":"","lensSpec":"","dateTimeOriginal":"",)"
                             R"("contentIdentifier":"")";
    const std::pair<std::string, const char*> cases[] = {
        {base + "}", "\"lens\""},                // missing text key
        {base + R"(,"lens":null})", "\"lens\""}, // null text
        {base + R"(,"lens":5})", "\"lens\""},    // wrong type
        {base + R"(,"lens":"","focalLength":"24"})", "\"focalLength\""},
        {base + R"(,"lens":"","fNumber":true})", "\"fNumber\""},
        {base + R"(,"lens":"","focalLength35":24.5})", "\"focalLength35\""},
        {base + R"(,"lens":"","focalLength35":1e19})", "\"focalLength35\""},
        {base + R"(,"lens":"","focalLength35":9223372036854775808})", "\"focalLength35\""},
        {base + R"(,"lens":"","focalLength":)" + std::string(64, '9') + "1e308}",
         "\"focalLength\""},
        {"[]", "object"},
        {"\"text\"", "object"},
    };
    for (const auto& [text, mention] : cases) {
        try {
            decode(text);
            ADD_FAILURE() << "decoded " << text;
        } catch (const DecodingError& error) {
            EXPECT_NE(std::string(error.what()).find(mention), std::string::npos) << error.what();
        }
    }
}

} // namespace
