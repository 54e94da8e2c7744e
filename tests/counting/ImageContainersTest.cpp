#include "ImageContainers.h"

#include "ImageBytes.h"

#include <gtest/gtest.h>

using namespace tarnvik;
using namespace imagebytes;

namespace {

const std::vector<Entry> kIfd0{ascii(0x010F, "Canon"), ascii(0x0110, "Canon EOS R5")};
const std::string kExif = tiff(kIfd0, {ascii(0xA434, "RF24-70mm F2.8 L IS USM")}, true);
const std::string kXmp = xmpPacket(
    "<rdf:Description xmlns:aux='http://ns.adobe.com/exif/1.0/aux/' aux:Lens='XMP lens'/>");

std::optional<ImageProperties> read(const std::string& bytes) {
    return ImageContainers::read(MemoryByteSource(bytes));
}

std::string pad(std::string bytes, std::size_t size) {
    bytes.resize(size, '\0');
    return bytes;
}

// Fujifilm: a header that points at the JPEG preview.
std::string raf(const std::string& embedded) {
    const std::string header = pad("FUJIFILMCCD-RAW 0201FF383501X-T5", 84);
    return pad(header + be(100, 4) + be(embedded.size(), 4), 100) + embedded;
}

// Minolta: blocks after the header; "\0TTW" holds the TIFF structure.
std::string mrw(const std::string& tiffBytes) {
    const std::string blocks = std::string("\0PRD", 4) + be(8, 4) + std::string(8, 'p') +
                               std::string("\0TTW", 4) + be(tiffBytes.size(), 4) + tiffBytes;
    return std::string("\0MRM", 4) + be(blocks.size(), 4) + blocks;
}

// Sigma: sections listed by a directory that the last four bytes point at.
std::string x3f(const std::string& preview) {
    const std::string head = pad("FOVb", 40);
    const std::string section = "SECi" + le(0, 4) + le(2, 4) + le(18, 4) + std::string(12, '\0');
    const std::string entries = le(8, 4) + le(100, 4) + "PROP" + le(head.size(), 4) +
                                le(section.size() + preview.size(), 4) + "IMA2";
    const std::size_t directoryAt = head.size() + section.size() + preview.size();
    return head + section + preview + "SECd" + le(0, 4) + le(2, 4) + entries + le(directoryAt, 4);
}

std::string jpegXl(std::initializer_list<std::string> boxes) {
    std::string out = std::string("\0\0\0\x0CJXL \r\n\x87\n", 12) + box("ftyp", "jxl " + be(0, 4));
    for (const std::string& b : boxes) {
        out += b;
    }
    return out + box("jxlc", std::string("\xFF\x0A", 2));
}

std::string extendedXmpSegment(std::string_view guid, std::size_t total, std::size_t offset,
                               std::string_view piece) {
    return std::string("http://ns.adobe.com/xmp/extension/\0", 35) + std::string(guid) +
           be(total, 4) + be(offset, 4) + std::string(piece);
}

struct Case {
    const char* name;
    std::string bytes;
    const char* type;
    bool hasExif;
    bool hasXmp;
};

std::vector<Case> containerCases() {
    const std::string guid(32, 'A');
    const std::string extended = kXmp;
    const std::size_t half = extended.size() / 2;
    const std::string hasExtended = xmpPacket("<rdf:Description xmlns:xmpNote="
                                              "'http://ns.adobe.com/xmp/note/' "
                                              "xmpNote:HasExtendedXMP='" +
                                              guid + "'/>");
    return {
        {"JPEG", jpeg({{0xE0, "JFIF"}, exifSegment(kExif), xmpSegment(kXmp)}), "public.jpeg", true,
         true},
        {"JPEG whose second Exif block is ignored",
         jpeg({exifSegment(kExif), exifSegment(tiff({ascii(0x010F, "Other")}))}), "public.jpeg",
         true, false},
        {"JPEG with extended XMP",
         jpeg({xmpSegment(hasExtended),
               {0xE1, extendedXmpSegment(guid, extended.size(), half, extended.substr(half))},
               {0xE1, extendedXmpSegment(guid, extended.size(), 0, extended.substr(0, half))}}),
         "public.jpeg", false, true},
        {"PNG",
         png({pngChunk("eXIf", kExif),
              pngChunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + kXmp)}),
         "public.png", true, true},
        {"WebP", webp({webpChunk("EXIF", kExif), webpChunk("XMP ", kXmp)}), "org.webmproject.webp",
         true, true},
        {"WebP with an Exif header", webp({webpChunk("EXIF", std::string("Exif\0\0", 6) + kExif)}),
         "org.webmproject.webp", true, false},
        {"JPEG XL", jpegXl({box("Exif", be(0, 4) + kExif), box("xml ", kXmp)}), "public.jpeg-xl",
         true, true},
        {"Fujifilm RAF", raf(jpeg({exifSegment(kExif)})), "com.fuji.raw-image", true, false},
        {"Minolta MRW", mrw(kExif), "com.konicaminolta.raw-image", true, false},
        {"Sigma X3F", x3f(jpeg({exifSegment(kExif)})), "com.sigma.raw-image", true, false},
        {"Photoshop", photoshop(1, {{0x0404, "IPTC"}, {0x0422, kExif}, {0x0424, kXmp}}),
         "com.adobe.photoshop-image", true, true},
        {"Photoshop large document with an Exif header",
         photoshop(2, {{0x0424, kXmp}, {0x0422, std::string("Exif\0\0", 6) + kExif}}),
         "com.adobe.photoshop-image", true, true},
        {"Photoshop without resources", photoshop(1, {}), "com.adobe.photoshop-image", false,
         false},
        {"BigTIFF", bigTiff(kIfd0, {ascii(0xA434, "RF24-70mm F2.8 L IS USM")}, false),
         "public.tiff", true, false},
        {"BigTIFF, big-endian", bigTiff(kIfd0, {ascii(0xA434, "RF24-70mm F2.8 L IS USM")}, true),
         "public.tiff", true, false},
        {"TIFF with XMP",
         tiff({ascii(0x010F, "Canon"), ascii(0x0110, "Canon EOS R5"), undefined(0x02BC, kXmp)},
              {ascii(0xA434, "RF24-70mm F2.8 L IS USM")}),
         "public.tiff", true, true},
    };
}

} // namespace

