#include "TiffReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tarnvik {
namespace {

// Limits that keep the work and memory small for any input.
constexpr std::uint32_t kMaxEntries = 1000;       // entries read from one directory
constexpr std::uint32_t kMaxListCount = 1024;     // numbers in one value
constexpr std::uint64_t kTextLimit = 64u << 10;   // bytes of one text value
constexpr std::uint64_t kXmpLimit = 16u << 20;    // bytes of the XMP tag
constexpr std::size_t kMaxSensorDirectories = 16; // directories looked at for raw data
constexpr std::size_t kMaxSubDirectories = 16;    // SubIFD offsets taken from one entry

enum Tag : std::uint16_t {
    compression = 0x0103,
    photometric = 0x0106,
    make = 0x010F,
    model = 0x0110,
    xmpPacket = 0x02BC,
    subDirectories = 0x014A,
    exifDirectory = 0x8769,
    fNumber = 0x829D,
    dateTimeOriginal = 0x9003,
    focalLength = 0x920A,
    makerNote = 0x927C,
    focalLenIn35mmFilm = 0xA405,
    lensSpecification = 0xA432,
    lensMake = 0xA433,
    lensModel = 0xA434,
    dngVersion = 0xC612,
    appleContentIdentifier = 0x0011,
    panasonicPreview = 0x002E,
};

enum Type : std::uint16_t {
    byte = 1,
    ascii = 2,
    shortType = 3,
    longType = 4,
    rational = 5,
    signedByte = 6,
    undefined = 7,
    signedShort = 8,
    signedLong = 9,
    signedRational = 10,
    floatType = 11,
    doubleType = 12,
    ifd = 13,
    long8 = 16, // BigTIFF's 64-bit integers and directory offsets
    signedLong8 = 17,
    ifd8 = 18,
    utf8 = 129,
};

std::uint64_t typeSize(std::uint16_t type) {
    switch (type) {
    case byte:
    case ascii:
    case signedByte:
    case undefined:
    case utf8:
        return 1;
    case shortType:
    case signedShort:
        return 2;
    case longType:
    case signedLong:
    case floatType:
    case ifd:
        return 4;
    case rational:
    case signedRational:
    case doubleType:
    case long8:
    case signedLong8:
    case ifd8:
        return 8;
    default:
        return 0;
    }
}

bool isText(std::uint16_t type) {
    return type == ascii || type == utf8;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = std::uint8_t(text[i]);
        const std::size_t length = lead < 0x80   ? 1
                                   : lead < 0xC2 ? 0
                                   : lead < 0xE0 ? 2
                                   : lead < 0xF0 ? 3
                                   : lead < 0xF5 ? 4
                                                 : 0;
        if (length == 0 || length > text.size() - i) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((std::uint8_t(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        const auto second = length > 1 ? std::uint8_t(text[i + 1]) : 0x80;
        // Overlong forms, surrogates and values above U+10FFFF.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
            return false;
        }
        i += length;
    }
    return true;
}

// Exif texts are meant to be ASCII; cameras write UTF-8 or Latin-1 beyond it.
std::string exifText(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    if (isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto code = std::uint8_t(c);
        if (code < 0x80) {
            text.push_back(c);
        } else {
            text.push_back(char(0xC0 | (code >> 6)));
            text.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return text;
}

// The photometric interpretations and compressions that only raw sensor data uses.
constexpr std::array<double, 2> kSensorPhotometrics{32803, 34892};
constexpr std::array<double, 9> kSensorCompressions{34713, 32767, 65535, 32769, 32770,
                                                    32772, 32773, 34316, 65000};

template <std::size_t N>
bool isOneOf(const PropertyValue& value, const std::array<double, N>& set) {
    return value.type == PropertyValue::Type::number &&
           std::ranges::find(set, value.number) != set.end();
}

std::uint16_t byteSwapped(std::uint16_t value) {
    return __builtin_bswap16(value);
}
std::uint32_t byteSwapped(std::uint32_t value) {
    return __builtin_bswap32(value);
}
std::uint64_t byteSwapped(std::uint64_t value) {
    return __builtin_bswap64(value);
}

// Every entry of every directory goes through here: one load, not a loop over its bytes.
template <typename Integer> std::uint64_t loadInteger(const char* bytes, bool swap) {
    Integer value;
    std::memcpy(&value, bytes, sizeof value);
    return swap ? byteSwapped(value) : value;
}

} // namespace

std::optional<TiffReader> TiffReader::open(const ByteSource& source, std::uint64_t base) {
    const ByteView held = source.view(base, 8);
    const std::string_view header = held.bytes();
    if (header.size() != 8 || (header.substr(0, 2) != "II" && header.substr(0, 2) != "MM")) {
        return std::nullopt;
    }
    const TiffReader probe(source, base, header[0] == 'M', 0);
    const auto magic = probe.number(header.data() + 2, 2);
    // BigTIFF: 43, the size of its offsets (always 8) and a zero, then an 8-byte offset.
    if (magic == 43) {
        const std::string first = source.bytes(base + 8, 8);
        if (first.size() != 8 || probe.number(header.data() + 4, 2) != 8 ||
            probe.number(header.data() + 6, 2) != 0) {
            return std::nullopt;
        }
        return TiffReader(source, base, probe.bigEndian_, probe.number(first.data(), 8), 8);
    }
    // 42 for TIFF; Olympus and Panasonic raws put their own marks there.
    if (magic != 42 && magic != 0x4F52 && magic != 0x5352 && magic != 0x55) {
        return std::nullopt;
    }
    return TiffReader(source, base, probe.bigEndian_, probe.number(header.data() + 4, 4));
}

std::uint64_t TiffReader::number(const char* bytes, std::size_t size) const {
    const bool swap = bigEndian_ != (std::endian::native == std::endian::big);
    switch (size) {
    case 2:
        return loadInteger<std::uint16_t>(bytes, swap);
    case 4:
        return loadInteger<std::uint32_t>(bytes, swap);
    case 8:
        return loadInteger<std::uint64_t>(bytes, swap);
    default:
        break;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t at = bigEndian_ ? i : size - 1 - i;
        value = (value << 8) | std::uint8_t(bytes[at]);
    }
    return value;
}

std::optional<TiffReader::Directory> TiffReader::directory(std::uint64_t offset) const {
    const std::uint64_t at = base_ + offset;
    const std::uint64_t countSize = this->countSize();
    const std::uint64_t entrySize = this->entrySize();
    const ByteView countBytes =
        offset == 0 || offset > source_.size() ? ByteView() : source_.view(at, countSize);
    if (countBytes.size() != countSize) {
        return std::nullopt;
    }
    const std::uint64_t declared = number(countBytes.bytes().data(), countSize);
    const std::uint64_t room = source_.size() - at - countSize;
    const std::uint64_t count = std::min({declared, room / entrySize, std::uint64_t(kMaxEntries)});
    // The offset of the next directory follows the entries, when they are all there.
    const bool chained = count == declared && room >= count * entrySize + offsetSize_;
    Directory result;
    result.table = source_.view(at + countSize, count * entrySize + (chained ? offsetSize_ : 0));
    const std::string_view table = result.table.bytes();
    if (table.size() < count * entrySize) {
        return std::nullopt;
    }
    result.at = at + countSize;
    result.count = count;
    if (chained) {
        result.next = number(table.data() + count * entrySize, offsetSize_);
    }
    return result;
}

std::uint16_t TiffReader::tagAt(const Directory& directory, std::uint64_t index) const {
    return std::uint16_t(number(directory.table.bytes().data() + index * entrySize(), 2));
}

TiffReader::Entry TiffReader::entryAt(const Directory& directory, std::uint64_t index) const {
    const std::uint64_t entrySize = this->entrySize();
    const char* raw = directory.table.bytes().data() + index * entrySize;
    Entry entry;
    entry.tag = std::uint16_t(number(raw, 2));
    entry.type = std::uint16_t(number(raw + 2, 2));
    entry.count = number(raw + 4, offsetSize_);
    // A value that fits in the entry's offset field is held there.
    const std::uint64_t size = typeSize(entry.type);
    const bool inline_ = size == 0 || entry.count <= offsetSize_ / size;
    const std::uint64_t field = 4 + offsetSize_;
    // An offset past the end stays past it (BigTIFF's could overflow the sum).
    const std::uint64_t offset = number(raw + field, offsetSize_);
    entry.valueAt = inline_                   ? directory.at + index * entrySize + field
                    : offset > source_.size() ? source_.size()
                                              : base_ + offset;
    return entry;
}

PropertyValue TiffReader::element(const char* raw, std::uint16_t type) const {
    const bool isRational = type == rational || type == signedRational;
    const std::uint64_t bits = number(raw, isRational ? 4 : typeSize(type));
    switch (type) {
    case signedByte:
        return PropertyValue::ofNumber(std::int8_t(bits));
    case signedShort:
        return PropertyValue::ofNumber(std::int16_t(bits));
    case signedLong:
        return PropertyValue::ofNumber(std::int32_t(bits));
    case signedLong8:
        return PropertyValue::ofNumber(double(std::int64_t(bits)));
    case floatType:
        return PropertyValue::ofNumber(std::bit_cast<float>(std::uint32_t(bits)));
    case doubleType:
        return PropertyValue::ofNumber(std::bit_cast<double>(bits));
    case rational:
    case signedRational: {
        const std::uint64_t denominatorBits = number(raw + 4, 4);
        const bool isSigned = type == signedRational;
        const double numerator = isSigned ? double(std::int32_t(bits)) : double(bits);
        const double denominator =
            isSigned ? double(std::int32_t(denominatorBits)) : double(denominatorBits);
        // A zero denominator carries no value at all.
        return denominator == 0 ? PropertyValue::ofOther()
                                : PropertyValue::ofNumber(numerator / denominator);
    }
    default:
        return PropertyValue::ofNumber(double(bits));
    }
}

PropertyValue TiffReader::value(const Entry& entry) const {
    const std::uint64_t size = typeSize(entry.type);
    if (isText(entry.type)) {
        const std::uint64_t length = std::min<std::uint64_t>(entry.count, kTextLimit);
        return PropertyValue::ofText(exifText(source_.view(entry.valueAt, length).bytes()));
    }
    if (size == 0 || entry.type == undefined || entry.count == 0 || entry.count > kMaxListCount) {
        return PropertyValue::ofOther();
    }
    const ByteView held = source_.view(entry.valueAt, size * entry.count);
    const std::string_view data = held.bytes();
    if (data.empty()) {
        return PropertyValue::ofOther();
    }
    if (entry.count == 1) {
        return element(data.data(), entry.type);
    }
    std::vector<PropertyValue> elements;
    elements.reserve(entry.count);
    for (std::uint32_t i = 0; i < entry.count; ++i) {
        elements.push_back(element(data.data() + i * size, entry.type));
    }
    return PropertyValue::ofList(std::move(elements));
}

std::vector<std::uint64_t> TiffReader::offsets(const Entry& entry) const {
    if (entry.type != shortType && entry.type != longType && entry.type != ifd &&
        entry.type != long8 && entry.type != ifd8) {
        return {};
    }
    const std::uint64_t size = typeSize(entry.type);
    const ByteView held =
        entry.count <= kMaxListCount ? source_.view(entry.valueAt, size * entry.count) : ByteView();
    const std::string_view data = held.bytes();
    std::vector<std::uint64_t> result;
    for (std::size_t at = 0; at < data.size() && result.size() < kMaxSubDirectories; at += size) {
        if (const std::uint64_t offset = number(data.data() + at, size); offset > 0) {
            result.push_back(offset);
        }
    }
    return result;
}

ByteView TiffReader::rawBytes(const Entry& entry, std::uint64_t limit) const {
    const std::uint64_t size = typeSize(entry.type);
    if (size == 0 || entry.count > limit / size) {
        return {};
    }
    return source_.view(entry.valueAt, size * entry.count, limit);
}

TiffReader::Findings TiffReader::readPrimary(ImageProperties& properties,
                                             bool lookForSensorData) const {
    Findings findings;
    const std::optional<Directory> first = directory(firstDirectory_);
    if (!first) {
        return findings;
    }
    std::uint64_t exifOffset = 0;
    for (std::uint64_t i = 0; i < first->count; ++i) {
        // Decoded only for the tags we read: most entries are of no interest.
        const auto entry = [&] { return entryAt(*first, i); };
        switch (tagAt(*first, i)) {
        case make:
            properties.tiff.make = value(entry());
            break;
        case model:
            properties.tiff.model = value(entry());
            break;
        case xmpPacket:
            findings.xmp = rawBytes(entry(), kXmpLimit);
            break;
        case exifDirectory:
            if (const auto found = offsets(entry()); !found.empty()) {
                exifOffset = found.front();
            }
            break;
        case dngVersion:
            findings.dngVersion = true;
            break;
        case panasonicPreview:
            if (const Entry preview = entry(); preview.type == undefined) {
                findings.previewAt = preview.valueAt;
                findings.previewLength = preview.count;
            }
            break;
        default:
            break;
        }
    }
    if (exifOffset != 0) {
        readExif(exifOffset, properties);
    }
    findings.sensorData = lookForSensorData && holdsSensorData(*first);
    return findings;
}

void TiffReader::readFirstAsExif(ImageProperties& properties) const {
    readExif(firstDirectory_, properties);
}

void TiffReader::readExif(std::uint64_t offset, ImageProperties& properties) const {
    const std::optional<Directory> exif = directory(offset);
    if (!exif) {
        return;
    }
    for (std::uint64_t i = 0; i < exif->count; ++i) {
        const auto entry = [&] { return entryAt(*exif, i); };
        switch (tagAt(*exif, i)) {
        case lensMake:
            properties.exif.lensMake = value(entry());
            break;
        case lensModel:
            properties.exif.lensModel = value(entry());
            break;
        case lensSpecification:
            properties.exif.lensSpecification = value(entry());
            break;
        case focalLength:
            properties.exif.focalLength = value(entry());
            break;
        case focalLenIn35mmFilm:
            properties.exif.focalLenIn35mmFilm = value(entry());
            break;
        case fNumber:
            properties.exif.fNumber = value(entry());
            break;
        case dateTimeOriginal:
            properties.exif.dateTimeOriginal = value(entry());
            break;
        case makerNote:
            readMakerNote(entry(), properties);
            break;
        default:
            break;
        }
    }
}

void TiffReader::readMakerNote(const Entry& entry, ImageProperties& properties) const {
    // Apple's maker note: "Apple iOS", a version, a byte-order mark and its own directory,
    // whose offsets count from the start of the note.
    constexpr std::string_view kAppleHeader("Apple iOS\0", 10);
    const ByteView held = entry.count >= 16 ? source_.view(entry.valueAt, 14) : ByteView();
    const std::string_view head = held.bytes();
    if (head.size() != 14 || !head.starts_with(kAppleHeader) ||
        (head.substr(12) != "MM" && head.substr(12) != "II")) {
        return;
    }
    const TiffReader note(source_, entry.valueAt, head[12] == 'M', 14);
    const std::optional<Directory> entries = note.directory(note.firstDirectory_);
    if (!entries) {
        return;
    }
    for (std::uint64_t i = 0; i < entries->count; ++i) {
        if (note.tagAt(*entries, i) == appleContentIdentifier) {
            properties.makerApple.contentIdentifier = note.value(note.entryAt(*entries, i));
        }
    }
}

bool TiffReader::holdsSensorData(const Directory& first) const {
    std::vector<std::uint64_t> seen{firstDirectory_};
    std::vector<Directory> pending{first};
    while (!pending.empty()) {
        const Directory current = std::move(pending.back());
        pending.pop_back();
        std::vector<std::uint64_t> linked{current.next};
        for (std::uint64_t i = 0; i < current.count; ++i) {
            const std::uint16_t tag = tagAt(current, i);
            if (tag != photometric && tag != compression && tag != subDirectories) {
                continue;
            }
            const Entry entry = entryAt(current, i);
            if ((entry.tag == photometric && isOneOf(value(entry), kSensorPhotometrics)) ||
                (entry.tag == compression && isOneOf(value(entry), kSensorCompressions))) {
                return true;
            }
            if (entry.tag == subDirectories) {
                const auto found = offsets(entry);
                linked.insert(linked.end(), found.begin(), found.end());
            }
        }
        for (const std::uint64_t offset : linked) {
            if (offset == 0 || std::ranges::find(seen, offset) != seen.end() ||
                seen.size() >= kMaxSensorDirectories) {
                continue;
            }
            seen.push_back(offset);
            if (auto next = directory(offset)) {
                pending.push_back(std::move(*next));
            }
        }
    }
    return false;
}

} // namespace tarnvik
