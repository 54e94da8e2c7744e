#include "IsoMedia.h"

#include "CorpusSupport.h"
#include "ImageBytes.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>

using namespace tarnvik;
using namespace tarnvik::iso;
using imagebytes::be;
using imagebytes::box;

namespace {

// --- A small builder of ISO-BMFF / QuickTime boxes -------------------------------------------

std::string largeBox(std::string_view type, std::string_view payload) {
    return be(1, 4) + std::string(type) + be(payload.size() + 16, 8) + std::string(payload);
}

std::string fullBox(std::string_view type, int version, std::string_view payload) {
    return box(type, be(version, 1) + be(0, 3) + std::string(payload));
}

std::string concat(std::initializer_list<std::string> parts) {
    std::string out;
    for (const auto& part : parts) {
        out += part;
    }
    return out;
}

std::string handler(std::string_view type) {
    return fullBox("hdlr", 0, be(0, 4) + std::string(type) + std::string(13, '\0'));
}

std::string mdtaKeys(std::initializer_list<std::string> keys) {
    std::string entries;
    for (const auto& key : keys) {
        entries += be(key.size() + 8, 4) + "mdta" + key;
    }
    return fullBox("keys", 0, be(keys.size(), 4) + entries);
}

std::string data(std::uint32_t type, std::string_view value) {
    return box("data", be(type, 4) + be(0, 4) + std::string(value));
}

std::string text(std::string_view value) {
    return data(1, value);
}

std::string entry(std::uint32_t keyIndex, std::string_view values) {
    return box(be(keyIndex, 4), values);
}

// QuickTime's meta has no version field; ISO's has one.
std::string quickTimeMeta(std::string_view children) {
    return box("meta", children);
}

std::string isoMeta(std::string_view children) {
    return fullBox("meta", 0, children);
}

std::string track(std::string_view handlerType, std::string_view more = {}) {
    return box("trak", box("tkhd", std::string(84, '\0')) +
                           box("mdia", box("mdhd", std::string(24, '\0')) + handler(handlerType)) +
                           std::string(more));
}

std::optional<MovieMetadata> movie(const std::string& bytes) {
    return readMovieMetadata(MemoryByteSource(bytes));
}

std::string textOf(const MetadataItems& items, const std::string& key) {
    const auto found = items.find(key);
    return found == items.end() ? "<none>" : found->second.text;
}

// --- Movies ----------------------------------------------------------------------------------

TEST(IsoMediaMovie, readsAssetAndFirstVideoTrackItems) {
    const std::string trackMeta =
        quickTimeMeta(concat({handler("mdta"),
                              mdtaKeys({"com.apple.quicktime.camera.lens_model",
                                        "com.apple.quicktime.camera.focal_length.35mm_equivalent"}),
                              box("ilst", entry(1, text("iPhone 15 Pro back camera 2.22mm f/2.2")) +
                                              entry(2, data(22, be(13, 2))))}));
    const std::string secondVideo =
        track("vide", quickTimeMeta(concat({handler("mdta"), mdtaKeys({"k"}),
                                            box("ilst", entry(1, text("second track")))})));
    // Keys are 1-based; "make" is listed twice and its last item wins; udta/meta items sit
    // below moov/meta's.
    const std::string assetMeta = quickTimeMeta(concat(
        {handler("mdta"),
         mdtaKeys({"com.apple.quicktime.make", "com.apple.quicktime.model",
                   "com.apple.quicktime.make", "com.apple.quicktime.creationdate"}),
         box("ilst", entry(1, text("Nokia")) + entry(2, text("iPhone 15 Pro")) +
                         entry(3, text("Apple")) + entry(4, text("2025-08-17T19:33:48-0400")) +
                         entry(9, text("no such key")))}));
    const std::string userData =
        box("udta",
            isoMeta(concat(
                {handler("mdta"), mdtaKeys({"com.apple.quicktime.model", "com.example.only-here"}),
                 box("ilst", entry(1, text("udta model")) + entry(2, text("from udta")))})));
    const std::string file =
        concat({box("ftyp", "qt  " + be(0, 4) + "qt  "), box("wide", ""),
                largeBox("mdat", std::string(100, 'x')),
                box("moov", concat({box("mvhd", std::string(100, '\0')), track("soun"),
                                    track("vide", trackMeta), secondVideo, userData, assetMeta}))});

    const auto metadata = movie(file);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(textOf(metadata->assetItems, "com.apple.quicktime.make"), "Apple");
    EXPECT_EQ(textOf(metadata->assetItems, "com.apple.quicktime.model"), "iPhone 15 Pro");
    EXPECT_EQ(textOf(metadata->assetItems, "com.apple.quicktime.creationdate"),
              "2025-08-17T19:33:48-0400");
    EXPECT_EQ(textOf(metadata->assetItems, "com.example.only-here"), "from udta");
    EXPECT_EQ(metadata->assetItems.size(), 4u);
    ASSERT_TRUE(metadata->hasVideoTrack);
    EXPECT_EQ(textOf(metadata->videoTrackItems, "com.apple.quicktime.camera.lens_model"),
              "iPhone 15 Pro back camera 2.22mm f/2.2");
    const auto& focal =
        metadata->videoTrackItems.at("com.apple.quicktime.camera.focal_length.35mm_equivalent");
    EXPECT_EQ(focal.type, MetadataValue::Type::integer);
    EXPECT_EQ(focal.integer, 13);
    EXPECT_EQ(metadata->videoTrackItems.count("k"), 0u);
}

TEST(IsoMediaMovie, isoMetaAndMoovAtTheEndWithToEndSize) {
    const std::string moov =
        box("moov", isoMeta(concat({handler("mdta"), mdtaKeys({"com.apple.quicktime.make"}),
                                    box("ilst", entry(1, text("Apple")))})) +
                        track("soun"));
    // A final box of size 0 runs to the end of the file.
    const std::string file = box("ftyp", "mp42" + be(0, 4)) + moov + be(0, 4) + "mdat" + "xyz";
    const auto metadata = movie(file);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(textOf(metadata->assetItems, "com.apple.quicktime.make"), "Apple");
    EXPECT_FALSE(metadata->hasVideoTrack);
    EXPECT_TRUE(metadata->videoTrackItems.empty());
}

TEST(IsoMediaMovie, decodesEveryDataType) {
    using Type = MetadataValue::Type;
    struct Case {
        std::uint32_t type;
        std::string bytes;
        Type expected;
        std::string text;
        std::int64_t integer;
        double real;
    };
    const std::string utf16 = std::string("\0C\0a\xD8\x3D\xDE\x00\xD8\x00", 10); // Ca😀, lone
    const Case cases[] = {
        {1, "caf\xC3\xA9", Type::text, "caf\xC3\xA9", 0, 0},
        {2, utf16, Type::text, "Ca\xF0\x9F\x98\x80\xEF\xBF\xBD", 0, 0},
        {2, "\xFF\xFE" + std::string("C\0", 2), Type::text, "C", 0, 0},
        {21, be(0xFF, 1), Type::integer, "", -1, 0},
        {21, be(0xFFFE, 2), Type::integer, "", -2, 0},
        {21, be(0x800000, 3), Type::integer, "", -8388608, 0},
        {21, be(0xFFFFFFFD, 4), Type::integer, "", -3, 0},
        {21, be(0xFFFFFFFFFFFFFFFC, 8), Type::integer, "", -4, 0},
        {22, be(0xFFFFFF, 3), Type::integer, "", 0xFFFFFF, 0},
        {22, be(0xFFFFFFFF, 4), Type::integer, "", 0xFFFFFFFF, 0},
        {22, be(0xFFFFFFFFFFFFFFFF, 8), Type::other, "", 0, 0}, // does not fit
        {22, be(1, 5), Type::other, "", 0, 0},                  // no such size
        {23, be(0x3FC00000, 4), Type::real, "", 0, 1.5},
        {24, be(0xC004000000000000, 8), Type::real, "", 0, -2.5},
        {65, be(0x80, 1), Type::integer, "", -128, 0},
        {66, be(0x8000, 2), Type::integer, "", -32768, 0},
        {67, be(0x7FFFFFFF, 4), Type::integer, "", 0x7FFFFFFF, 0},
        {74, be(0x8000000000000000, 8), Type::integer, "", INT64_MIN, 0},
        {75, be(200, 1), Type::integer, "", 200, 0},
        {76, be(65535, 2), Type::integer, "", 65535, 0},
        {77, be(4000000000, 4), Type::integer, "", 4000000000, 0},
        {78, be(7, 8), Type::integer, "", 7, 0},
        {13, "\xFF\xD8", Type::other, "", 0, 0},  // JPEG artwork
        {0x01000001, "x", Type::other, "", 0, 0}, // another type set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string file =
            box("moov", quickTimeMeta(concat({handler("mdta"), mdtaKeys({"k"}),
                                              box("ilst", entry(1, data(c.type, c.bytes)))})));
        const auto metadata = movie(file);
        ASSERT_TRUE(metadata);
        const MetadataValue& value = metadata->assetItems.at("k");
        EXPECT_EQ(value.type, c.expected);
        EXPECT_EQ(value.text, c.text);
        EXPECT_EQ(value.integer, c.integer);
        EXPECT_EQ(value.real, c.real);
    }
}

TEST(IsoMediaMovie, malformedInputEndsTheWalkQuietly) {
    const std::string goodMeta =
        quickTimeMeta(concat({handler("mdta"), mdtaKeys({"com.apple.quicktime.make"}),
                              box("ilst", entry(1, text("Apple")))}));
    const std::string full = box("moov", goodMeta + track("vide"));
    const std::string notMovies[] = {
        "",
        std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\0", 11), // a JPEG
        box("ftyp", "isom") + box("mdat", "x"),            // no moov
        be(4, 4) + "moov" + full,                          // size below the header
        be(0x7FFFFFFF, 4) + "\x01\x02\x03\x04",            // not a box type
    };
    for (const auto& bytes : notMovies) {
        EXPECT_FALSE(movie(bytes)) << bytes.size();
    }
    // Every truncation of a real structure reads what is there and never fails.
    for (std::size_t length = 8; length < full.size(); ++length) {
        const auto metadata = movie(full.substr(0, length));
        ASSERT_TRUE(metadata) << length;
        const std::string make = textOf(metadata->assetItems, "com.apple.quicktime.make");
        EXPECT_TRUE(make == "<none>" || std::string("Apple").starts_with(make)) << length;
    }
    // A child that claims zero bytes (to-end) or less than its header cannot make the walk
    // go round.
    const std::string looping =
        box("moov", quickTimeMeta(handler("mdta") + mdtaKeys({"k"}) + be(0, 4) + "ilst" + be(3, 4) +
                                  "data") +
                        box("trak", be(7, 4) + "mdia" + std::string(8, '\0')));
    const auto metadata = movie(looping);
    ASSERT_TRUE(metadata);
    EXPECT_TRUE(metadata->assetItems.empty());
    // A 64-bit size beyond the file is cut at the file's end.
    EXPECT_TRUE(movie(be(1, 4) + "moov" + be(UINT64_MAX, 8) + goodMeta));
}

// --- HEIF / AVIF -----------------------------------------------------------------------------

std::string infe(std::uint32_t id, std::string_view type, std::string_view contentType = {}) {
    std::string payload = be(id, 2) + be(0, 2) + std::string(type) + std::string("\0", 1);
    if (!contentType.empty()) {
        payload += std::string(contentType) + std::string("\0", 1);
    }
    return fullBox("infe", 2, payload);
}

std::string iinf(std::initializer_list<std::string> entries) {
    return fullBox("iinf", 0, be(entries.size(), 2) + concat(entries));
}

std::string cdsc(std::uint32_t from, std::initializer_list<std::uint32_t> to) {
    std::string payload = be(from, 2) + be(to.size(), 2);
    for (auto id : to) {
        payload += be(id, 2);
    }
    return box("cdsc", payload);
}

struct Extent {
    std::uint64_t offset;
    std::uint64_t length;
};
struct ItemLocation {
    std::uint32_t id;
    int method;
    std::vector<Extent> extents;
};

// iloc with 4-byte offsets and lengths and no base offset; version 0 has no construction
// method, version 2 has 32-bit item ids.
std::string iloc(int version, const std::vector<ItemLocation>& items) {
    const int idBytes = version == 2 ? 4 : 2;
    std::string payload = be(0x44, 1) + be(0, 1) + be(items.size(), idBytes);
    for (const auto& item : items) {
        payload += be(item.id, idBytes);
        if (version >= 1) {
            payload += be(item.method, 2);
        }
        payload += be(0, 2) + be(item.extents.size(), 2);
        for (const auto& extent : item.extents) {
            payload += be(extent.offset, 4) + be(extent.length, 4);
        }
    }
    return fullBox("iloc", version, payload);
}

std::string tiff(std::string_view rest) {
    return std::string("II*\0", 4) + std::string(rest);
}

std::string exifItem(std::string_view make) {
    return be(6, 4) + "Exif" + std::string(2, '\0') + "MM" + std::string("\0*", 2) + be(8, 4) +
           std::string(make);
}

std::optional<ImageMetadata> image(const std::string& bytes) {
    return readImageMetadata(MemoryByteSource(bytes));
}

const std::string kHeifType = box("ftyp", "heic" + be(0, 4) + "mif1heic");

// Builds meta with the iloc last, its file offsets patched to point into mdat, which follows.
std::string heifFile(const std::string& itemsBoxes, int ilocVersion,
                     const std::vector<std::pair<std::uint32_t, std::string>>& payloads) {
    // The iloc's size does not depend on the offsets, so build it twice.
    std::vector<ItemLocation> locations;
    for (const auto& [id, bytes] : payloads) {
        locations.push_back({id, 0, {{0, bytes.size()}}});
    }
    const std::size_t metaSize = 12 + itemsBoxes.size() + iloc(ilocVersion, locations).size();
    const std::uint64_t mdatStart = kHeifType.size() + metaSize + 8;
    std::string mdat;
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        locations[i].extents[0].offset = mdatStart + mdat.size();
        mdat += payloads[i].second;
    }
    return kHeifType + isoMeta(itemsBoxes + iloc(ilocVersion, locations)) + box("mdat", mdat);
}

