#include "ImageContainers.h"

#include "ContentType.h"
#include "IsoMedia.h"
#include "TiffReader.h"
#include "WeakSignatures.h"
#include "XmpReader.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace tarnvik::ImageContainers {
namespace {

using namespace std::string_view_literals;
using ContentType::Format;

// Limits that keep the work and memory small for any input.
constexpr int kMaxSegments = 4096;               // JPEG marker segments before the scan
constexpr int kMaxChunks = 10000;                // PNG chunks, WebP chunks, JPEG XL boxes
constexpr int kMaxBlocks = 64;                   // MRW blocks, X3F directory entries
constexpr std::uint64_t kBlockLimit = 16u << 20; // one Exif or XMP block
constexpr std::uint64_t kExtendedXmpLimit = 4u << 20;

constexpr std::string_view kExifPrefix("Exif\0\0", 6);
constexpr std::string_view kXmpPrefix("http://ns.adobe.com/xap/1.0/\0", 29);
constexpr std::string_view kExtendedXmpPrefix("http://ns.adobe.com/xmp/extension/\0", 35);

std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size && at + i < bytes.size(); ++i) {
        value = (value << 8) | std::uint8_t(bytes[at + i]);
    }
    return value;
}

std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = (value << 8) | (at + i < bytes.size() ? std::uint8_t(bytes[at + i]) : 0);
    }
    return value;
}

// An Exif block: a TIFF structure, sometimes behind the "Exif\0\0" that JPEG puts first.
void readExifBlock(std::string_view block, ImageProperties& properties) {
    if (block.starts_with(kExifPrefix)) {
        block.remove_prefix(kExifPrefix.size());
    }
    const MemoryByteSource source(block);
    if (const auto tiff = TiffReader::open(source)) {
        XmpReader::read(tiff->readPrimary(properties, false).xmp.bytes(), properties.exifAux);
    }
}

// The pieces of an extended XMP packet (JPEG keeps packets over 64 KB in several segments).
class ExtendedXmp {
public:
    // The pieces cannot hold more than the file does.
    explicit ExtendedXmp(std::uint64_t fileSize) : limit_(std::min(fileSize, kExtendedXmpLimit)) {}

    void add(std::string_view segment) {
        if (segment.size() < 40 || (!guid_.empty() && segment.substr(0, 32) != guid_)) {
            return;
        }
        const std::uint64_t total = bigEndian(segment, 32, 4);
        const std::uint64_t offset = bigEndian(segment, 36, 4);
        const std::string_view piece = segment.substr(40);
        if (guid_.empty()) {
            if (total > limit_) {
                return;
            }
            guid_ = segment.substr(0, 32);
            packet_.assign(total, ' ');
        }
        if (offset <= packet_.size() && piece.size() <= packet_.size() - offset) {
            packet_.replace(offset, piece.size(), piece);
        }
    }
    const std::string& packet() const { return packet_; }

private:
    std::uint64_t limit_;
    std::string guid_;
    std::string packet_;
};

void readJpeg(const ByteSource& source, std::uint64_t start, ImageProperties& properties) {
    std::uint64_t position = start + 2;
    bool exifFound = false;
    ByteView xmpSegment; // holds the bytes of xmp
    std::string_view xmp;
    ExtendedXmp extended(source.size());
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        char bytes[4];
        if (source.read(position, bytes, 4) < 4 || bytes[0] != '\xFF') {
            break;
        }
        const std::string_view header(bytes, 4);
        const auto marker = std::uint8_t(header[1]);
        if (marker == 0xFF) { // fill byte
            ++position;
            continue;
        }
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            position += 2; // markers without a length
            continue;
        }
        const std::uint64_t length = bigEndian(header, 2, 2);
        if (marker == 0xDA || marker == 0xD9 || length < 2) {
            break; // the picture data starts, or the file ends
        }
        if (marker == 0xE1) {
            ByteView segment = source.view(position + 4, length - 2);
            const std::string_view payload = segment.bytes();
            if (!exifFound && payload.starts_with("Exif\0"sv) && payload.size() > 6) {
                exifFound = true;
                readExifBlock(payload.substr(6), properties);
            } else if (xmp.empty() && payload.starts_with(kXmpPrefix)) {
                xmpSegment = std::move(segment);
                xmp = xmpSegment.bytes().substr(kXmpPrefix.size());
            } else if (payload.starts_with(kExtendedXmpPrefix)) {
                extended.add(payload.substr(kExtendedXmpPrefix.size()));
            }
        }
        position += 2 + length;
    }
    XmpReader::read(xmp, properties.exifAux);
    XmpReader::read(extended.packet(), properties.exifAux);
}

