#include "MetadataReader.h"

#include "ContentType.h"
#include "ImageBytes.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>

using namespace tarnvik;
using namespace imagebytes;
using Kind = MetadataReader::Kind;

namespace {

PropertyValue text(std::string value) {
    return PropertyValue::ofText(std::move(value));
}
PropertyValue num(double value) {
    return PropertyValue::ofNumber(value);
}
PropertyValue list(std::vector<PropertyValue> values) {
    return PropertyValue::ofList(std::move(values));
}

class MetadataReaderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("kestrana-metadata-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = folder_ / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    std::filesystem::path folder_;
};

// A QuickTime movie with mdta items in moov/meta and in one track of the given handler type.
std::string fullBox(std::string_view type, const std::string& payload) {
    return box(type, be(0, 4) + payload);
}
std::string handler(std::string_view type) {
    return fullBox("hdlr", be(0, 4) + std::string(type) + std::string(13, '\0'));
}
std::string mdtaMeta(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string keys = be(items.size(), 4);
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        keys += be(8 + items[i].first.size(), 4) + "mdta" + items[i].first;
        list += box(be(i + 1, 4), items[i].second);
    }
    return box("meta", handler("mdta") + fullBox("keys", keys) + box("ilst", list));
}
std::string textItem(std::string_view value) {
    return box("data", be(1, 4) + be(0, 4) + std::string(value));
}
std::string integerItem(std::int64_t value) {
    return box("data", be(21, 4) + be(0, 4) + be(std::uint64_t(value), 2));
}
std::string movie(std::string_view trackType) {
    const std::string trackMeta =
        mdtaMeta({{"com.apple.quicktime.camera.lens_model", textItem("back camera 6.86mm")},
                  {"com.apple.quicktime.camera.focal_length.35mm_equivalent", integerItem(24)}});
    const std::string assetMeta =
        mdtaMeta({{"com.apple.quicktime.make", textItem("Apple")},
                  {"com.apple.quicktime.model", textItem(" iPhone 15 Pro ")},
                  {"com.apple.quicktime.creationdate", textItem("2025-08-17T19:33:48-0400")},
                  {"com.apple.quicktime.content.identifier", textItem("4E1A1B89")},
                  {"com.apple.quicktime.software", textItem("18.6")}});
    const std::string track =
        box("trak", box("tkhd", std::string(84, '\0')) +
                        box("mdia", box("mdhd", std::string(24, '\0')) + handler(trackType)) +
                        trackMeta);
    return box("ftyp", "qt  " + be(0, 4) + "qt  ") +
           box("moov", box("mvhd", std::string(100, '\0')) + assetMeta + track);
}

// A TGA file's header: image type, colour map (entries and their bits), size and depth.
std::string tgaHeader(int imageType, int mapEntries, int mapBits, int width, int height,
                      int depth) {
    return std::string{'\0', char(mapEntries > 0), char(imageType)} + le(0, 2) +
           le(std::uint64_t(mapEntries), 2) + char(mapBits) + le(0, 4) +
           le(std::uint64_t(width), 2) + le(std::uint64_t(height), 2) + char(depth) + '\0';
}
// What version 2 of the format puts at the end: no extension area, no developer area.
const std::string tgaFooter = le(0, 8) + std::string("TRUEVISION-XFILE.\0", 18);

// A PICT file: its 512-byte header, the low bits of its size, its frame, then its opcodes.
std::string pict(std::string_view header, int bottom, int right, std::string_view opcodes) {
    std::string bytes(header);
    bytes.resize(512, '\0');
    return bytes + be(0, 2) + be(0, 4) + be(std::uint64_t(bottom), 2) +
           be(std::uint64_t(right), 2) + std::string(opcodes);
}
constexpr std::string_view pictVersion2("\x00\x11\x02\xFF\x0C\x00\xFF\xFE", 8);
constexpr std::string_view pictVersion1("\x11\x01\xFF", 3);

// A QuickTime image: the image description (size, codec, fixed fields) and the data.
std::string quickTimeImage(std::size_t descriptionSize, bool withData) {
    std::string description = be(descriptionSize, 4) + "jpeg";
    description.resize(descriptionSize, '\0');
    return box("idsc", description) + (withData ? box("idat", jpeg({})) : "");
}

} // namespace

TEST(MetadataReader, kindComesFromTheExtensionAlone) {
    const std::pair<const char*, Kind> cases[] = {
        {"IMG_0001.JPG", Kind::image},  {"a/b.photoslibrary/c.heic", Kind::image},
        {"shot.Dng", Kind::image},      {"scan.tiff", Kind::image},
        {"clip.mov", Kind::movie},      {"clip.MP4", Kind::movie},
        {"camcorder.mts", Kind::movie}, {"notes.txt", Kind::other},
        {"README", Kind::other},        {"trailing.", Kind::other},
        {".jpg", Kind::other},          {"photo.jpg.xmp", Kind::other},
        {"song.mp3", Kind::other},      {"archive.tar.gz", Kind::other},
        {"..jpg", Kind::image},         {"album.jpg/", Kind::other},
        {"a.mov/clip", Kind::other},    {"poster.psd", Kind::image},
        {"panorama.PSB", Kind::image},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(MetadataReader::kind(name), kind) << name;
    }
}