TEST(IsoMediaImage, takesTheExifAndXmpThatDescribeThePrimaryItem) {
    // Like an iPhone 15 Pro file: several Exif items, the first describing another image.
    const std::string items = concat(
        {handler("pict"), fullBox("pitm", 0, be(2, 2)),
         iinf({infe(1, "hvc1"), infe(2, "grid"), infe(3, "Exif"), infe(4, "Exif"),
               infe(5, "mime", "application/rdf+xml"), infe(6, "mime", "application/rdf+xml")}),
         fullBox("iref", 0, cdsc(3, {1}) + cdsc(4, {7, 2}) + cdsc(5, {1}) + cdsc(6, {2}))});
    const std::string file = heifFile(items, 1,
                                      {{3, exifItem("thumbnail")},
                                       {4, exifItem("primary")},
                                       {5, "<x:xmpmeta thumb/>"},
                                       {6, "<x:xmpmeta primary/>"}});
    const auto metadata = image(file);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->tiff, std::string("MM\0*", 4) + be(8, 4) + "primary");
    EXPECT_EQ(metadata->xmp, "<x:xmpmeta primary/>");
    EXPECT_TRUE(metadata->exifIfdTiff.empty());
}

TEST(IsoMediaImage, exifThatDescribesAnotherItemOnlyIsNotTaken) {
    const std::string items = concat({fullBox("pitm", 0, be(2, 2)),
                                      iinf({infe(2, "hvc1"), infe(3, "Exif"), infe(4, "Exif")}),
                                      fullBox("iref", 0, cdsc(3, {1}))});
    // Item 4 describes nothing in particular, so it stands for the file.
    EXPECT_EQ(image(heifFile(items, 0, {{3, exifItem("other")}, {4, exifItem("file")}}))->tiff,
              std::string("MM\0*", 4) + be(8, 4) + "file");
    EXPECT_EQ(image(heifFile(items, 0, {{3, exifItem("other")}}))->tiff, "");
}