// Panasonic's raws lack some Exif entries (the 35 mm equivalent focal length among them) that
// their JPEG preview has.
void readPanasonicPreview(const ByteSource& source, const TiffReader::Findings& findings,
                          ImageProperties& properties) {
    if (findings.previewLength < 4 || source.bytes(findings.previewAt, 2) != "\xFF\xD8"sv) {
        return;
    }
    ImageProperties preview;
    readJpeg(source, findings.previewAt, preview);
    const auto fill = [](PropertyValue& value, const PropertyValue& fallback) {
        if (value.isMissing()) {
            value = fallback;
        }
    };
    ImageProperties::Exif& exif = properties.exif;
    fill(exif.lensMake, preview.exif.lensMake);
    fill(exif.lensModel, preview.exif.lensModel);
    fill(exif.lensSpecification, preview.exif.lensSpecification);
    fill(exif.focalLength, preview.exif.focalLength);
    fill(exif.focalLenIn35mmFilm, preview.exif.focalLenIn35mmFilm);
    fill(exif.fNumber, preview.exif.fNumber);
    fill(exif.dateTimeOriginal, preview.exif.dateTimeOriginal);
}

void readTiffFile(const ByteSource& source, Format format, ImageProperties& properties) {
    ContentType::TiffTraits traits;
    traits.format = format;
    if (const auto tiff = TiffReader::open(source)) {
        const TiffReader::Findings findings = tiff->readPrimary(properties, true);
        XmpReader::read(findings.xmp.bytes(), properties.exifAux);
        if (format == Format::rw2) {
            readPanasonicPreview(source, findings, properties);
        }
        traits.dngVersion = findings.dngVersion;
        traits.sensorData = findings.sensorData;
        traits.make = properties.tiff.make.text;
    }
    properties.typeIdentifier = ContentType::tiffType(traits);
}

// A PNG text chunk: keyword, compression flag and method, language, translated keyword, text.
// XMP is the uncompressed text under its own keyword.
std::string_view xmpOfInternationalText(std::string_view data) {
    constexpr std::string_view kKeyword("XML:com.adobe.xmp\0", 18);
    if (!data.starts_with(kKeyword) || data.size() < kKeyword.size() + 2 ||
        data[kKeyword.size()] != 0) {
        return {};
    }
    data.remove_prefix(kKeyword.size() + 2);
    for (int field = 0; field < 2; ++field) {
        const std::size_t end = data.find('\0');
        if (end == std::string_view::npos) {
            return {};
        }
        data.remove_prefix(end + 1);
    }
    return data;
}

void readPng(const ByteSource& source, ImageProperties& properties) {
    std::uint64_t position = 8;
    for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
        const std::string header = source.bytes(position, 8);
        const std::string_view type =
            std::string_view(header).substr(std::min<std::size_t>(4, header.size()));
        // Metadata after the picture data would cost a walk over all of it; we stop there.
        if (header.size() < 8 || type == "IDAT" || type == "IEND") {
            break;
        }
        const std::uint64_t length = bigEndian(header, 0, 4);
        if (type == "eXIf") {
            readExifBlock(source.view(position + 8, length, kBlockLimit).bytes(), properties);
        } else if (type == "iTXt") {
            const ByteView data = source.view(position + 8, length, kBlockLimit);
            XmpReader::read(xmpOfInternationalText(data.bytes()), properties.exifAux);
        }
        position += 12 + length;
    }
}

void readWebp(const ByteSource& source, ImageProperties& properties) {
    const std::uint64_t end = std::min(source.size(), 8 + littleEndian(source.bytes(4, 4), 0, 4));
    std::uint64_t position = 12;
    for (int chunk = 0; chunk < kMaxChunks && position + 8 <= end; ++chunk) {
        const std::string header = source.bytes(position, 8);
        const std::uint64_t length = littleEndian(header, 4, 4);
        const std::string_view type = std::string_view(header).substr(0, 4);
        if (type == "EXIF") {
            readExifBlock(source.view(position + 8, length, kBlockLimit).bytes(), properties);
        } else if (type == "XMP ") {
            XmpReader::read(source.view(position + 8, length, kBlockLimit).bytes(),
                            properties.exifAux);
        }
        position += 8 + length + (length & 1);
    }
}

