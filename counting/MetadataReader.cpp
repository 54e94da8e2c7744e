/*
 * Builds a media record from one file, choosing a reader by the file name's extension. Pictures go
 * through ImageContainers over a prefetched window, and their properties are then cleaned by
 * stringValue, doubleValue and lensSpecText. Movies go through iso::readMovieMetadata, and a few
 * asset and video-track items are copied in. When a TextScratch is given, every text is held
 * there; otherwise each record owns its texts.
 */
#include "MetadataReader.h"

#include "ContentType.h"
#include "ImageContainers.h"
#include "IsoMedia.h"
#include "PrefetchedByteSource.h"
#include "TextRules.h"
#include "UniformTypes.h"

#include <cmath>

namespace tarnvik::MetadataReader {
namespace {

// How much of a file one read fetches. A picture's metadata mostly sits in its first few KiB
// (a larger Exif block is read on its own). A movie is walked box header by box header, and
// its moov box, often at the end, is read in one piece.
constexpr std::size_t kImageWindow = 16u << 10;
// A small window is enough because a movie is read one box header at a time.
constexpr std::size_t kMovieWindow = 4u << 10;

// The last component and its extension, as path::filename() and path::extension() give them,
// without building path objects: this runs for every file of a scan.
std::string_view nameOf(std::string_view path) {
    // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole text is the name.
    return path.substr(path.rfind('/') + 1);
}

std::optional<ContentType::ExtensionType> extensionType(std::string_view file) {
    const std::string_view name = nameOf(file);
    // For example, "IMG_1.HEIC" gives "HEIC"; "archive.tar.gz" gives only "gz".
    const std::size_t dot = name.rfind('.');
    // No dot, a leading dot only (".jpg" is a hidden file's name), or a name that ends in one.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return std::nullopt;
    }
    return ContentType::forExtension(name.substr(dot + 1));
}

std::string_view movieText(const iso::MetadataValue& value) {
    return value.type == iso::MetadataValue::Type::text ? std::string_view(value.text)
                                                        : std::string_view();
}

// A text of a record being read, held by `texts` when there are some.
RecordText recordText(TextScratch* texts, std::string_view text) {
    // Without scratch, the record owns a copy of the text.
    return texts ? texts->hold(text) : RecordText(text);
}

// What a number object's own conversion to an integer gives; absent for a value that has
// no integer (text, or a float that is not finite or too large).
std::optional<std::int64_t> movieInteger(const iso::MetadataValue& value) {
    switch (value.type) {
    case iso::MetadataValue::Type::integer:
        return value.integer;
    case iso::MetadataValue::Type::real:
        // Below 2^63, the conversion truncates toward zero and fits in int64_t; values from -2^63
        // down, and NaN, have no integer.
        if (std::isfinite(value.real) && std::abs(value.real) < 9223372036854775808.0) {
            return std::int64_t(value.real);
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void applyAssetItems(const iso::MetadataItems& items, MediaRecord& record, TextScratch* texts) {
    const std::pair<const char*, RecordText MediaRecord::*> fields[] = {
        {"com.apple.quicktime.make", &MediaRecord::make},
        {"com.apple.quicktime.model", &MediaRecord::model},
        {"com.apple.quicktime.content.identifier", &MediaRecord::contentIdentifier},
        {"com.apple.quicktime.creationdate", &MediaRecord::dateTimeOriginal},
    };
    for (const auto& [key, field] : fields) {
        // Only keys that are present overwrite a field; an item that is not text sets the field to
        // empty.
        if (const auto item = items.find(key); item != items.end()) {
            record.*field = recordText(texts, movieText(item->second));
        }
    }
}

void applyTrackItems(const iso::MetadataItems& items, MediaRecord& record, TextScratch* texts) {
    if (const auto lens = items.find("com.apple.quicktime.camera.lens_model");
        lens != items.end()) {
        record.lensModel = recordText(texts, movieText(lens->second));
    }
    // A non-numeric value or one out of range leaves focalLength35 absent.
    const auto focal = items.find("com.apple.quicktime.camera.focal_length.35mm_equivalent");
    if (focal != items.end()) {
        if (const auto value = movieInteger(focal->second)) {
            record.focalLength35 = *value;
        }
    }
}

} // namespace

Kind kind(const std::filesystem::path& file) {
    return kindOfName(file.native());
}

Kind kindOfName(std::string_view file) {
    const auto type = extensionType(file);
    if (!type) {
        return Kind::other;
    }
    // Any known extension that does not conform to image is treated as a movie.
    return type->conformance == ContentType::Conformance::image ? Kind::image : Kind::movie;
}

std::optional<MediaRecord> read(const std::filesystem::path& file) {
    switch (kind(file)) {
    case Kind::image:
        return readImage(file);
    case Kind::movie:
        return readMovie(file);
    case Kind::other:
        break;
    }
    return std::nullopt;
}

std::optional<MediaRecord> readImage(const std::filesystem::path& file) {
    return readImage(FileByteSource(file.native()), nameOf(file.native()));
}

MediaRecord readMovie(const std::filesystem::path& file) {
    return readMovie(FileByteSource(file.native()), nameOf(file.native()));
}

std::optional<MediaRecord> readImage(const FileByteSource& source, std::string_view fileName,
                                     TextScratch* texts) {
    if (!source.isOpen()) {
        return std::nullopt;
    }
    const auto type = extensionType(fileName);
    // The extension's type identifier is passed when known, and an empty one otherwise.
    const auto properties = ImageContainers::read(PrefetchedByteSource(source, kImageWindow),
                                                  type ? type->identifier : std::string_view());
    if (!properties) {
        return std::nullopt;
    }
    return imageRecord(fileName, *properties, texts);
}

MediaRecord readMovie(const FileByteSource& source, std::string_view fileName, TextScratch* texts) {
    MediaRecord record;
    // Name and MIME type are set before anything is read, so every path below returns at least
    // these.
    record.fileName = recordText(texts, fileName);
    const auto type = extensionType(fileName);
    const auto mimeType = type ? UniformTypes::preferredMimeType(type->identifier) : std::nullopt;
    // "video/unknown" is used when the extension has no preferred MIME type.
    record.mimeType = recordText(texts, mimeType.value_or("video/unknown"));
    // A closed source or unreadable metadata leaves only the name and MIME type.
    const auto metadata = source.isOpen()
                              ? iso::readMovieMetadata(PrefetchedByteSource(source, kMovieWindow))
                              : std::nullopt;
    if (metadata) {
        applyAssetItems(metadata->assetItems, record, texts);
        // Track items come only from a video track; asset items apply to every movie read.
        if (metadata->hasVideoTrack) {
            applyTrackItems(metadata->videoTrackItems, record, texts);
        }
    }
    return record;
}

MediaRecord imageRecord(std::string_view fileName, const ImageProperties& properties,
                        TextScratch* texts) {
    const auto hold = [texts](std::string_view value) { return recordText(texts, value); };
    MediaRecord record;
    record.fileName = hold(fileName);
    // With no type identifier, mimeType stays empty.
    if (!properties.typeIdentifier.empty()) {
        record.mimeType = hold(ContentType::mimeTypeOrIdentifier(properties.typeIdentifier));
    }
    record.make = hold(stringValue(properties.tiff.make));
    record.model = hold(stringValue(properties.tiff.model));
    record.lensMake = hold(stringValue(properties.exif.lensMake));
    record.lensModel = hold(stringValue(properties.exif.lensModel));
    // The auxiliary lens model goes in lensID only when it adds something; a value canonically
    // equal to lensModel is dropped.
    const std::string_view auxLens = stringValue(properties.exifAux.lensModel);
    if (!auxLens.empty() && !text::canonicallyEqual(auxLens, record.lensModel)) {
        record.lensID = hold(auxLens);
    }
    record.lensInfo = hold(lensSpecText(properties.exifAux.lensInfo));
    record.lensSpec = hold(lensSpecText(properties.exif.lensSpecification));
    record.focalLength = doubleValue(properties.exif.focalLength);
    // Rounded to an integer, for example 26.4 to 26; if rounding gives no integer, the field stays
    // absent.
    if (const auto focal35 = doubleValue(properties.exif.focalLenIn35mmFilm)) {
        record.focalLength35 = text::roundedInteger(*focal35);
    }
    record.fNumber = doubleValue(properties.exif.fNumber);
    record.dateTimeOriginal = hold(stringValue(properties.exif.dateTimeOriginal));
    record.contentIdentifier = hold(stringValue(properties.makerApple.contentIdentifier));
    return record;
}

std::string_view stringValue(const PropertyValue& value) {
    if (value.type != PropertyValue::Type::text) {
        return {};
    }
    const std::string_view trimmed = text::trimmed(value.text);
    // These placeholder texts count as missing values.
    return trimmed == "N/A" || trimmed == "-" ? std::string_view() : trimmed;
}

std::optional<double> doubleValue(const PropertyValue& value) {
    switch (value.type) {
    case PropertyValue::Type::number:
        return value.number;
    case PropertyValue::Type::text:
        // A text that does not parse as a number gives an absent value.
        return text::parseDouble(value.text);
    default:
        return std::nullopt;
    }
}

std::string lensSpecText(const PropertyValue& value) {
    if (value.type != PropertyValue::Type::list || value.list.size() != 4) {
        return {};
    }
    const auto minFocal = doubleValue(value.list[0]);
    const auto maxFocal = doubleValue(value.list[1]);
    const auto minAperture = doubleValue(value.list[2]);
    const auto maxAperture = doubleValue(value.list[3]);
    // Without both focal lengths there is no spec; missing apertures only drop the " f/" part.
    if (!minFocal || !maxFocal) {
        return {};
    }
    std::string spec = formatDecimal(*minFocal);
    // Equal focal lengths give one number: [50, 50, 1.8, 1.8] becomes "50mm f/1.8".
    if (!(*maxFocal == *minFocal)) {
        spec += '-';
        spec += formatDecimal(*maxFocal);
    }
    spec += "mm";
    // A zero or absent minimum aperture drops the aperture part: [24, 70, 0, 0] becomes "24-70mm".
    if (minAperture && *minAperture > 0) {
        spec += " f/";
        spec += formatDecimal(*minAperture);
        // The maximum aperture is added only when it is present, positive and different from the
        // minimum: [24, 70, 2.8, 4] becomes "24-70mm f/2.8-4".
        if (maxAperture && *maxAperture != *minAperture && *maxAperture > 0) {
            spec += '-';
            spec += formatDecimal(*maxAperture);
        }
    }
    return spec;
}

} // namespace tarnvik::MetadataReader
