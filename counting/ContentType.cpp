#include "ContentType.h"

#include "UniformTypes.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tarnvik::ContentType {
namespace {

struct ExtensionEntry {
    std::string_view extension;
    std::string_view identifier;
    Conformance conformance;
};

constexpr Conformance image = Conformance::image;
constexpr Conformance movie = Conformance::movie;

// The picture and movie types that the system declares for these extensions. Extensions of
// other kinds of files (text, audio, documents) are not listed: they all read as "other".
constexpr std::array<ExtensionEntry, 90> kExtensions{{
    {"jpg", "public.jpeg", image},
    {"jpeg", "public.jpeg", image},
    {"jpe", "public.jpeg", image},
    {"png", "public.png", image},
    {"gif", "com.compuserve.gif", image},
    {"tif", "public.tiff", image},
    {"tiff", "public.tiff", image},
    {"bmp", "com.microsoft.bmp", image},
    {"dib", "com.microsoft.bmp", image},
    {"ico", "com.microsoft.ico", image},
    {"icns", "com.apple.icns", image},
    {"heic", "public.heic", image},
    {"heics", "public.heics", image},
    {"heif", "public.heif", image},
    {"hif", "public.heif", image},
    {"avif", "public.avif", image},
    {"avci", "public.avci", image},
    {"webp", "org.webmproject.webp", image},
    {"jxl", "public.jpeg-xl", image},
    {"jp2", "public.jpeg-2000", image},
    {"jpf", "public.jpeg-2000", image},
    {"jpx", "public.jpeg-2000", image},
    {"j2k", "public.jpeg-2000", image},
    {"j2c", "public.jpeg-2000", image},
    {"psd", "com.adobe.photoshop-image", image},
    {"psb", "com.adobe.photoshop-image", image}, // Photoshop's large document format
    {"tga", "com.truevision.tga-image", image},
    {"exr", "com.ilm.openexr-image", image},
    {"svg", "public.svg-image", image},
    {"svgz", "public.svg-image", image},
    {"pict", "com.apple.pict", image},
    {"pct", "com.apple.pict", image},
    {"pic", "com.apple.pict", image},
    {"qtif", "com.apple.quicktime-image", image},
    {"qti", "com.apple.quicktime-image", image},
    {"xbm", "public.xbitmap-image", image},
    {"mpo", "public.mpo-image", image},
    {"dng", "com.adobe.raw-image", image},
    {"cr2", "com.canon.cr2-raw-image", image},
    {"cr3", "com.canon.cr3-raw-image", image},
    {"crw", "com.canon.crw-raw-image", image},
    {"nef", "com.nikon.raw-image", image},
    {"nrw", "com.nikon.nrw-raw-image", image},
    {"arw", "com.sony.arw-raw-image", image},
    {"sr2", "com.sony.sr2-raw-image", image},
    {"srf", "com.sony.raw-image", image},
    {"raf", "com.fuji.raw-image", image},
    {"orf", "com.olympus.raw-image", image},
    {"rw2", "com.panasonic.rw2-raw-image", image},
    {"raw", "com.panasonic.raw-image", image},
    {"rwl", "com.leica.rwl-raw-image", image},
    {"pef", "com.pentax.raw-image", image},
    {"srw", "com.samsung.raw-image", image},
    {"iiq", "com.phaseone.raw-image", image},
    {"3fr", "com.hasselblad.3fr-raw-image", image},
    {"fff", "com.hasselblad.fff-raw-image", image},
    {"erf", "com.epson.raw-image", image},
    {"mrw", "com.konicaminolta.raw-image", image},
    {"mos", "com.leafamerica.raw-image", image},
    {"mef", "com.mamiya.raw-image", image},
    {"dcr", "com.kodak.raw-image", image},
    {"x3f", "com.sigma.raw-image", image},
    {"mov", "com.apple.quicktime-movie", movie},
    {"qt", "com.apple.quicktime-movie", movie},
    {"mp4", "public.mpeg-4", movie},
    {"mpg4", "public.mpeg-4", movie},
    {"m4v", "com.apple.m4v-video", movie},
    {"3gp", "public.3gpp", movie},
    {"3gpp", "public.3gpp", movie},
    {"sdv", "public.3gpp", movie},
    {"3g2", "public.3gpp2", movie},
    {"3gp2", "public.3gpp2", movie},
    {"avi", "public.avi", movie},
    {"vfw", "public.avi", movie},
    {"dv", "public.dv-movie", movie},
    {"dif", "public.dv-movie", movie},
    {"mpg", "public.mpeg", movie},
    {"mpeg", "public.mpeg", movie},
    {"mpe", "public.mpeg", movie},
    {"m2v", "public.mpeg-2-video", movie},
    {"ts", "public.mpeg-2-transport-stream", movie},
    {"mts", "public.avchd-mpeg-2-transport-stream", movie},
    {"m2ts", "public.avchd-mpeg-2-transport-stream", movie},
    {"flc", "public.flc-animation", movie},
    {"fli", "public.flc-animation", movie},
    {"webm", "org.webmproject.webm", movie},
    {"flv", "com.adobe.flash.video", movie},
    {"wmv", "com.microsoft.windows-media-wmv", movie},
    {"asf", "com.microsoft.advanced-systems-format", movie},
    {"mxf", "org.smpte.mxf", movie},
}};

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::uint32_t littleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::uint32_t(std::uint8_t(bytes[at + i])) << (8 * i);
    }
    return value;
}

