#pragma once

#include "ByteSource.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// ISO base media (ISO-BMFF) and QuickTime boxes: HEIF/AVIF images, Canon CR3, and movies.
// Every read is bounded by the source's size; malformed boxes end the walk, never the process.
namespace tarnvik::iso {

// The "ftyp" box: major brand and compatible brands (four-character codes).
struct FileType {
    std::string majorBrand;
    std::vector<std::string> compatibleBrands;
};
// Absent unless the first box is "ftyp".
std::optional<FileType> readFileType(const ByteSource& source);

// The metadata blocks of a still image held in ISO-BMFF.
struct ImageMetadata {
    // A TIFF structure (from its byte-order mark) whose IFD0 holds Make/Model and the Exif
    // IFD pointer: the primary item's Exif item for HEIF/AVIF, CMT1 for CR3.
    std::string tiff;
    // CR3 only: CMT2, a TIFF structure whose first IFD is the Exif IFD itself.
    std::string exifIfdTiff;
    // CR3 only: CMT3, the Canon maker note as a TIFF structure.
    std::string makerNoteTiff;
    // The primary item's XMP packet (HEIF/AVIF: the "mime" item of type
    // application/rdf+xml referring to it; CR3: the XMP uuid box).
    std::string xmp;
};
// Absent when the bytes do not start with an "ftyp" box; otherwise the blocks found (any of
// them may be empty).
std::optional<ImageMetadata> readImageMetadata(const ByteSource& source);

// One value of a QuickTime metadata item ("ilst" entry of an mdta-keyed "meta").
struct MetadataValue {
    enum class Type { text, integer, real, other };
    Type type = Type::other;
    std::string text;         // UTF-8 (type text)
    std::int64_t integer = 0; // signed or unsigned integers that fit (type integer)
    double real = 0;          // 32- or 64-bit floats (type real)
};

// mdta key (e.g. "com.apple.quicktime.make") to its value. When a key has several items (a
// key listed twice, or several "data" boxes), the last one in file order wins.
using MetadataItems = std::map<std::string, MetadataValue>;

struct MovieMetadata {
    // moov/meta, over the mdta items that some writers put in moov/udta/meta.
    MetadataItems assetItems;
    // The first "vide" track's meta (trak/meta, over trak/udta/meta); empty without a video
    // track.
    MetadataItems videoTrackItems;
    bool hasVideoTrack = false;
};
// Absent when the bytes are not an ISO-BMFF/QuickTime file with a "moov" box.
std::optional<MovieMetadata> readMovieMetadata(const ByteSource& source);

// A QuickTime image file: atoms of printable types, among them the image's description
// ("idsc", at least as long as its fixed fields) and its data ("idat").
bool isQuickTimeImage(const ByteSource& source);

} // namespace tarnvik::iso
