#include "WeakSignatures.h"

#include "IsoMedia.h"

#include <algorithm>
#include <optional>

namespace tarnvik::WeakSignatures {
namespace {

using namespace std::string_view_literals;
using ContentType::Format;

// How many leading bytes the checks look at: room for PICT's header and an X bitmap's
// first comments.
constexpr std::size_t kHeadLength = 1024;

constexpr std::string_view kTgaType = "com.truevision.tga-image";
constexpr std::string_view kTgaFooter = "TRUEVISION-XFILE.\0"sv;

unsigned byteAt(std::string_view bytes, std::size_t at) {
    return std::uint8_t(bytes[at]);
}

unsigned littleEndian16(std::string_view bytes, std::size_t at) {
    return byteAt(bytes, at) | byteAt(bytes, at + 1) << 8;
}

int bigEndianSigned16(std::string_view bytes, std::size_t at) {
    return std::int16_t(std::uint16_t(byteAt(bytes, at) << 8 | byteAt(bytes, at + 1)));
}

// A cursor over the text of an X bitmap.
class Text {
public:
    explicit Text(std::string_view text) : rest_(text) {}

    // Blank space and C comments.
    void skipBlanks() {
        for (;;) {
            const std::size_t blank = rest_.find_first_not_of(" \t\r\n");
            rest_.remove_prefix(std::min(blank, rest_.size()));
            if (!rest_.starts_with("/*")) {
                return;
            }
            const std::size_t end = rest_.find("*/", 2);
            rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 2);
        }
    }
    bool take(std::string_view expected) {
        if (!rest_.starts_with(expected)) {
            return false;
        }
        rest_.remove_prefix(expected.size());
        return true;
    }
    // One or more characters of `set`; empty when there are none.
    std::string_view takeAll(std::string_view set) {
        const std::size_t count = std::min(rest_.find_first_not_of(set), rest_.size());
        const std::string_view taken = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return taken;
    }

private:
    std::string_view rest_;
};

constexpr std::string_view kIdentifier =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

// The NAME of "#define NAME_SUFFIX N", or none when the next line is not one.
std::optional<std::string_view> defined(Text& text, std::string_view suffix) {
    text.skipBlanks();
    if (!text.take("#define") || text.takeAll(" \t").empty()) {
        return std::nullopt;
    }
    const std::string_view name = text.takeAll(kIdentifier);
    if (!name.ends_with(suffix) || text.takeAll(" \t").empty() ||
        text.takeAll("0123456789").empty()) {
        return std::nullopt;
    }
    return name.substr(0, name.size() - suffix.size());
}

// TGA's image types: a kind, plus kRunLength when its pixels are run-length encoded.
constexpr unsigned kColourMapped = 1;
constexpr unsigned kTrueColour = 2;
constexpr unsigned kGrey = 3;
constexpr unsigned kRunLength = 8;

bool isColourDepth(unsigned bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// A PICT file: the version opcode of version 2 (or of version 1, after a blank header) past
// the 512-byte header, the low bits of the picture's size and its frame, which must hold
// something.
bool isPict(std::string_view head) {
    constexpr std::size_t kFrame = 514; // after the header and the low bits of the size
    constexpr std::size_t kVersion = kFrame + 8;
    if (head.size() < kVersion + 2) {
        return false;
    }
    const bool framed = bigEndianSigned16(head, kFrame + 4) > bigEndianSigned16(head, kFrame) &&
                        bigEndianSigned16(head, kFrame + 6) > bigEndianSigned16(head, kFrame + 2);
    const std::string_view version = head.substr(kVersion);
    // Version 1's opcode is two bytes any file may hold: its header must be blank as well.
    const bool blankHeader = head.substr(0, 512).find_first_not_of('\0') == std::string_view::npos;
    return framed && (version.starts_with("\x00\x11\x02\xFF\x0C\x00"sv) ||
                      (version.starts_with("\x11\x01"sv) && blankHeader));
}

// An X bitmap: "#define NAME_width N" then "#define NAME_height N", after blank space and
// comments.
bool isXbitmap(std::string_view head) {
    Text text(head);
    const auto name = defined(text, "_width");
    return name && defined(text, "_height") == name;
}

// A TGA header whose fields all hold values the format allows, in a file long enough for the
// image it describes.
bool isTgaHeader(std::string_view head, std::uint64_t fileSize) {
    constexpr std::uint64_t kHeaderSize = 18;
    if (head.size() < kHeaderSize) {
        return false;
    }
    const unsigned idLength = byteAt(head, 0);
    const unsigned mapType = byteAt(head, 1);
    const unsigned imageType = byteAt(head, 2);
    const std::uint64_t mapLength = littleEndian16(head, 5);
    const unsigned mapEntryBits = byteAt(head, 7);
    const std::uint64_t width = littleEndian16(head, 12);
    const std::uint64_t height = littleEndian16(head, 14);
    const unsigned depth = byteAt(head, 16);
    const unsigned descriptor = byteAt(head, 17);
    const unsigned kind = imageType & ~kRunLength;
    if (kind < kColourMapped || kind > kGrey || mapType > 1 ||
        (kind == kColourMapped && mapType == 0) || width == 0 || height == 0 ||
        (descriptor & 0xC0) == 0xC0 || // the interleaving that was never defined
        !(kind == kTrueColour ? isColourDepth(depth) : depth == 8 || depth == 16)) {
        return false;
    }
    if (mapType == 1 && (mapLength == 0 || !isColourDepth(mapEntryBits))) {
        return false;
    }
    const std::uint64_t map = mapType == 1 ? mapLength * ((mapEntryBits + 7) / 8) : 0;
    // Run-length encoded pixels take at least a byte; plain ones their whole size.
    const std::uint64_t pixels = imageType & kRunLength ? 1 : width * height * ((depth + 7) / 8);
    return fileSize >= kHeaderSize + idLength + map + pixels;
}

} // namespace

ContentType::Format formatOf(const ByteSource& source, std::string_view nameType) {
    const ByteView head = source.view(0, std::min<std::uint64_t>(kHeadLength, source.size()));
    if (isPict(head.bytes())) {
        return Format::pict;
    }
    if (isXbitmap(head.bytes())) {
        return Format::xbitmap;
    }
    if (iso::isQuickTimeImage(source)) {
        return Format::quickTimeImage;
    }
    const bool signedAtTheEnd =
        source.size() >= kTgaFooter.size() &&
        source.view(source.size() - kTgaFooter.size(), kTgaFooter.size()).bytes() == kTgaFooter;
    if ((signedAtTheEnd || nameType == kTgaType) && isTgaHeader(head.bytes(), source.size())) {
        return Format::tga;
    }
    return Format::unknown;
}

} // namespace tarnvik::WeakSignatures