TEST(ImageContainers, findsExifAndXmpInEveryContainer) {
    for (const Case& c : containerCases()) {
        SCOPED_TRACE(c.name);
        const auto properties = read(c.bytes);
        ASSERT_TRUE(properties.has_value());
        EXPECT_EQ(properties->typeIdentifier, c.type);
        EXPECT_EQ(properties->tiff.make.text, c.hasExif ? "Canon" : "");
        EXPECT_EQ(properties->exif.lensModel.text, c.hasExif ? "RF24-70mm F2.8 L IS USM" : "");
        EXPECT_EQ(properties->exifAux.lensModel.text, c.hasXmp ? "XMP lens" : "");
    }
}

TEST(ImageContainers, everyTruncationReadsSafely) {
    for (const Case& c : containerCases()) {
        for (std::size_t length = 0; length < c.bytes.size(); ++length) {
            read(c.bytes.substr(0, length));
        }
    }
}

TEST(ImageContainers, tellsTheRawsBuiltOnTiffApart) {
    const std::vector<Entry> exif{ascii(0xA434, "lens")};
    const auto withMake = [](const char* make, std::vector<Entry> more = {}) {
        more.push_back(ascii(0x010F, make));
        return more;
    };
    const std::string cr2Directory = directory({ascii(0x010F, "Canon")}, 16, false);
    const std::string iiqDirectory = directory({ascii(0x010F, "Leaf")}, 16, false);
    const struct {
        std::string bytes;
        const char* type;
    } cases[] = {
        {tiff(withMake("Canon"), exif), "public.tiff"},
        {tiff(withMake("NIKON"), exif), "public.tiff"},
        {tiff(withMake("NIKON CORPORATION", {shorts(0x0103, {34713})})), "com.nikon.raw-image"},
        {tiff(withMake("SONY", {shorts(0x0103, {32767})})), "com.sony.arw-raw-image"},
        {tiff(withMake("PENTAX", {shorts(0x0106, {32803})})), "com.pentax.raw-image"},
        {tiff(withMake("Apple", {shorts(0xC612, {1})})), "com.adobe.raw-image"},
        {tiff(withMake("OLYMPUS"), {}, false, "IIRO"), "com.olympus.raw-image"},
        {tiff(withMake("OLYMPUS"), {}, true, "MMOR"), "com.olympus.raw-image"},
        {tiff(withMake("Panasonic"), {}, false, std::string("IIU\0", 4)),
         "com.panasonic.rw2-raw-image"},
        {tiff(withMake("LEICA"), {}, false, std::string("IIU\0", 4)), "com.leica.rwl-raw-image"},
        {std::string("II*\0\x10\0\0\0CR\x02\0\0\0\0\0", 16) + cr2Directory,
         "com.canon.cr2-raw-image"},
        {std::string("II*\0\x10\0\0\0IIII\0\0\0\0", 16) + iiqDirectory, "com.phaseone.raw-image"},
    };
    for (const auto& c : cases) {
        const auto properties = read(c.bytes);
        ASSERT_TRUE(properties.has_value()) << c.type;
        EXPECT_EQ(properties->typeIdentifier, c.type);
        EXPECT_FALSE(properties->tiff.make.text.empty()) << c.type;
    }
}