bool readIsoImage(const ByteSource& source, ImageProperties& properties) {
    const auto fileType = iso::readFileType(source);
    properties.typeIdentifier = fileType ? ContentType::isoImageType(fileType->majorBrand) : "";
    if (properties.typeIdentifier.empty()) {
        return false;
    }
    const auto blocks = iso::readImageMetadata(source);
    if (!blocks) {
        return true;
    }
    readExifBlock(blocks->tiff, properties);
    const MemoryByteSource exifIfd(blocks->exifIfdTiff);
    if (const auto tiff = TiffReader::open(exifIfd)) {
        tiff->readFirstAsExif(properties);
    }
    XmpReader::read(blocks->xmp, properties.exifAux);
    return true;
}

void readJpegXl(const ByteSource& source, ImageProperties& properties) {
    std::uint64_t position = 0;
    for (int box = 0; box < kMaxChunks && position + 8 <= source.size(); ++box) {
        const std::string header =
            source.bytes(position, std::min<std::uint64_t>(16, source.size() - position));
        std::uint64_t size = bigEndian(header, 0, 4);
        std::uint64_t headerSize = 8;
        if (size == 1) {
            size = bigEndian(header, 8, 8);
            headerSize = 16;
        } else if (size == 0) {
            size = source.size() - position;
        }
        if (size < headerSize || size > source.size() - position || header.size() < headerSize) {
            break;
        }
        const std::string_view type = std::string_view(header).substr(4, 4);
        if (type == "Exif") {
            // A four-byte offset to the TIFF header comes first.
            const ByteView block =
                source.view(position + headerSize, size - headerSize, kBlockLimit);
            const std::string_view data = block.bytes();
            const std::uint64_t offset = bigEndian(data, 0, 4);
            if (data.size() >= 4 && offset <= data.size() - 4) {
                readExifBlock(data.substr(4 + offset), properties);
            }
        } else if (type == "xml ") {
            XmpReader::read(
                source.view(position + headerSize, size - headerSize, kBlockLimit).bytes(),
                properties.exifAux);
        }
        position += size;
    }
}

// Fujifilm's header points at the JPEG preview that carries the Exif data.
void readRaf(const ByteSource& source, ImageProperties& properties) {
    const std::string pointer = source.bytes(84, 4);
    const std::uint64_t jpegAt = bigEndian(pointer, 0, 4);
    if (pointer.size() == 4 && source.bytes(jpegAt, 2) == "\xFF\xD8"sv) {
        readJpeg(source, jpegAt, properties);
    }
}

// Minolta's blocks; "\0TTW" holds a TIFF structure.
void readMrw(const ByteSource& source, ImageProperties& properties) {
    const std::uint64_t end = std::min(source.size(), 8 + bigEndian(source.bytes(4, 4), 0, 4));
    std::uint64_t position = 8;
    for (int block = 0; block < kMaxBlocks && position + 8 <= end; ++block) {
        const std::string header = source.bytes(position, 8);
        if (header.starts_with("\0TTW"sv)) {
            if (const auto tiff = TiffReader::open(source, position + 8)) {
                XmpReader::read(tiff->readPrimary(properties, false).xmp.bytes(),
                                properties.exifAux);
            }
            return;
        }
        position += 8 + bigEndian(header, 4, 4);
    }
}

// Sigma's directory at the end of the file lists its sections; an image section in JPEG
// format is a preview with Exif data.
void readX3f(const ByteSource& source, ImageProperties& properties) {
    constexpr std::uint64_t kJpegFormat = 18;
    if (source.size() < 8) {
        return;
    }
    const std::uint64_t directoryAt = littleEndian(source.bytes(source.size() - 4, 4), 0, 4);
    const std::string directory = source.bytes(directoryAt, 12);
    if (!directory.starts_with("SECd")) {
        return;
    }
    const std::uint64_t count = std::min<std::uint64_t>(littleEndian(directory, 8, 4), kMaxBlocks);
    const std::string entries = source.bytes(directoryAt + 12, count * 12);
    for (std::uint64_t i = 0; i < count && entries.size() == count * 12; ++i) {
        const std::string_view type = std::string_view(entries).substr(i * 12 + 8, 4);
        const std::uint64_t sectionAt = littleEndian(entries, i * 12, 4);
        const std::string section = source.bytes(sectionAt, 16);
        if ((type == "IMAG" || type == "IMA2") && section.starts_with("SECi") &&
            littleEndian(section, 12, 4) == kJpegFormat) {
            readJpeg(source, sectionAt + 28, properties);
            return;
        }
    }
}