TEST(MetadataReader, stringValueRule) {
    const std::pair<PropertyValue, std::string> cases[] = {
        {text(" Canon "), "Canon"},
        {text("\tNikon\t"), "Nikon"},
        {text("N/A"), ""},
        {text(" - "), ""},
        {text("n/a"), "n/a"},
        {text("Sony\n"), "Sony\n"},
        {text("\u00A0Leica\u3000\u2009"), "Leica"}, // no-break, ideographic, thin spaces
        {text("\u00A0N/A\u202F"), ""},
        {text("Pentax\u200B"), "Pentax\u200B"}, // a zero-width space is no space separator
        {num(17), ""},
        {PropertyValue(), ""},
        {list({text("a")}), ""},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(MetadataReader::stringValue(value), expected) << value.text;
    }
}

TEST(MetadataReader, doubleValueRule) {
    const std::pair<PropertyValue, std::optional<double>> cases[] = {
        {num(2.8), 2.8},       {text("35"), 35},
        {text("1e2"), 100},    {text(" 35"), {}},
        {text("35mm"), {}},    {text(""), {}},
        {PropertyValue(), {}}, {PropertyValue::ofOther(), {}},
        {list({num(1)}), {}},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(MetadataReader::doubleValue(value), expected) << value.text;
    }
}

TEST(MetadataReader, lensSpecTextRule) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<PropertyValue, std::string> cases[] = {
        {list({num(24), num(70), num(2.8), num(2.8)}), "24-70mm f/2.8"},
        {list({num(50), num(50), num(1.8), num(1.8)}), "50mm f/1.8"},
        {list({num(18), num(55), num(3.5), num(5.6)}), "18-55mm f/3.5-5.6"},
        {list({num(24), num(70), num(0), num(0)}), "24-70mm"},
        {list({num(0), num(0), num(0), num(0)}), "0mm"},
        {list({text("24"), text("70"), text("4"), PropertyValue::ofOther()}), "24-70mm f/4"},
        {list({num(24), num(24), num(2.8), num(-1)}), "24mm f/2.8"},
        {list({num(24), num(nan), num(nan), num(2)}), "24-nanmm"},
        {list({num(24), num(70), num(2.8)}), ""},
        {list({text("wide"), num(70), num(2.8), num(2.8)}), ""},
        {list({num(24), PropertyValue::ofOther(), num(2.8), num(2.8)}), ""},
        {text("24 70 2.8 2.8"), ""},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(MetadataReader::lensSpecText(value), expected) << expected;
    }
}

TEST(MetadataReader, imageRecordFields) {
    ImageProperties p;
    p.typeIdentifier = "public.heic";
    p.tiff.make = text("Apple ");
    p.tiff.model = text("iPhone 15 Pro");
    p.exif.lensModel = text("iPhone 15 Pro back camera 6.86mm f/1.78");
    p.exifAux.lensModel = text(" iPhone 15 Pro back camera 6.86mm f/1.78");
    p.exifAux.lensInfo = list({num(6.86), num(6.86), num(1.78), num(1.78)});
    p.exif.lensSpecification = list({num(2.22), num(9), num(1.78), num(2.8)});
    p.exif.focalLength = num(6.86);
    p.exif.focalLenIn35mmFilm = num(26.5);
    p.exif.fNumber = text("1.78");
    p.exif.dateTimeOriginal = text("2025:08:17 19:33:48");
    p.makerApple.contentIdentifier = text("4E1A1B89");
    const MediaRecord r = MetadataReader::imageRecord("IMG_4580.HEIC", p);
    EXPECT_EQ(r.fileName, "IMG_4580.HEIC");
    EXPECT_EQ(r.mimeType, "image/heic");
    EXPECT_EQ(r.make, "Apple");
    EXPECT_EQ(r.lensID, "") << "the same lens as lensModel once trimmed";
    EXPECT_EQ(r.lensInfo, "6.86mm f/1.78");
    EXPECT_EQ(r.lensSpec, "2.22-9mm f/1.78-2.8");
    EXPECT_EQ(r.focalLength, 6.86);
    EXPECT_EQ(r.focalLength35, 27);
    EXPECT_EQ(r.fNumber, 1.78);
    EXPECT_EQ(r.dateTimeOriginal, "2025:08:17 19:33:48");
    EXPECT_EQ(r.contentIdentifier, "4E1A1B89");
    EXPECT_EQ(r.lens, "");
}