bool isBmp(std::string_view head) {
    if (head.size() < 18 || !head.starts_with("BM")) {
        return false;
    }
    // "BM" alone is too common a start; the size of the info header that follows is not.
    constexpr std::array<std::uint32_t, 8> infoSizes{12, 16, 40, 52, 56, 64, 108, 124};
    return std::ranges::find(infoSizes, littleEndian32(head, 14)) != infoSizes.end();
}

bool isIco(std::string_view head) {
    return head.size() >= 10 && head.substr(0, 4) == std::string_view("\0\0\1\0", 4) &&
           (head[4] != 0 || head[5] != 0) && head[9] == 0;
}

Format tiffFormat(std::string_view head) {
    if (head.size() >= 10 && head.substr(8, 2) == "CR" && head[0] == 'I') {
        return Format::cr2;
    }
    if (head.size() >= 12 && head.substr(8, 4) == "IIII") {
        return Format::iiq;
    }
    return Format::tiff;
}

struct Signature {
    std::string_view bytes;
    std::size_t offset;
    Format format;
};

using namespace std::string_view_literals;

constexpr std::array<Signature, 21> kSignatures{{
    {"\xFF\xD8\xFF"sv, 0, Format::jpeg},
    {"\x89PNG\r\n\x1A\n"sv, 0, Format::png},
    {"GIF87a"sv, 0, Format::gif},
    {"GIF89a"sv, 0, Format::gif},
    {"IIRO"sv, 0, Format::orf},
    {"IIRS"sv, 0, Format::orf},
    {"MMOR"sv, 0, Format::orf},
    {"IIU\0"sv, 0, Format::rw2},
    {"ftyp"sv, 4, Format::isoBmff},
    {"\xFF\x0A"sv, 0, Format::jpegXl},
    {"\0\0\0\x0CJXL \r\n\x87\n"sv, 0, Format::jpegXlContainer},
    {"\0\0\0\x0CjP  \r\n\x87\n"sv, 0, Format::jpeg2000},
    {"\xFF\x4F\xFF\x51"sv, 0, Format::jpeg2000},
    {"FUJIFILMCCD-RAW"sv, 0, Format::raf},
    {"\0MRM"sv, 0, Format::mrw},
    {"FOVb"sv, 0, Format::x3f},
    {"II\x1A\0\0\0HEAPCCDR"sv, 0, Format::crw},
    {"8BPS"sv, 0, Format::psd},
    {"icns"sv, 0, Format::icns},
    {"\x76\x2F\x31\x01"sv, 0, Format::openExr},
    {"WEBP"sv, 8, Format::webp},
}};

// A type identifier by some key: an ISO major brand, a maker's name.
struct NamedType {
    std::string_view key;
    std::string_view identifier;
};

constexpr std::array<NamedType, 16> kBrands{{
    {"heic", "public.heic"},
    {"heix", "public.heic"},
    {"heim", "public.heic"},
    {"heis", "public.heic"},
    {"hevc", "public.heics"},
    {"hevx", "public.heics"},
    {"hevm", "public.heics"},
    {"hevs", "public.heics"},
    {"mif1", "public.heif"},
    {"msf1", "public.heif"},
    {"miaf", "public.heif"},
    {"heif", "public.heif"},
    {"avif", "public.avif"},
    {"avis", "public.avif"},
    {"avci", "public.avci"},
    {"crx ", "com.canon.cr3-raw-image"},
}};

// The raws that are plain TIFF files are told apart by their maker.
constexpr std::array<NamedType, 11> kMakers{{
    {"NIKON", "com.nikon.raw-image"},
    {"SONY", "com.sony.arw-raw-image"},
    {"PENTAX", "com.pentax.raw-image"},
    {"RICOH", "com.pentax.raw-image"},
    {"SAMSUNG", "com.samsung.raw-image"},
    {"Hasselblad", "com.hasselblad.3fr-raw-image"},
    {"SEIKO EPSON", "com.epson.raw-image"},
    {"Leaf", "com.leafamerica.raw-image"},
    {"Phase One", "com.phaseone.raw-image"},
    {"EASTMAN KODAK", "com.kodak.raw-image"},
    {"Mamiya", "com.mamiya.raw-image"},
}};

} // namespace

