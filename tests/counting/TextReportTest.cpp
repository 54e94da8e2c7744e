#include "TextReport.h"

#include <gtest/gtest.h>

namespace tarnvik {
namespace {

LensSummary lens(std::string name, std::int64_t photos, std::int64_t videos, std::string first,
                 std::string last) {
    LensSummary summary(name, name);
    summary.photos = photos;
    summary.videos = videos;
    summary.firstDate = std::move(first);
    summary.lastDate = std::move(last);
    return summary;
}

// Two cameras, one with a non-ASCII name holding quotes and a count of eight digits.
Aggregation sample() {
    Aggregation aggregation;
    CameraSummary nikon("Nikon D850", "Nikon");
    nikon.lenses = {lens("24-70mm f/2.8", 3, 2, "2019:06:01 10:00:00", "2021:03:03 12:00:00"),
                    lens("Built-in lens", 1, 0, "2019:12:31 23:59:59", "2019:12:31 23:59:59")};
    CameraSummary other("Cam\xC3\xA9ra \"X\"", "Other");
    other.lenses = {lens("Objectif", 12345678, 0, "", "2021-05-06T10:11:12+0200")};
    aggregation.cameras = {nikon, other};
    aggregation.noCameraPhotos = 12;
    aggregation.noCameraVideos = 3;
    aggregation.livePhotoClips = 4;
    aggregation.scanned = 12345707;
    return aggregation;
}

TEST(TextReport, PlainText) {
    const std::string expected =
        "Nikon D850                                                           6\n"
        "   24-70mm f/2.8                                                     5 (2 videos)\n"
        "   Built-in lens                                                     1 \n"
        "\n"
        "Cam\xC3\xA9ra \"X\"                                                    12345678\n"
        "   Objectif                                                    12345678 \n"
        "\n"
        "Total with camera data                                         12345684\n"
        "No camera data (screenshots, saved images\xE2\x80\xA6)                       15 (3 "
        "videos)\n"
        "Live Photo clips (not counted, still already counted)                4\n"
        "Files scanned                                                  12345707\n";
    EXPECT_EQ(TextReport::text(sample()), expected);
}

TEST(TextReport, CommaSeparatedText) {
    const std::string expected = "camera,lens,photos,videos,first,last\n"
                                 "\"Nikon D850\",\"24-70mm f/2.8\",3,2,2019-06-01,2021-03-03\n"
                                 "\"Nikon D850\",\"Built-in lens\",1,0,2019-12-31,2019-12-31\n"
                                 "\"Cam\xC3\xA9ra \"\"X\"\"\",\"Objectif\",12345678,0,,2021-05-06\n"
                                 "\"No camera data\",,12,3,,\n";
    EXPECT_EQ(TextReport::csv(sample()), expected);
}

TEST(TextReport, EmptyAggregation) {
    EXPECT_EQ(TextReport::text({}),
              "\n"
              "Total with camera data                                               0\n"
              "Files scanned                                                        0\n");
    EXPECT_EQ(TextReport::csv({}), "camera,lens,photos,videos,first,last\n");
}

TEST(TextReport, LongNamesAreNotCut) {
    Aggregation aggregation;
    CameraSummary camera(std::string(70, 'A'), "A");
    camera.lenses = {lens(std::string(60, 'L'), 1, 0, "", "")};
    aggregation.cameras = {camera};
    const std::string text = TextReport::text(aggregation);
    EXPECT_TRUE(text.starts_with(std::string(70, 'A') + "       1\n   " + std::string(60, 'L') +
                                 "       1 \n"))
        << text;
}

TEST(TextReport, DayText) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"2021:05:06 10:11:12", "2021-05-06"},
        {"2021-05-06T10:11:12+0200", "2021-05-06"},
        {"2021:05:06", "2021-05-06"},
        {"2021:05:0", ""},
        {"", ""},
        // Characters, not bytes: "é" is one, and a combining accent joins the tenth.
        {"\xC3\xA9:23456789xyz", "\xC3\xA9-23456789"},
        {"e\xCC\x81:234567", ""},
        {"123456789e\xCC\x81z", "123456789e\xCC\x81"},
        {"12345678\r\nxyz", "12345678\r\nx"},
    };
    for (const auto& [date, day] : cases) {
        EXPECT_EQ(TextReport::day(date), day) << date;
    }
}

} // namespace
} // namespace tarnvik
