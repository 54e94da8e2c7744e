#include "IsoMedia.h"

#include "TextRules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

namespace tarnvik::iso {
namespace {

using FourCC = std::uint32_t;

constexpr FourCC fourcc(const char (&code)[5]) {
    return (FourCC(std::uint8_t(code[0])) << 24) | (FourCC(std::uint8_t(code[1])) << 16) |
           (FourCC(std::uint8_t(code[2])) << 8) | FourCC(std::uint8_t(code[3]));
}

std::string fourccText(FourCC code) {
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// Limits that keep the work and memory for any input, however malformed, small.
constexpr int kBoxBudget = 100000;                  // box headers read for one file
constexpr std::uint64_t kTableLimit = 4u << 20;     // one table box: keys, iinf entry, iref, iloc
constexpr std::uint64_t kBlockLimit = 16u << 20;    // one Exif, XMP or CMT block
constexpr std::uint64_t kValueLimit = 1u << 20;     // one ilst value (passes over artwork)
constexpr std::uint64_t kMovieReadAhead = 1u << 20; // a moov box read at once

using Uuid = std::array<unsigned char, 16>;
constexpr Uuid kCanonUuid{0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                          0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
constexpr Uuid kXmpUuid{0xbe, 0x7a, 0xcf, 0xcb, 0x97, 0xa9, 0x42, 0xe8,
                        0x9c, 0x71, 0x99, 0x94, 0x91, 0xe3, 0xaf, 0xac};

std::uint64_t bigEndian(const unsigned char* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

std::optional<std::uint64_t> checkedAdd(std::uint64_t a, std::uint64_t b) {
    if (a > std::numeric_limits<std::uint64_t>::max() - b) {
        return std::nullopt;
    }
    return a + b;
}

// Big-endian fields of a box payload held in memory; reading past the end sets failed and
// yields zeros, so parsers check ok() once after a group of fields.
class Cursor {
public:
    explicit Cursor(std::string_view data) : data_(data) {}

    std::uint64_t number(std::size_t bytes) {
        const std::string_view field = take(bytes);
        return bigEndian(reinterpret_cast<const unsigned char*>(field.data()), field.size());
    }
    std::uint32_t u8() { return std::uint32_t(number(1)); }
    std::uint32_t u16() { return std::uint32_t(number(2)); }
    std::uint32_t u32() { return std::uint32_t(number(4)); }
    std::string_view take(std::uint64_t bytes) {
        if (!ok_ || bytes > data_.size() - pos_) {
            ok_ = false;
            return {};
        }
        const std::string_view field = data_.substr(pos_, bytes);
        pos_ += bytes;
        return field;
    }
    void skip(std::uint64_t bytes) { take(bytes); }
    // A NUL-terminated text; a missing terminator ends it at the end of the data.
    std::string_view text() {
        const std::size_t end = std::min(data_.find('\0', pos_), data_.size());
        const std::string_view field = data_.substr(pos_, end - pos_);
        pos_ = std::min(data_.size(), end + 1);
        return field;
    }
    // Version of a full box (its flags are skipped).
    std::uint32_t version() {
        const std::uint32_t v = u8();
        skip(3);
        return v;
    }
    bool ok() const { return ok_; }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

struct Box {
    FourCC type = 0;
    std::uint64_t payload = 0; // first byte after the header (and after a uuid box's own type)
    std::uint64_t end = 0;
    Uuid uuid{};
    std::uint64_t size() const { return end - payload; }
};

// Shared by every walk over one file, so that nesting cannot multiply the work.
struct Budget {
    int boxesLeft = kBoxBudget;
};

// The boxes of a byte range in order. A box that claims more than the range holds is cut at
// the range's end (a truncated file still shows what it has); a size below the header ends
// the walk.
class Boxes {
public:
    Boxes(const ByteSource& source, std::uint64_t begin, std::uint64_t end, Budget& budget)
        : source_(source), pos_(begin), end_(std::min(end, source.size())), budget_(budget) {}
    Boxes(const ByteSource& source, const Box& parent, Budget& budget)
        : Boxes(source, parent.payload, parent.end, budget) {}

    std::optional<Box> next();

private:
    std::optional<Box> stop() {
        pos_ = end_;
        return std::nullopt;
    }

    const ByteSource& source_;
    std::uint64_t pos_;
    std::uint64_t end_;
    Budget& budget_;
};

std::optional<Box> Boxes::next() {
    if (pos_ >= end_ || end_ - pos_ < 8 || budget_.boxesLeft <= 0) {
        return stop();
    }
    --budget_.boxesLeft;
    const std::uint64_t room = end_ - pos_;
    unsigned char header[32];
    const std::size_t got = source_.read(pos_, header, std::min<std::uint64_t>(32, room));
    if (got < 8) {
        return stop();
    }
    Box box;
    std::uint64_t size = bigEndian(header, 4);
    box.type = FourCC(bigEndian(header + 4, 4));
    std::size_t headerSize = 8;
    if (size == 1) {
        if (got < 16) {
            return stop();
        }
        size = bigEndian(header + 8, 8);
        headerSize = 16;
    } else if (size == 0) {
        size = room;
    }
    if (box.type == fourcc("uuid")) {
        if (got < headerSize + 16) {
            return stop();
        }
        std::memcpy(box.uuid.data(), header + headerSize, 16);
        headerSize += 16;
    }
    if (size < headerSize) {
        return stop();
    }
    box.payload = pos_ + headerSize;
    box.end = pos_ + std::min(size, room);
    if (box.payload > box.end) {
        return stop();
    }
    pos_ = box.end;
    return box;
}

std::string payloadOf(const ByteSource& source, const Box& box, std::uint64_t limit) {
    return source.bytes(box.payload, box.size(), limit);
}

// The first box of the file, when it is an "ftyp" box.
std::optional<Box> fileTypeBox(const ByteSource& source, Budget& budget) {
    Boxes top(source, 0, source.size(), budget);
    auto first = top.next();
    if (!first || first->type != fourcc("ftyp")) {
        return std::nullopt;
    }
    return first;
}

// Where a meta box's children start: QuickTime's meta has no version field, ISO's has one.
std::uint64_t metaChildren(const ByteSource& source, const Box& meta) {
    unsigned char head[8];
    if (source.read(meta.payload, head, 8) != 8 || bigEndian(head, 4) != 0 ||
        bigEndian(head + 4, 4) == fourcc("hdlr")) {
        return meta.payload;
    }
    return meta.payload + 4;
}

Box metaContents(const ByteSource& source, const Box& meta) {
    Box contents = meta;
    contents.payload = std::min(metaChildren(source, meta), meta.end);
    return contents;
}

// --- Movies ---------------------------------------------------------------------------------

// Big-endian UTF-16 (a byte-order mark may switch it to little-endian); unpaired surrogates
// become U+FFFD.
std::string utf16ToUtf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = bytes.size() / 2;
    bool little = false;
    std::size_t i = 0;
    if (units > 0 &&
        ((data[0] == 0xFE && data[1] == 0xFF) || (data[0] == 0xFF && data[1] == 0xFE))) {
        little = data[0] == 0xFF;
        i = 1;
    }
    auto unit = [&](std::size_t k) -> std::uint32_t {
        return little ? data[2 * k] | (data[2 * k + 1] << 8) : (data[2 * k] << 8) | data[2 * k + 1];
    };
    std::string out;
    for (; i < units; ++i) {
        std::uint32_t scalar = unit(i);
        if (scalar >= 0xD800 && scalar < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) < 0xE000) {
            scalar = 0x10000 + ((scalar - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (scalar >= 0xD800 && scalar < 0xE000) {
            scalar = 0xFFFD;
        }
        text::appendUtf8(out, scalar);
    }
    return out;
}

MetadataValue integerValue(std::string_view bytes, bool isSigned) {
    MetadataValue value;
    const std::size_t n = bytes.size();
    if (n != 1 && n != 2 && n != 3 && n != 4 && n != 8) {
        return value;
    }
    const std::uint64_t raw = bigEndian(reinterpret_cast<const unsigned char*>(bytes.data()), n);
    if (isSigned) {
        const unsigned shift = unsigned(64 - 8 * n);
        // Sign-extends through the top bits; well defined for unsigned shifts and casts in C++20.
        value.integer = std::int64_t(raw << shift) >> shift;
    } else if (raw <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
        value.integer = std::int64_t(raw);
    } else {
        return value;
    }
    value.type = MetadataValue::Type::integer;
    return value;
}

MetadataValue realValue(std::string_view bytes) {
    MetadataValue value;
    const std::uint64_t raw =
        bigEndian(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (bytes.size() == 4) {
        value.real = std::bit_cast<float>(std::uint32_t(raw));
    } else if (bytes.size() == 8) {
        value.real = std::bit_cast<double>(raw);
    } else {
        return value;
    }
    value.type = MetadataValue::Type::real;
    return value;
}

MetadataValue textValue(std::string text) {
    MetadataValue value;
    value.type = MetadataValue::Type::text;
    value.text = std::move(text);
    return value;
}

// The payload of a "data" box: a type indicator (type set 0 only: the well-known types), a
// locale, then the value.
MetadataValue decodeData(std::string_view payload) {
    Cursor cursor(payload);
    const std::uint32_t indicator = cursor.u32();
    cursor.skip(4);
    if (!cursor.ok() || (indicator >> 24) != 0) {
        return {};
    }
    const std::string_view bytes = payload.substr(8);
    switch (indicator) {
    case 1: // UTF-8
    case 4: // UTF-8 sort key
        return textValue(std::string(bytes));
    case 2: // UTF-16
    case 5: // UTF-16 sort key
        return textValue(utf16ToUtf8(bytes));
    case 21: // signed big-endian integer of 1, 2, 3, 4 or 8 bytes
        return integerValue(bytes, true);
    case 22: // unsigned, same sizes
        return integerValue(bytes, false);
    case 23: // 32-bit float
    case 24: // 64-bit float
        return realValue(bytes);
    case 65: // int8, int16, int32, int64
    case 66:
    case 67:
    case 74:
        return integerValue(bytes, true);
    case 75: // uint8, uint16, uint32, uint64
    case 76:
    case 77:
    case 78:
        return integerValue(bytes, false);
    default:
        return {};
    }
}

// The "keys" box: 1-based key index to key; keys of other namespaces stay empty.
std::vector<std::string_view> readKeys(std::string_view payload) {
    Cursor cursor(payload);
    cursor.version();
    const std::uint32_t count = cursor.u32();
    std::vector<std::string_view> keys;
    for (std::uint32_t i = 0; i < count && cursor.ok(); ++i) {
        const std::uint32_t size = cursor.u32();
        const std::uint32_t space = cursor.u32();
        if (size < 8) {
            break;
        }
        const std::string_view key = cursor.take(size - 8);
        if (!cursor.ok()) {
            break;
        }
        keys.emplace_back(space == fourcc("mdta") ? key : std::string_view());
    }
    return keys;
}

// The items of an mdta-keyed meta box (QuickTime or ISO form); other meta boxes add nothing.
void readMdtaItems(const ByteSource& source, const Box& meta, Budget& budget,
                   MetadataItems& items) {
    std::string keysPayload;
    std::vector<std::string_view> keys; // views into keysPayload
    std::optional<Box> list;
    Boxes children(source, metaContents(source, meta), budget);
    while (auto child = children.next()) {
        if (child->type == fourcc("keys")) {
            keysPayload = payloadOf(source, *child, kTableLimit);
            keys = readKeys(keysPayload);
        } else if (child->type == fourcc("ilst") && !list) {
            list = child;
        }
    }
    if (!list || keys.empty()) {
        return;
    }
    Boxes entries(source, *list, budget);
    while (auto entry = entries.next()) {
        const std::uint64_t index = entry->type; // the entry's type is its 1-based key index
        if (index == 0 || index > keys.size() || keys[index - 1].empty()) {
            continue;
        }
        Boxes values(source, *entry, budget);
        while (auto value = values.next()) {
            if (value->type != fourcc("data")) {
                continue;
            }
            const std::string payload = payloadOf(source, *value, kValueLimit);
            if (payload.size() >= 8) {
                items.insert_or_assign(std::string(keys[index - 1]), decodeData(payload));
            }
        }
    }
}

// Items of the meta box directly in `parent` and of the one in its udta; the direct one wins.
MetadataItems readItemsOf(const ByteSource& source, const Box& parent, Budget& budget) {
    MetadataItems direct;
    MetadataItems userData;
    Boxes children(source, parent, budget);
    while (auto child = children.next()) {
        if (child->type == fourcc("meta")) {
            readMdtaItems(source, *child, budget, direct);
        } else if (child->type == fourcc("udta")) {
            Boxes inner(source, *child, budget);
            while (auto box = inner.next()) {
                if (box->type == fourcc("meta")) {
                    readMdtaItems(source, *box, budget, userData);
                }
            }
        }
    }
    for (auto& [key, value] : direct) {
        userData.insert_or_assign(key, std::move(value));
    }
    return userData;
}

std::optional<Box> findChild(const ByteSource& source, const Box& parent, FourCC type,
                             Budget& budget) {
    Boxes children(source, parent, budget);
    while (auto child = children.next()) {
        if (child->type == type) {
            return child;
        }
    }
    return std::nullopt;
}

// A track whose media handler (trak/mdia/hdlr) is "vide". The handler type sits at the same
// place in QuickTime's and ISO's hdlr.
bool isVideoTrack(const ByteSource& source, const Box& track, Budget& budget) {
    const auto media = findChild(source, track, fourcc("mdia"), budget);
    const auto handler = media ? findChild(source, *media, fourcc("hdlr"), budget) : std::nullopt;
    unsigned char type[4];
    return handler && handler->size() >= 12 && source.read(handler->payload + 8, type, 4) == 4 &&
           bigEndian(type, 4) == fourcc("vide");
}

bool isPrintableType(FourCC type) {
    for (int shift = 0; shift < 32; shift += 8) {
        const auto c = std::uint8_t(type >> shift);
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// --- Images ---------------------------------------------------------------------------------

struct ItemInfo {
    std::uint32_t id = 0;
    FourCC type = 0;
    std::string contentType;
};

struct Extent {
    std::uint64_t offset = 0;
    std::uint64_t length = 0; // 0: to the end of the data
};

struct Location {
    std::uint32_t method = 0; // 0: file offsets, 1: offsets in idat
    std::uint64_t base = 0;
    std::vector<Extent> extents;
};

// What the meta box of a HEIF/AVIF file says about its items.
struct HeifMeta {
    std::optional<std::uint32_t> primary;
    std::vector<ItemInfo> items;                                    // in iinf order
    std::vector<std::pair<std::uint32_t, std::uint32_t>> describes; // cdsc: from, to
    std::string locations;                                          // the iloc payload
    std::optional<Box> idat;
};

std::optional<ItemInfo> readItemInfo(std::string_view payload) {
    Cursor cursor(payload);
    const std::uint32_t version = cursor.version();
    ItemInfo info;
    if (version < 2) {
        // Before version 2 an item has no type, only a content type.
        info.id = cursor.u16();
        cursor.skip(2);
        cursor.text();
        info.contentType = cursor.text();
        info.type = info.contentType.empty() ? 0 : fourcc("mime");
    } else {
        info.id = version == 2 ? cursor.u16() : cursor.u32();
        cursor.skip(2);
        info.type = cursor.u32();
        if (info.type == fourcc("mime")) {
            cursor.text();
            info.contentType = cursor.text();
        }
    }
    if (!cursor.ok()) {
        return std::nullopt;
    }
    return info;
}

void readItemInfos(const ByteSource& source, const Box& box, Budget& budget, HeifMeta& meta) {
    unsigned char version = 0;
    if (source.read(box.payload, &version, 1) != 1) {
        return;
    }
    Box entries = box;
    entries.payload = std::min(box.end, box.payload + (version == 0 ? 6 : 8));
    Boxes children(source, entries, budget);
    // HEIC files from phones list dozens of tiles: read each entry's head into a small buffer.
    char head[128];
    while (auto child = children.next()) {
        if (child->type != fourcc("infe")) {
            continue;
        }
        const std::size_t got =
            source.read(child->payload, head, std::min<std::uint64_t>(sizeof head, child->size()));
        if (auto info = readItemInfo(std::string_view(head, got))) {
            meta.items.push_back(std::move(*info));
        }
    }
}

void readReferences(const std::string& payload, Budget& budget, HeifMeta& meta) {
    Cursor head(payload);
    const std::uint32_t version = head.version();
    if (!head.ok()) {
        return;
    }
    const std::size_t idBytes = version == 0 ? 2 : 4;
    const MemoryByteSource memory(payload);
    Boxes references(memory, 4, payload.size(), budget);
    while (auto reference = references.next()) {
        if (reference->type != fourcc("cdsc")) {
            continue;
        }
        Cursor cursor(std::string_view(payload).substr(reference->payload, reference->size()));
        const auto from = std::uint32_t(cursor.number(idBytes));
        const std::uint32_t count = cursor.u16();
        for (std::uint32_t i = 0; i < count && cursor.ok(); ++i) {
            const auto to = std::uint32_t(cursor.number(idBytes));
            if (cursor.ok()) {
                meta.describes.emplace_back(from, to);
            }
        }
    }
}

std::optional<std::uint32_t> readPrimary(std::string_view payload) {
    Cursor cursor(payload);
    const std::uint32_t version = cursor.version();
    const auto id = std::uint32_t(cursor.number(version == 0 ? 2 : 4));
    return cursor.ok() ? std::optional(id) : std::nullopt;
}

HeifMeta readHeifMeta(const ByteSource& source, const Box& box, Budget& budget) {
    HeifMeta meta;
    Boxes children(source, metaContents(source, box), budget);
    while (auto child = children.next()) {
        switch (child->type) {
        case fourcc("pitm"):
            meta.primary = readPrimary(payloadOf(source, *child, kTableLimit));
            break;
        case fourcc("iinf"):
            readItemInfos(source, *child, budget, meta);
            break;
        case fourcc("iref"):
            readReferences(payloadOf(source, *child, kTableLimit), budget, meta);
            break;
        case fourcc("iloc"):
            meta.locations = payloadOf(source, *child, kTableLimit);
            break;
        case fourcc("idat"):
            meta.idat = child;
            break;
        default:
            break;
        }
    }
    return meta;
}

// The item of the wanted kind that describes the primary item. An item that describes
// nothing in particular (no cdsc reference) serves when none does; one that describes some
// other item (a gain map, a thumbnail) never does.
template <class Wanted>
std::optional<std::uint32_t> describingItem(const HeifMeta& meta, Wanted wanted) {
    std::optional<std::uint32_t> unreferenced;
    for (const ItemInfo& item : meta.items) {
        if (!wanted(item)) {
            continue;
        }
        bool referenced = false;
        for (const auto& [from, to] : meta.describes) {
            if (from != item.id) {
                continue;
            }
            if (meta.primary && to == *meta.primary) {
                return item.id;
            }
            referenced = true;
        }
        if (!unreferenced && (!referenced || !meta.primary)) {
            unreferenced = item.id;
        }
    }
    return unreferenced;
}

bool validFieldSize(std::uint32_t size) {
    return size == 0 || size == 4 || size == 8;
}

// The iloc entry of one item (versions 0, 1, 2); absent for items in other files.
std::optional<Location> findLocation(std::string_view payload, std::uint32_t item) {
    Cursor cursor(payload);
    const std::uint32_t version = cursor.version();
    const std::uint32_t sizes = cursor.u8();
    const std::uint32_t moreSizes = cursor.u8();
    const std::uint32_t offsetSize = sizes >> 4;
    const std::uint32_t lengthSize = sizes & 15;
    const std::uint32_t baseSize = moreSizes >> 4;
    const std::uint32_t indexSize = version >= 1 ? moreSizes & 15 : 0;
    if (version > 2 || !validFieldSize(offsetSize) || !validFieldSize(lengthSize) ||
        !validFieldSize(baseSize) || !validFieldSize(indexSize)) {
        return std::nullopt;
    }
    const std::size_t idBytes = version < 2 ? 2 : 4;
    const std::uint64_t count = cursor.number(idBytes);
    const std::uint64_t extentBytes = indexSize + offsetSize + lengthSize;
    for (std::uint64_t i = 0; i < count && cursor.ok(); ++i) {
        const auto id = std::uint32_t(cursor.number(idBytes));
        Location location;
        location.method = version >= 1 ? cursor.u16() & 15 : 0;
        const std::uint32_t dataReference = cursor.u16();
        location.base = cursor.number(baseSize);
        const std::uint32_t extentCount = cursor.u16();
        if (id != item) {
            cursor.skip(extentCount * extentBytes);
            continue;
        }
        for (std::uint32_t e = 0; e < extentCount && cursor.ok(); ++e) {
            cursor.skip(indexSize);
            Extent extent;
            extent.offset = cursor.number(offsetSize);
            extent.length = cursor.number(lengthSize);
            location.extents.push_back(extent);
        }
        if (!cursor.ok() || dataReference != 0) {
            return std::nullopt;
        }
        return location;
    }
    return std::nullopt;
}

// An item's bytes: its extents one after the other, from the file or from idat.
std::string itemData(const ByteSource& source, const HeifMeta& meta, std::uint32_t item) {
    const auto location = findLocation(meta.locations, item);
    if (!location || location->method > 1 || (location->method == 1 && !meta.idat)) {
        return {};
    }
    const std::uint64_t begin = location->method == 1 ? meta.idat->payload : 0;
    const std::uint64_t end = location->method == 1 ? meta.idat->end : source.size();
    // Extents that overlap could repeat a few bytes many times over: an item is never larger
    // than the data it comes from.
    const std::uint64_t limit = std::min(kBlockLimit, end - begin);
    std::string data;
    for (const Extent& extent : location->extents) {
        const auto relative = checkedAdd(location->base, extent.offset);
        const auto start = relative ? checkedAdd(begin, *relative) : std::nullopt;
        if (!start || *start > end) {
            return {};
        }
        const std::uint64_t length = extent.length == 0 ? end - *start : extent.length;
        if (length > end - *start || length > limit - data.size()) {
            return {};
        }
        const std::string part = source.bytes(*start, length, kBlockLimit);
        if (part.size() != length) {
            return {};
        }
        data += part;
    }
    return data;
}

bool isTiffHeader(std::string_view bytes, std::size_t at) {
    const std::string_view head = bytes.substr(std::min(at, bytes.size()), 4);
    return head == std::string_view("II*\0", 4) || head == std::string_view("MM\0*", 4);
}

// An Exif item starts with the big-endian offset of the TIFF header after those four bytes.
// Some writers leave that offset at 0 before an "Exif\0\0" prefix: look a little further.
std::optional<std::size_t> tiffStart(std::string_view data) {
    Cursor cursor(data);
    const std::uint64_t offset = cursor.u32();
    if (!cursor.ok()) {
        return std::nullopt;
    }
    if (offset <= data.size() - 4 && isTiffHeader(data, 4 + offset)) {
        return 4 + offset;
    }
    for (std::size_t at = 4; at < std::min<std::size_t>(data.size(), 64); ++at) {
        if (isTiffHeader(data, at)) {
            return at;
        }
    }
    return std::nullopt;
}

std::string tiffOfExifItem(std::string data) {
    const auto start = tiffStart(data);
    if (!start) {
        return {};
    }
    data.erase(0, *start);
    return data;
}

void readHeifBlocks(const ByteSource& source, const Box& box, Budget& budget, ImageMetadata& out) {
    const HeifMeta meta = readHeifMeta(source, box, budget);
    const auto exif =
        describingItem(meta, [](const ItemInfo& item) { return item.type == fourcc("Exif"); });
    if (exif) {
        out.tiff = tiffOfExifItem(itemData(source, meta, *exif));
    }
    const auto xmp = describingItem(meta, [](const ItemInfo& item) {
        return item.type == fourcc("mime") && item.contentType.starts_with("application/rdf+xml");
    });
    if (xmp) {
        out.xmp = itemData(source, meta, *xmp);
    }
}

// Canon CR3: moov holds a uuid box whose CMT1, CMT2 and CMT3 children are TIFF structures.
void readCanonBlocks(const ByteSource& source, const Box& movie, Budget& budget,
                     ImageMetadata& out) {
    Boxes children(source, movie, budget);
    while (auto child = children.next()) {
        if (child->type != fourcc("uuid") || child->uuid != kCanonUuid) {
            continue;
        }
        Boxes blocks(source, *child, budget);
        while (auto block = blocks.next()) {
            std::string* target = block->type == fourcc("CMT1")   ? &out.tiff
                                  : block->type == fourcc("CMT2") ? &out.exifIfdTiff
                                  : block->type == fourcc("CMT3") ? &out.makerNoteTiff
                                                                  : nullptr;
            if (target && target->empty()) {
                *target = payloadOf(source, *block, kBlockLimit);
            }
        }
        return;
    }
}

MovieMetadata readMovieBox(const ByteSource& source, const Box& movie, Budget& budget) {
    MovieMetadata out;
    out.assetItems = readItemsOf(source, movie, budget);
    Boxes children(source, movie, budget);
    while (auto child = children.next()) {
        if (child->type == fourcc("trak") && isVideoTrack(source, *child, budget)) {
            out.hasVideoTrack = true;
            out.videoTrackItems = readItemsOf(source, *child, budget);
            break;
        }
    }
    return out;
}

} // namespace

std::optional<FileType> readFileType(const ByteSource& source) {
    Budget budget;
    const auto box = fileTypeBox(source, budget);
    if (!box) {
        return std::nullopt;
    }
    const std::string payload = payloadOf(source, *box, kTableLimit);
    Cursor cursor(payload);
    FileType type;
    type.majorBrand = fourccText(cursor.u32());
    cursor.skip(4);
    if (!cursor.ok()) {
        return std::nullopt;
    }
    for (std::size_t at = 8; at + 4 <= payload.size(); at += 4) {
        type.compatibleBrands.push_back(payload.substr(at, 4));
    }
    return type;
}

std::optional<ImageMetadata> readImageMetadata(const ByteSource& source) {
    Budget budget;
    if (!fileTypeBox(source, budget)) {
        return std::nullopt;
    }
    ImageMetadata out;
    bool sawMeta = false;
    bool sawMovie = false;
    Boxes top(source, 0, source.size(), budget);
    while (auto box = top.next()) {
        if (box->type == fourcc("meta") && !sawMeta) {
            sawMeta = true;
            readHeifBlocks(source, *box, budget, out);
        } else if (box->type == fourcc("moov") && !sawMovie) {
            sawMovie = true;
            readCanonBlocks(source, *box, budget, out);
        } else if (box->type == fourcc("uuid") && box->uuid == kXmpUuid && out.xmp.empty()) {
            out.xmp = payloadOf(source, *box, kBlockLimit);
        }
    }
    return out;
}

std::optional<MovieMetadata> readMovieMetadata(const ByteSource& source) {
    Budget budget;
    Boxes top(source, 0, source.size(), budget);
    std::optional<Box> movie;
    while (auto box = top.next()) {
        if (!isPrintableType(box->type)) {
            return std::nullopt; // not a box structure (or garbage after one)
        }
        if (box->type == fourcc("moov")) {
            movie = box;
            break;
        }
    }
    if (!movie) {
        return std::nullopt;
    }
    // The moov box is usually small but often sits at the end of a large file: one read of it
    // costs less than the few dozen small reads of its walk.
    if (movie->size() <= kMovieReadAhead) {
        const std::string bytes = payloadOf(source, *movie, kMovieReadAhead);
        if (bytes.size() == movie->size()) {
            Box inMemory = *movie;
            inMemory.payload = 0;
            inMemory.end = bytes.size();
            return readMovieBox(MemoryByteSource(bytes), inMemory, budget);
        }
    }
    return readMovieBox(source, *movie, budget);
}

bool isQuickTimeImage(const ByteSource& source) {
    constexpr std::uint64_t kImageDescriptionSize = 86;
    Budget budget;
    Boxes top(source, 0, source.size(), budget);
    bool described = false;
    bool data = false;
    while (auto box = top.next()) {
        if (!isPrintableType(box->type)) {
            return false;
        }
        described |= box->type == fourcc("idsc") && box->size() >= kImageDescriptionSize;
        data |= box->type == fourcc("idat");
    }
    return described && data;
}

} // namespace tarnvik::iso