TEST(MetadataReader, imageRecordEdgeCases) {
    ImageProperties p;
    p.exifAux.lensModel = text("EF24-105mm f/4L IS USM");
    p.makerApple.contentIdentifier = num(17);
    EXPECT_EQ(MetadataReader::imageRecord("a", p).lensID, "EF24-105mm f/4L IS USM");
    EXPECT_EQ(MetadataReader::imageRecord("a", p).lensModel, "");
    EXPECT_EQ(MetadataReader::imageRecord("a", p).contentIdentifier, "");
    EXPECT_EQ(MetadataReader::imageRecord("a", p).mimeType, "") << "no type identifier";
    p.typeIdentifier = "com.apple.icns";
    EXPECT_EQ(MetadataReader::imageRecord("a", p).mimeType, "com.apple.icns");

    const std::pair<PropertyValue, std::optional<std::int64_t>> focal35[] = {
        {num(26.5), 27},     {num(-26.5), -27}, {text("35"), 35},
        {num(INFINITY), {}}, {num(1e19), {}},   {text("wide"), {}},
    };
    for (const auto& [value, expected] : focal35) {
        p.exif.focalLenIn35mmFilm = value;
        EXPECT_EQ(MetadataReader::imageRecord("a", p).focalLength35, expected) << value.number;
    }
}

TEST_F(MetadataReaderFiles, readImageUsesTheContentNotTheName) {
    const std::string jpegBytes = jpeg({exifSegment(tiff({ascii(0x010F, "Canon")}))});
    const auto record = MetadataReader::readImage(write("really-a-jpeg.heic", jpegBytes));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->fileName, "really-a-jpeg.heic");
    EXPECT_EQ(record->mimeType, "image/jpeg");
    EXPECT_EQ(record->make, "Canon");

    EXPECT_FALSE(MetadataReader::readImage(write("text.jpg", "not a picture")).has_value());
    EXPECT_FALSE(MetadataReader::readImage(folder_ / "missing.jpg").has_value());
    EXPECT_FALSE(MetadataReader::readImage(folder_).has_value());
    EXPECT_FALSE(MetadataReader::read(write("notes.txt", jpegBytes)).has_value());
    EXPECT_EQ(MetadataReader::read(write("photo.JPG", jpegBytes))->make, "Canon");
}