TEST(IsoMediaImage, idatConstructionWithSeveralExtentsAndThirtyTwoBitIds) {
    const std::string exif = exifItem("Canon");
    const std::string idat = "pad" + exif.substr(0, 10) + "--" + exif.substr(10);
    const std::string meta = isoMeta(concat(
        {fullBox("pitm", 1, be(70000, 4)),
         fullBox("iinf", 1, be(2, 4) + fullBox("infe", 3, be(70001, 4) + be(0, 2) + "Exif" + '\0')),
         fullBox("iref", 1, box("cdsc", be(70001, 4) + be(1, 2) + be(70000, 4))),
         iloc(2, {{70001, 1, {{3, 10}, {15, exif.size() - 10}}}}), box("idat", idat)}));
    const auto metadata = image(kHeifType + meta);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->tiff, exif.substr(10));
}

TEST(IsoMediaImage, exifAtTheEndOfTheFileAfterMdat) {
    const std::string exif = exifItem("Apple");
    const std::string items =
        concat({fullBox("pitm", 0, be(1, 2)), iinf({infe(1, "hvc1"), infe(2, "Exif")}),
                fullBox("iref", 0, cdsc(2, {1}))});
    const std::string head = kHeifType;
    const std::size_t metaSize = 12 + items.size() + iloc(0, {{2, 0, {{0, 0}}}}).size();
    const std::size_t exifAt = head.size() + metaSize + 8 + 5000;
    const std::string file = head + isoMeta(items + iloc(0, {{2, 0, {{exifAt, exif.size()}}}})) +
                             box("mdat", std::string(5000, '\0') + exif);
    EXPECT_EQ(image(file)->tiff, exif.substr(10));
    // An extent past the file's end, or a truncated file, gives no block and no failure.
    EXPECT_EQ(image(file.substr(0, file.size() - 3))->tiff, "");
}