TEST(ImageContainers, panasonicRawsTakeMissingExifFromTheirPreview) {
    const std::string preview =
        jpeg({exifSegment(tiff({}, {shorts(0xA405, {24}), rationals(0x920A, {{99, 10}})}))});
    const auto properties =
        read(tiff({ascii(0x010F, "Panasonic"), undefined(0x002E, preview)},
                  {rationals(0x920A, {{51, 10}})}, false, std::string("IIU\0", 4)));
    ASSERT_TRUE(properties.has_value());
    EXPECT_EQ(properties->exif.focalLenIn35mmFilm.number, 24);
    EXPECT_DOUBLE_EQ(properties->exif.focalLength.number, 5.1) << "the raw's own value stays";
}

TEST(ImageContainers, typesByContentAlone) {
    const struct {
        std::string bytes;
        const char* type; // empty: not a picture we know
    } cases[] = {
        {"GIF89a\x01\0\x01\0", "com.compuserve.gif"},
        {"BM" + le(70, 4) + le(0, 4) + le(54, 4) + le(40, 4), "com.microsoft.bmp"},
        {"BM, said the text file, and ended", ""},
        {"8BPS\0\x01", "com.adobe.photoshop-image"},
        {std::string("\0\0\0\x0CjP  \r\n\x87\n", 12), "public.jpeg-2000"},
        {"\xFF\x0A\xFA", "public.jpeg-xl"},
        {std::string("II\x1A\0\0\0HEAPCCDR", 14), "com.canon.crw-raw-image"},
        {box("ftyp", "heic" + be(0, 4) + "mif1heic"), "public.heic"},
        {box("ftyp", "mif1" + be(0, 4) + "mif1heic"), "public.heif"},
        {box("ftyp", "avif" + be(0, 4)), "public.avif"},
        {box("ftyp", "qt  " + be(0, 4)) + box("moov", ""), ""},
        {"", ""},
        {"plain text", ""},
    };
    for (const auto& c : cases) {
        const auto properties = read(c.bytes);
        EXPECT_EQ(properties ? properties->typeIdentifier : "", c.type) << c.bytes;
    }
}
