#pragma once

// Builders of small picture files for the metadata reader's tests: TIFF structures with an
// Exif directory and an Apple maker note, and the containers that carry them.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace imagebytes {

// Bytes of a number, most significant first or last.
inline std::string number(std::uint64_t value, int size, bool bigEndian) {
    std::string out(std::size_t(size), '\0');
    for (int i = 0; i < size; ++i) {
        out[std::size_t(bigEndian ? size - 1 - i : i)] = char(value >> (8 * i));
    }
    return out;
}
inline std::string be(std::uint64_t value, int size) {
    return number(value, size, true);
}
inline std::string le(std::uint64_t value, int size) {
    return number(value, size, false);
}

// One directory entry. Numbers are encoded in the structure's byte order when it is built;
// `bytes` holds the value of text and undefined entries as they are.
struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::vector<std::uint64_t> numbers;
    std::string bytes;
    std::uint32_t count = 0;
};

inline Entry ascii(std::uint16_t tag, std::string_view text) {
    std::string bytes(text);
    bytes.push_back('\0');
    return {tag, 2, {}, bytes, std::uint32_t(bytes.size())};
}
inline Entry undefined(std::uint16_t tag, std::string bytes) {
    return {tag, 7, {}, bytes, std::uint32_t(bytes.size())};
}
inline Entry shorts(std::uint16_t tag, std::vector<std::uint64_t> values) {
    return {tag, 3, values, {}, std::uint32_t(values.size())};
}
inline Entry longs(std::uint16_t tag, std::vector<std::uint64_t> values) {
    return {tag, 4, values, {}, std::uint32_t(values.size())};
}
// Numerator and denominator pairs.
inline Entry rationals(std::uint16_t tag,
                       std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> values) {
    Entry entry{tag, 5, {}, {}, std::uint32_t(values.size())};
    for (const auto& [numerator, denominator] : values) {
        entry.numbers.push_back(numerator);
        entry.numbers.push_back(denominator);
    }
    return entry;
}

inline std::string encode(const Entry& entry, bool bigEndian) {
    if (entry.numbers.empty()) {
        return entry.bytes;
    }
    const int size = entry.type == 3 ? 2 : entry.type == 16 ? 8 : 4;
    std::string out;
    for (const std::uint64_t value : entry.numbers) {
        out += number(value, size, bigEndian);
    }
    return out;
}

// One directory placed at `at` (counted from the structure's base), followed by the values
// that do not fit in their entries. BigTIFF's have 8-byte offsets and counts.
inline std::string directory(std::vector<Entry> entries, std::uint64_t at, bool bigEndian,
                             std::uint64_t next = 0, int offsetSize = 4) {
    std::ranges::sort(entries, {}, &Entry::tag);
    const int countSize = offsetSize == 8 ? 8 : 2;
    std::string table = number(entries.size(), countSize, bigEndian);
    std::string values;
    const std::uint64_t valuesAt =
        at + countSize + (4 + 2 * offsetSize) * entries.size() + offsetSize;
    for (const Entry& entry : entries) {
        std::string value = encode(entry, bigEndian);
        table += number(entry.tag, 2, bigEndian) + number(entry.type, 2, bigEndian) +
                 number(entry.count, offsetSize, bigEndian);
        if (value.size() <= std::size_t(offsetSize)) {
            value.resize(std::size_t(offsetSize), '\0');
            table += value;
        } else {
            table += number(valuesAt + values.size(), offsetSize, bigEndian);
            values += value + (value.size() % 2 ? std::string(1, '\0') : std::string());
        }
    }
    return table + number(next, offsetSize, bigEndian) + values;
}

// A TIFF structure: IFD0, and an Exif directory that IFD0 points to when it has entries.
inline std::string tiff(std::vector<Entry> ifd0, std::vector<Entry> exif = {},
                        bool bigEndian = false, std::string_view magic = {}) {
    std::string header = bigEndian ? std::string("MM") + be(42, 2) : std::string("II") + le(42, 2);
    if (!magic.empty()) {
        header = std::string(magic);
    }
    header += number(8, 4, bigEndian);
    if (!exif.empty()) {
        ifd0.push_back(longs(0x8769, {0}));
        const std::size_t exifAt = 8 + directory(ifd0, 8, bigEndian).size();
        ifd0.back().numbers = {exifAt};
    }
    std::string out = header + directory(ifd0, 8, bigEndian);
    if (!exif.empty()) {
        out += directory(exif, std::uint32_t(out.size()), bigEndian);
    }
    return out;
}