TEST(IsoMediaImage, exifItemWithoutItsOffset) {
    // Some writers put "Exif\0\0" where the offset belongs.
    const std::string exif = std::string("Exif\0\0", 6) + "II*" + std::string(1, '\0') + "rest";
    const std::string items =
        concat({fullBox("pitm", 0, be(1, 2)), iinf({infe(1, "av01"), infe(2, "Exif")})});
    EXPECT_EQ(image(heifFile(items, 0, {{2, exif}}))->tiff, tiff("rest"));
}

TEST(IsoMediaImage, canonCr3Blocks) {
    const std::string canonUuid("\x85\xc0\xb6\x87\x82\x0f\x11\xe0\x81\x11\xf4\xce\x46\x2b\x6a\x48",
                                16);
    const std::string xmpUuid("\xbe\x7a\xcf\xcb\x97\xa9\x42\xe8\x9c\x71\x99\x94\x91\xe3\xaf\xac",
                              16);
    const std::string file =
        concat({box("ftyp", "crx " + be(1, 4) + "crx isom"),
                box("moov", box("uuid", canonUuid + box("CNCV", "CanonCR3_001/00.09.00/00.00.00") +
                                            box("CMT1", tiff("ifd0")) + box("CMT2", tiff("exif")) +
                                            box("CMT3", tiff("maker")) + box("CMT4", tiff("gps"))) +
                                track("vide")),
                box("uuid", xmpUuid + "<x:xmpmeta/>"), box("mdat", "")});
    const auto metadata = image(file);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->tiff, tiff("ifd0"));
    EXPECT_EQ(metadata->exifIfdTiff, tiff("exif"));
    EXPECT_EQ(metadata->makerNoteTiff, tiff("maker"));
    EXPECT_EQ(metadata->xmp, "<x:xmpmeta/>");

    const auto type = readFileType(MemoryByteSource(file));
    ASSERT_TRUE(type);
    EXPECT_EQ(type->majorBrand, "crx ");
    EXPECT_EQ(type->compatibleBrands, (std::vector<std::string>{"crx ", "isom"}));
}