// Formats whose start does not say what they are still give a picture's record, with no
// camera; a file of their extension whose bytes are not theirs stays unreadable.
TEST_F(MetadataReaderFiles, picturesWithoutASignatureAtTheirStart) {
    const std::string pixels(4 * 3 * 3, '\x7F');
    const std::string plainTga = tgaHeader(2, 0, 0, 4, 3, 24) + pixels;
    const std::string xbitmap = "#define icon_width 8\n#define icon_height 3\n"
                                "static char icon_bits[] = {\n  0xFF, 0x00, 0xFF, };\n";
    const struct {
        const char* name;
        std::string bytes;
        const char* type; // empty: not read
    } cases[] = {
        {"plain.tga", plainTga, "com.truevision.tga-image"},
        {"encoded.tga", tgaHeader(10, 0, 0, 4, 3, 24) + "\x83\x01\x02\x03",
         "com.truevision.tga-image"},
        {"palette.tga", tgaHeader(1, 2, 24, 4, 3, 8) + std::string(6 + 12, '\1'),
         "com.truevision.tga-image"},
        {"grey.TGA", tgaHeader(3, 0, 0, 4, 3, 8) + std::string(12, '\1'),
         "com.truevision.tga-image"},
        {"version2.jpg", plainTga + tgaFooter, "com.truevision.tga-image"},
        {"version1.jpg", plainTga, ""}, // no signature, and a name that says otherwise
        {"type4.tga", tgaHeader(4, 0, 0, 4, 3, 24) + pixels, ""},
        {"no-depth.tga", tgaHeader(2, 0, 0, 4, 3, 0) + pixels, ""},
        {"no-width.tga", tgaHeader(2, 0, 0, 0, 3, 24) + pixels, ""},
        {"no-map.tga", tgaHeader(1, 0, 0, 4, 3, 8) + pixels, ""},
        {"cut-short.tga", plainTga.substr(0, plainTga.size() - 1), ""},
        {"broken-version2.tga", tgaHeader(2, 0, 0, 4, 3, 12) + pixels + tgaFooter, ""},
        {"notes.tga", "just a few words, not a picture", ""},
        {"drawing.pict", pict("", 3, 4, pictVersion2), "com.apple.pict"},
        {"headed.pct", pict("MacDraw", 3, 4, pictVersion2), "com.apple.pict"},
        {"old.pic", pict("", 3, 4, pictVersion1), "com.apple.pict"},
        {"old-headed.pict", pict("MacDraw", 3, 4, pictVersion1), ""},
        {"no-frame.pict", pict("", 0, 0, pictVersion2), ""},
        {"blank.pict", std::string(600, '\0'), ""},
        {"icon.xbm", xbitmap, "public.xbitmap-image"},
        {"gimp.xbm", "/* Created with GIMP */\n" + xbitmap, "public.xbitmap-image"},
        {"two-names.xbm", "#define a_width 8\n#define b_height 3\n", ""},
        {"no-size.xbm", "#define a_width\n#define a_height 3\n", ""},
        {"version.xbm", "#define VERSION 3\n", ""},
        {"still.qtif", quickTimeImage(86, true), "com.apple.quicktime-image"},
        {"no-data.qtif", quickTimeImage(86, false), ""},
        {"short.qti", quickTimeImage(12, true), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = MetadataReader::read(write(c.name, c.bytes));
        if (*c.type == '\0') {
            EXPECT_FALSE(record.has_value());
            continue;
        }
        ASSERT_TRUE(record.has_value());
        MediaRecord expected;
        expected.fileName = c.name;
        expected.mimeType = ContentType::mimeTypeOrIdentifier(c.type);
        EXPECT_EQ(*record, expected);
    }
}

// Documents edited from a camera's picture keep its camera, lens and date; Photoshop's sit
// behind a thumbnail larger than what the first read of a file fetches.
TEST_F(MetadataReaderFiles, readsPhotoshopAndBigTiffDocuments) {
    const std::vector<Entry> camera{ascii(0x010F, "NIKON CORPORATION"), ascii(0x0110, "NIKON Z 8")};
    const std::vector<Entry> exif{ascii(0xA434, "NIKKOR Z 24-120mm f/4 S"),
                                  ascii(0x9003, "2024:05:01 10:00:00")};
    const std::string thumbnail(40000, 'T');
    const struct {
        const char* name;
        std::string bytes;
        const char* mimeType;
    } cases[] = {
        {"edit.psd", photoshop(1, {{0x040C, thumbnail}, {0x0422, tiff(camera, exif, true)}}),
         "image/vnd.adobe.photoshop"},
        {"edit.psb", photoshop(2, {{0x040C, thumbnail}, {0x0422, tiff(camera, exif)}}),
         "image/vnd.adobe.photoshop"},
        {"stitched.tif", bigTiff(camera, exif, false) + thumbnail, "image/tiff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = MetadataReader::read(write(c.name, c.bytes));
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->mimeType, c.mimeType);
        EXPECT_EQ(record->make, "NIKON CORPORATION");
        EXPECT_EQ(record->model, "NIKON Z 8");
        EXPECT_EQ(record->lensModel, "NIKKOR Z 24-120mm f/4 S");
        EXPECT_EQ(record->dateTimeOriginal, "2024:05:01 10:00:00");
    }
}

TEST_F(MetadataReaderFiles, readMovieTakesAssetAndVideoTrackItems) {
    const MediaRecord record = MetadataReader::readMovie(write("IMG_4580.MOV", movie("vide")));
    EXPECT_EQ(record.fileName, "IMG_4580.MOV");
    EXPECT_EQ(record.mimeType, "video/quicktime");
    EXPECT_EQ(record.make, "Apple");
    EXPECT_EQ(record.model, " iPhone 15 Pro ") << "movie texts are not trimmed";
    EXPECT_EQ(record.dateTimeOriginal, "2025-08-17T19:33:48-0400");
    EXPECT_EQ(record.contentIdentifier, "4E1A1B89");
    EXPECT_EQ(record.lensModel, "back camera 6.86mm");
    EXPECT_EQ(record.focalLength35, 24);
    EXPECT_FALSE(record.focalLength.has_value());
    EXPECT_TRUE(record.isVideo());

    const MediaRecord sound = MetadataReader::readMovie(write("sound.mov", movie("soun")));
    EXPECT_EQ(sound.make, "Apple");
    EXPECT_EQ(sound.lensModel, "") << "lens items of a track that is not video";
    EXPECT_FALSE(sound.focalLength35.has_value());
}

TEST_F(MetadataReaderFiles, readMovieNeverFails) {
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {write("picture.mov", jpeg({})), "video/quicktime"},
        {folder_ / "missing.mp4", "video/mp4"},
        {write("stream.ts", "\x47 not really"), "video/unknown"},
    };
    for (const auto& [file, mimeType] : cases) {
        const std::optional<MediaRecord> record = MetadataReader::read(file);
        ASSERT_TRUE(record.has_value()) << file;
        MediaRecord expected;
        expected.fileName = file.filename().string();
        expected.mimeType = mimeType;
        EXPECT_EQ(*record, expected) << file;
    }
}