// A BigTIFF structure: IFD0 and an Exif directory that IFD0 points to, with an 8-byte offset.
inline std::string bigTiff(std::vector<Entry> ifd0, std::vector<Entry> exif, bool bigEndian) {
    std::string out = (bigEndian ? std::string("MM") : std::string("II")) +
                      number(43, 2, bigEndian) + number(8, 2, bigEndian) + number(0, 2, bigEndian) +
                      number(16, 8, bigEndian);
    ifd0.push_back({0x8769, 16, {0}, {}, 1}); // LONG8
    const std::size_t exifAt = 16 + directory(ifd0, 16, bigEndian, 0, 8).size();
    ifd0.back().numbers = {exifAt};
    out += directory(ifd0, 16, bigEndian, 0, 8);
    return out + directory(exif, out.size(), bigEndian, 0, 8);
}

// A Photoshop document (version 1) or large document (version 2) whose image resources are
// these (identifier, data) pairs, each under a name that needs its padding byte.
inline std::string
photoshop(int version, std::initializer_list<std::pair<std::uint16_t, std::string>> resources) {
    std::string out = "8BPS" + be(version, 2) + std::string(6, '\0') + be(3, 2) + be(8, 4) +
                      be(8, 4) + be(8, 2) + be(3, 2) + be(0, 4);
    std::string section;
    for (const auto& [id, data] : resources) {
        section += "8BIM" + be(id, 2) + std::string("\x02ok\0", 4) + be(data.size(), 4) + data;
        if (data.size() % 2) {
            section.push_back('\0');
        }
    }
    return out + be(section.size(), 4) + section + std::string(8, '\0');
}

// Apple's maker note: its own header and a directory whose offsets count from its start.
inline std::string appleMakerNote(std::vector<Entry> entries) {
    return std::string("Apple iOS\0\0\x01MM", 14) + directory(std::move(entries), 14, true);
}

inline std::string xmpPacket(std::string_view description) {
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
           "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>" +
           std::string(description) + "</rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

// A JPEG whose header holds these segments (marker, payload) before the picture data.
inline std::string jpeg(std::initializer_list<std::pair<std::uint8_t, std::string>> segments) {
    std::string out("\xFF\xD8", 2);
    for (const auto& [marker, payload] : segments) {
        out += std::string("\xFF", 1) + char(marker) + be(payload.size() + 2, 2) + payload;
    }
    return out + std::string("\xFF\xDA\x00\x02\x11\x22\xFF\xD9", 8);
}
inline std::pair<std::uint8_t, std::string> exifSegment(const std::string& tiffBytes) {
    return {0xE1, std::string("Exif\0\0", 6) + tiffBytes};
}
inline std::pair<std::uint8_t, std::string> xmpSegment(const std::string& packet) {
    return {0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet};
}

inline std::string pngChunk(std::string_view type, std::string_view data) {
    return be(data.size(), 4) + std::string(type) + std::string(data) + be(0, 4);
}
inline std::string png(std::initializer_list<std::string> chunks) {
    std::string out("\x89PNG\r\n\x1A\n", 8);
    out += pngChunk("IHDR", std::string(13, '\0'));
    for (const std::string& chunk : chunks) {
        out += chunk;
    }
    return out + pngChunk("IDAT", "x") + pngChunk("IEND", "");
}

inline std::string webpChunk(std::string_view type, std::string_view data) {
    std::string out = std::string(type) + le(data.size(), 4) + std::string(data);
    return data.size() % 2 ? out + std::string(1, '\0') : out;
}
inline std::string webp(std::initializer_list<std::string> chunks) {
    std::string body = "WEBP" + webpChunk("VP8X", std::string(10, '\0'));
    for (const std::string& chunk : chunks) {
        body += chunk;
    }
    return "RIFF" + le(body.size(), 4) + body;
}

inline std::string box(std::string_view type, std::string_view payload) {
    return be(payload.size() + 8, 4) + std::string(type) + std::string(payload);
}

} // namespace imagebytes