TEST(IsoMediaImage, notIsoMediaOrBroken) {
    EXPECT_FALSE(image(""));
    EXPECT_FALSE(image(box("moov", "")));
    EXPECT_FALSE(readFileType(MemoryByteSource(std::string("\xFF\xD8\xFF", 3))));
    // Wrong field sizes, a broken iloc, an infe cut short: the blocks stay empty.
    const std::string items =
        concat({fullBox("pitm", 0, be(1, 2)), iinf({infe(1, "hvc1"), infe(2, "Exif")})});
    const std::string broken[] = {
        kHeifType + isoMeta(items + fullBox("iloc", 0, be(0x33, 1) + be(0, 1) + be(1, 2))),
        kHeifType + isoMeta(items + fullBox("iloc", 3, std::string(20, '\0'))),
        kHeifType + isoMeta(items + iloc(1, {{2, 2, {{0, 4}}}})), // construction method 2
        kHeifType + isoMeta(items + iloc(1, {{2, 1, {{0, 4}}}})), // idat missing
        kHeifType + isoMeta(fullBox("iinf", 0, be(1, 2) + fullBox("infe", 2, be(2, 2)))),
    };
    for (const auto& file : broken) {
        const auto metadata = image(file);
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->tiff, "");
    }
}

// --- Real files ------------------------------------------------------------------------------

