#include "TiffReader.h"

#include "ImageBytes.h"

#include <gtest/gtest.h>

using namespace tarnvik;
using namespace imagebytes;

namespace {

std::vector<Entry> cameraEntries() {
    return {ascii(0x010F, "Apple"), ascii(0x0110, "iPhone 15 Pro")};
}

std::vector<Entry> exifEntries() {
    return {
        ascii(0xA433, "Apple"),
        ascii(0xA434, "iPhone 15 Pro back camera 6.86mm f/1.78"),
        rationals(0xA432, {{222, 100}, {9, 1}, {178, 100}, {28, 10}}),
        rationals(0x920A, {{686, 100}}),
        shorts(0xA405, {24}),
        rationals(0x829D, {{178, 100}}),
        ascii(0x9003, "2025:08:17 19:33:48"),
        undefined(0x927C, appleMakerNote({ascii(0x0011, "4E1A1B89-CE70"), shorts(0x0008, {1})})),
    };
}

ImageProperties readAll(const std::string& bytes, TiffReader::Findings* findings = nullptr) {
    ImageProperties properties;
    const MemoryByteSource source(bytes);
    if (const auto reader = TiffReader::open(source)) {
        const auto found = reader->readPrimary(properties, true);
        if (findings) {
            *findings = found;
        }
    }
    return properties;
}

std::vector<double> numbers(const PropertyValue& value) {
    std::vector<double> out;
    for (const PropertyValue& element : value.list) {
        out.push_back(element.type == PropertyValue::Type::number ? element.number : -1);
    }
    return out;
}

void expectIphoneProperties(const ImageProperties& p) {
    EXPECT_EQ(p.tiff.make.text, "Apple");
    EXPECT_EQ(p.tiff.model.text, "iPhone 15 Pro");
    EXPECT_EQ(p.exif.lensMake.text, "Apple");
    EXPECT_EQ(p.exif.lensModel.text, "iPhone 15 Pro back camera 6.86mm f/1.78");
    EXPECT_EQ(numbers(p.exif.lensSpecification), (std::vector<double>{2.22, 9, 1.78, 2.8}));
    EXPECT_DOUBLE_EQ(p.exif.focalLength.number, 6.86);
    EXPECT_EQ(p.exif.focalLenIn35mmFilm.type, PropertyValue::Type::number);
    EXPECT_EQ(p.exif.focalLenIn35mmFilm.number, 24);
    EXPECT_DOUBLE_EQ(p.exif.fNumber.number, 1.78);
    EXPECT_EQ(p.exif.dateTimeOriginal.text, "2025:08:17 19:33:48");
    EXPECT_EQ(p.makerApple.contentIdentifier.text, "4E1A1B89-CE70");
}

} // namespace

TEST(TiffReader, readsCameraExifAndAppleMakerNoteInBothByteOrdersAndLayouts) {
    for (const bool big : {false, true}) {
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(std::string(big ? "BigTIFF " : "TIFF ") + (bigEndian ? "MM" : "II"));
            const ImageProperties p =
                readAll(big ? bigTiff(cameraEntries(), exifEntries(), bigEndian)
                            : tiff(cameraEntries(), exifEntries(), bigEndian));
            expectIphoneProperties(p);
        }
    }
}

TEST(TiffReader, bigTiffValuesOfEightBytes) {
    const Entry unsigned64{0xA405, 16, {}, le(35, 8), 1};
    const Entry signed64{0x920A, 17, {}, le(std::uint64_t(-24), 8), 1};
    const ImageProperties p =
        readAll(bigTiff({ascii(0x010F, "Canon")}, {unsigned64, signed64}, false));
    EXPECT_EQ(p.exif.focalLenIn35mmFilm.number, 35);
    EXPECT_EQ(p.exif.focalLength.number, -24);
}

TEST(TiffReader, valuesKeepTheirTypes) {
    const ImageProperties p =
        readAll(tiff({undefined(0x010F, "Canon"), shorts(0x0110, {1, 2})},
                     {rationals(0x920A, {{50, 0}}), ascii(0xA405, "35"),
                      undefined(0x927C, appleMakerNote({shorts(0x11, {7})}))}));
    EXPECT_EQ(p.tiff.make.type, PropertyValue::Type::other);
    EXPECT_EQ(p.tiff.model.type, PropertyValue::Type::list);
    EXPECT_EQ(p.exif.focalLength.type, PropertyValue::Type::other) << "a zero denominator";
    EXPECT_EQ(p.exif.focalLenIn35mmFilm.text, "35");
    EXPECT_EQ(p.makerApple.contentIdentifier.type, PropertyValue::Type::number);
    EXPECT_TRUE(p.exif.fNumber.isMissing());
}

