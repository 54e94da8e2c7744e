#pragma once

#include "ByteSource.h"
#include "ImageProperties.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnvik {

// Reads the image directories of a TIFF structure: a TIFF file (classic or BigTIFF) or a raw
// built on TIFF, or the Exif block of a JPEG, PNG, WebP or HEIF picture. Every read is bounded
// by the source; directory chains are followed with a cycle guard and entry counts are capped.
class TiffReader {
public:
    // A TIFF header (or BigTIFF's, or one of the raw variants: "IIRO", "MMOR", "IIU") at
    // `base`; offsets in the structure count from there.
    static std::optional<TiffReader> open(const ByteSource& source, std::uint64_t base = 0);

    // What IFD0 says beyond the picture's properties.
    struct Findings {
        ByteView xmp;            // the XMP packet of tag 700, while the source lives
        bool dngVersion = false; // a DNG
        bool sensorData = false; // some image directory holds raw sensor data
        // Panasonic's JPEG preview (tag 0x2E), whose Exif data has what the raw's lacks.
        std::uint64_t previewAt = 0;
        std::uint64_t previewLength = 0;
    };

    // IFD0's Make and Model, then the Exif IFD it points to (with the Apple maker note).
    // Looking for sensor data walks the other image directories as well.
    Findings readPrimary(ImageProperties& properties, bool lookForSensorData) const;

    // Reads the first directory as the Exif IFD itself (Canon CR3 keeps it apart).
    void readFirstAsExif(ImageProperties& properties) const;

private:
    struct Entry {
        std::uint16_t tag = 0;
        std::uint16_t type = 0;
        std::uint64_t count = 0;
        std::uint64_t valueAt = 0; // absolute position of the value in the source
    };
    // Entries are decoded as they are looked at: most of them are of no interest.
    struct Directory {
        ByteView table;       // the entries, entrySize() bytes each
        std::uint64_t at = 0; // where the entries start in the source
        std::uint64_t count = 0;
        std::uint64_t next = 0; // offset of the next directory in the chain, 0 at its end
    };

    TiffReader(const ByteSource& source, std::uint64_t base, bool bigEndian,
               std::uint64_t firstDirectory, std::uint64_t offsetSize = 4)
        : source_(source), base_(base), bigEndian_(bigEndian), firstDirectory_(firstDirectory),
          offsetSize_(offsetSize) {}

    // BigTIFF widens offsets, counts and the entry count of a directory to 8 bytes.
    std::uint64_t countSize() const { return offsetSize_ == 8 ? 8 : 2; }
    std::uint64_t entrySize() const { return 4 + 2 * offsetSize_; }

    std::optional<Directory> directory(std::uint64_t offset) const;
    std::uint16_t tagAt(const Directory& directory, std::uint64_t index) const;
    Entry entryAt(const Directory& directory, std::uint64_t index) const;
    PropertyValue value(const Entry& entry) const;
    PropertyValue element(const char* raw, std::uint16_t type) const;
    std::vector<std::uint64_t> offsets(const Entry& entry) const;
    ByteView rawBytes(const Entry& entry, std::uint64_t limit) const;
    std::uint64_t number(const char* bytes, std::size_t size) const;

    void readExif(std::uint64_t offset, ImageProperties& properties) const;
    void readMakerNote(const Entry& entry, ImageProperties& properties) const;
    bool holdsSensorData(const Directory& first) const;

    const ByteSource& source_;
    std::uint64_t base_;
    bool bigEndian_;
    std::uint64_t firstDirectory_;
    std::uint64_t offsetSize_;
};

} // namespace tarnvik