// The sample files' media folder, when the collection is here.
std::optional<std::filesystem::path> corpus() {
    const auto dir = corpusDirectory();
    if (!dir || !std::filesystem::is_directory(*dir / "media")) {
        return std::nullopt;
    }
    return *dir / "media";
}

// What exiftool reports for these files; the record-level comparison with the whole catalog
// is the metadata reader's test.
TEST(IsoMediaCorpus, moviesAndImages) {
    const auto dir = corpus();
    if (!dir) {
        GTEST_SKIP() << "real-world fixtures not found (set KESTRANA_CORPUS_DIR)";
    }
    const auto movieOf = [&](const char* path) {
        return readMovieMetadata(FileByteSource((*dir / path).string()));
    };
    // moov after a 3 MB mdat; the lens sits in the video track.
    const auto live = movieOf("osxphotos-test-images/media_types/IMG_4580.mov");
    ASSERT_TRUE(live);
    EXPECT_EQ(textOf(live->assetItems, "com.apple.quicktime.model"), "iPhone 15 Pro");
    EXPECT_EQ(textOf(live->assetItems, "com.apple.quicktime.content.identifier"),
              "4E1A1B89-CE70-4FF8-873B-E4470B839314");
    EXPECT_EQ(textOf(live->assetItems, "com.apple.quicktime.creationdate"),
              "2025-08-17T19:33:48-0400");
    EXPECT_EQ(textOf(live->videoTrackItems, "com.apple.quicktime.camera.lens_model"),
              "iPhone 15 Pro back camera 2.22mm f/2.2");
    EXPECT_EQ(
        live->videoTrackItems.at("com.apple.quicktime.camera.focal_length.35mm_equivalent").integer,
        13);
    // The sound track comes first.
    const auto older = movieOf("metadata-extractor-images/mov/with-gps.mov");
    ASSERT_TRUE(older && older->hasVideoTrack);
    EXPECT_EQ(textOf(older->assetItems, "com.apple.quicktime.model"), "iPhone 6");
    EXPECT_TRUE(older->videoTrackItems.empty());

    // Without a TIFF reader at hand: each block holds the camera's texts, and an iPhone
    // picture's Exif holds the maker note with that picture's content identifier.
    const struct {
        const char* path;
        std::vector<std::string> inTiff;
        std::string inExifIfd;
        bool hasXmp;
    } images[] = {
        {"osxphotos-test-images/media_types/IMG_4580.HEIC",
         {"iPhone 15 Pro", "4E1A1B89-CE70-4FF8-873B-E4470B839314"},
         "",
         false},
        {"osxphotos-test-images/media_types/IMG_0102.HEIC", {"iPhone 8"}, "", false},
        {"metadata-extractor-images/heic/exif-at-eof.heic",
         {"iPhone 11 Pro", "1745E022-9712-43C7-B024-F308EC6413CB"},
         "",
         true},
        {"metadata-extractor-images/avif/Issue 649.avif", {"Canon EOS 70D"}, "", true},
        {"exiftool-t-images/CanonRaw.cr3", {"Canon EOS M50"}, "EF-M15-45mm f/3.5-6.3 IS STM", true},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(image.path);
        const auto blocks = readImageMetadata(FileByteSource((*dir / image.path).string()));
        ASSERT_TRUE(blocks);
        for (const auto& text : image.inTiff) {
            EXPECT_NE(blocks->tiff.find(text), std::string::npos) << text;
        }
        EXPECT_NE(blocks->exifIfdTiff.find(image.inExifIfd), std::string::npos);
        EXPECT_EQ(blocks->xmp.empty(), !image.hasXmp);
    }
}

} // namespace