TEST(TiffReader, textsEndAtTheirFirstNulAndBecomeUtf8) {
    const ImageProperties p = readAll(
        tiff({ascii(0x010F, std::string("Leica\0junk", 10)), ascii(0x0110, "Caf\xE9 \xC3\xA9")}));
    EXPECT_EQ(p.tiff.make.text, "Leica");
    // Not UTF-8 as a whole, so every byte is taken as Latin-1.
    EXPECT_EQ(p.tiff.model.text, "Caf\xC3\xA9 \xC3\x83\xC2\xA9");
    EXPECT_EQ(readAll(tiff({ascii(0x010F, "Caf\xC3\xA9")})).tiff.make.text, "Caf\xC3\xA9");
}

TEST(TiffReader, findingsOfIfd0) {
    TiffReader::Findings findings;
    // The packet is a view of the file's bytes.
    const std::string file =
        tiff({ascii(0x010F, "NIKON"), undefined(0x02BC, "<x:xmpmeta/>"), shorts(0xC612, {1})});
    readAll(file, &findings);
    EXPECT_EQ(findings.xmp.bytes(), "<x:xmpmeta/>");
    EXPECT_TRUE(findings.dngVersion);
    EXPECT_FALSE(findings.sensorData);

    // Raw sensor data in a SubIFD: a colour filter array.
    std::vector<Entry> ifd0{ascii(0x010F, "NIKON"), longs(0x014A, {0})};
    const std::string head = tiff(ifd0);
    ifd0[1].numbers = {head.size()};
    const std::string withSubIfd =
        tiff(ifd0) + directory({shorts(0x0106, {32803})}, std::uint32_t(head.size()), false);
    readAll(withSubIfd, &findings);
    EXPECT_TRUE(findings.sensorData);
}

TEST(TiffReader, malformedStructuresEndQuietly) {
    // A directory chain and SubIFDs that point back at themselves.
    const std::string looping =
        std::string("II*\0\x08\0\0\0", 8) + directory({longs(0x014A, {8, 8, 8})}, 8, false, 8);
    TiffReader::Findings findings;
    readAll(looping, &findings);
    EXPECT_FALSE(findings.sensorData);

    // A directory offset given as the largest double.
    const Entry doubleOffset{0x014A, 12, {}, std::string("\x7F\xEF\xFF\xFF\xFF\xFF\xFF\xFF", 8), 1};
    readAll(tiff({ascii(0x010F, "NIKON"), doubleOffset}, {}, true), &findings);
    EXPECT_FALSE(findings.sensorData);

    // An entry count far above what the file holds, and values past its end.
    const std::string huge = std::string("II*\0\x08\0\0\0\xFF\xFF", 10) +
                             std::string("\x0F\x01\x02\0\xFF\xFF\0\0\xF0\xFF\0\0", 12);
    EXPECT_TRUE(readAll(huge).tiff.make.text.empty());
    const std::string bigTiffHeaderCut("II+\0\x08\0\0\0", 8);
    EXPECT_FALSE(TiffReader::open(MemoryByteSource(bigTiffHeaderCut)).has_value());
    const std::string bigTiffOddOffsets = std::string("II+\0\x04\0\0\0", 8) + le(16, 8);
    EXPECT_FALSE(TiffReader::open(MemoryByteSource(bigTiffOddOffsets)).has_value());

    // BigTIFF counts and offsets near the top of their 64 bits.
    const std::string farOff = std::string("II+\0\x08\0\0\0", 8) + le(16, 8) + le(2, 8) +
                               le(0x010F, 2) + le(2, 2) + le(~0ull, 8) + le(~0ull - 8, 8) +
                               le(0x8769, 2) + le(16, 2) + le(1, 8) + le(~0ull, 8) + le(~0ull, 8);
    EXPECT_TRUE(readAll(farOff).tiff.make.text.empty());

    // Every truncation of a valid structure.
    const std::string full = tiff(cameraEntries(), exifEntries(), true);
    for (const std::string& whole : {full, bigTiff(cameraEntries(), exifEntries(), true)}) {
        for (std::size_t length = 0; length < whole.size(); ++length) {
            readAll(whole.substr(0, length));
        }
    }
    EXPECT_EQ(readAll(full.substr(0, 60)).tiff.make.text, "Apple") << "IFD0 is complete";
}