// Photoshop (PSD, and PSB with the same layout up to here): a header, the colour mode data,
// then the image resources, each "8BIM" (or an older signature), an identifier, a padded
// Pascal name and its padded data. Resource 0x0422 holds the Exif block, 0x0424 the XMP.
void readPhotoshop(const ByteSource& source, ImageProperties& properties) {
    constexpr std::uint64_t kHeaderSize = 26;
    constexpr std::uint64_t kExifResource = 0x0422;
    constexpr std::uint64_t kXmpResource = 0x0424;
    constexpr std::array<std::string_view, 5> kSignatures{"8BIM", "MeSa", "PHUT", "AgHg", "DCSR"};
    const std::string colourModeLength = source.bytes(kHeaderSize, 4);
    std::uint64_t position = kHeaderSize + 4 + bigEndian(colourModeLength, 0, 4);
    const std::string resourcesLength = source.bytes(position, 4);
    if (colourModeLength.size() != 4 || resourcesLength.size() != 4) {
        return;
    }
    position += 4;
    const std::uint64_t end = std::min(source.size(), position + bigEndian(resourcesLength, 0, 4));
    for (int resource = 0; resource < kMaxChunks && position + 12 <= end; ++resource) {
        const std::string header = source.bytes(position, 7);
        if (header.size() != 7 ||
            std::ranges::find(kSignatures, header.substr(0, 4)) == kSignatures.end()) {
            return;
        }
        const std::uint64_t nameSize = (std::uint64_t(std::uint8_t(header[6])) + 2) & ~1ull;
        const std::uint64_t dataAt = position + 6 + nameSize + 4;
        const std::string dataLength = source.bytes(dataAt - 4, 4);
        const std::uint64_t length = bigEndian(dataLength, 0, 4);
        if (dataLength.size() != 4 || dataAt > end || length > end - dataAt) {
            return;
        }
        const std::uint64_t id = bigEndian(header, 4, 2);
        if (id == kExifResource) {
            readExifBlock(source.view(dataAt, length, kBlockLimit).bytes(), properties);
        } else if (id == kXmpResource) {
            XmpReader::read(source.view(dataAt, length, kBlockLimit).bytes(), properties.exifAux);
        }
        position = dataAt + length + (length & 1);
    }
}

} // namespace

std::optional<ImageProperties> read(const ByteSource& source, std::string_view nameType) {
    const ByteView head =
        source.view(0, std::min<std::uint64_t>(ContentType::kSignatureLength, source.size()));
    Format format = ContentType::formatOf(head.bytes());
    if (format == Format::unknown) {
        format = WeakSignatures::formatOf(source, nameType);
    }
    ImageProperties properties;
    properties.typeIdentifier = ContentType::identifierOf(format);
    switch (format) {
    case Format::unknown:
        return std::nullopt;
    case Format::jpeg:
        readJpeg(source, 0, properties);
        break;
    case Format::tiff:
    case Format::cr2:
    case Format::orf:
    case Format::rw2:
    case Format::iiq:
        readTiffFile(source, format, properties);
        break;
    case Format::png:
        readPng(source, properties);
        break;
    case Format::webp:
        readWebp(source, properties);
        break;
    case Format::isoBmff:
        if (!readIsoImage(source, properties)) {
            return std::nullopt;
        }
        break;
    case Format::jpegXlContainer:
        readJpegXl(source, properties);
        break;
    case Format::raf:
        readRaf(source, properties);
        break;
    case Format::mrw:
        readMrw(source, properties);
        break;
    case Format::x3f:
        readX3f(source, properties);
        break;
    case Format::psd:
        readPhotoshop(source, properties);
        break;
    default:
        break; // formats whose metadata we do not read
    }
    return properties;
}

} // namespace tarnvik::ImageContainers