static_assert(std::ranges::all_of(kExtensions,
                                  [](const ExtensionEntry& entry) {
                                      return !entry.extension.empty() &&
                                             std::ranges::none_of(entry.extension, [](char c) {
                                                 return c >= 'A' && c <= 'Z';
                                             });
                                  }),
              "extensions are looked up by their lower-case first letter");

std::optional<ExtensionType> forExtension(std::string_view extension) {
    // Every file of a scan asks; the table's extensions are lower case, so the first letter
    // rules out most of them before a whole comparison.
    const char first = extension.empty() ? '\0' : asciiLower(extension.front());
    for (const ExtensionEntry& entry : kExtensions) {
        if (entry.extension.front() == first && equalIgnoringCase(entry.extension, extension)) {
            return ExtensionType{entry.identifier, entry.conformance};
        }
    }
    return std::nullopt;
}

std::string_view mimeTypeOrIdentifier(std::string_view identifier) {
    return UniformTypes::preferredMimeType(identifier).value_or(identifier);
}

Format formatOf(std::string_view head) {
    if (head.starts_with("II*\0"sv) || head.starts_with("MM\0*"sv)) {
        return tiffFormat(head);
    }
    if (head.starts_with("II+\0"sv) || head.starts_with("MM\0+"sv)) {
        return Format::tiff; // BigTIFF
    }
    for (const Signature& signature : kSignatures) {
        if (head.size() >= signature.offset + signature.bytes.size() &&
            head.substr(signature.offset, signature.bytes.size()) == signature.bytes &&
            (signature.format != Format::webp || head.starts_with("RIFF"))) {
            return signature.format;
        }
    }
    if (isBmp(head)) {
        return Format::bmp;
    }
    return isIco(head) ? Format::ico : Format::unknown;
}

std::string_view identifierOf(Format format) {
    switch (format) {
    case Format::jpeg:
        return "public.jpeg";
    case Format::png:
        return "public.png";
    case Format::gif:
        return "com.compuserve.gif";
    case Format::bmp:
        return "com.microsoft.bmp";
    case Format::webp:
        return "org.webmproject.webp";
    case Format::jpegXl:
    case Format::jpegXlContainer:
        return "public.jpeg-xl";
    case Format::jpeg2000:
        return "public.jpeg-2000";
    case Format::raf:
        return "com.fuji.raw-image";
    case Format::mrw:
        return "com.konicaminolta.raw-image";
    case Format::x3f:
        return "com.sigma.raw-image";
    case Format::crw:
        return "com.canon.crw-raw-image";
    case Format::psd:
        return "com.adobe.photoshop-image";
    case Format::ico:
        return "com.microsoft.ico";
    case Format::icns:
        return "com.apple.icns";
    case Format::openExr:
        return "com.ilm.openexr-image";
    case Format::tga:
        return "com.truevision.tga-image";
    case Format::pict:
        return "com.apple.pict";
    case Format::quickTimeImage:
        return "com.apple.quicktime-image";
    case Format::xbitmap:
        return "public.xbitmap-image";
    case Format::cr2:
        return "com.canon.cr2-raw-image";
    case Format::orf:
        return "com.olympus.raw-image";
    case Format::iiq:
        return "com.phaseone.raw-image";
    case Format::unknown:
    case Format::tiff:
    case Format::rw2:
    case Format::isoBmff:
        break;
    }
    return {};
}

std::string_view isoImageType(std::string_view majorBrand) {
    const auto found = std::ranges::find(kBrands, majorBrand, &NamedType::key);
    return found == kBrands.end() ? std::string_view() : found->identifier;
}

std::string_view tiffType(const TiffTraits& traits) {
    if (traits.dngVersion) {
        return "com.adobe.raw-image";
    }
    if (traits.format == Format::rw2) {
        return startsWithIgnoringCase(traits.make, "LEICA") ? "com.leica.rwl-raw-image"
                                                            : "com.panasonic.rw2-raw-image";
    }
    if (const std::string_view known = identifierOf(traits.format); !known.empty()) {
        return known;
    }
    if (!traits.sensorData) {
        return "public.tiff";
    }
    for (const NamedType& maker : kMakers) {
        if (startsWithIgnoringCase(traits.make, maker.key)) {
            return maker.identifier;
        }
    }
    return "public.tiff";
}

} // namespace tarnvik::ContentType
