#pragma once

#include "ByteSource.h"
#include "ImageProperties.h"
#include "MediaRecord.h"
#include "TextScratch.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Turns one picture or movie file into a media record. Holds no state: every function may run
// on any thread at the same time for different files. Only metadata is read, never pixels,
// and every read is bounded by the file's size.
namespace tarnvik::MetadataReader {

enum class Kind { image, movie, other };

// The kind of a file by its name's extension alone.
Kind kind(const std::filesystem::path& file);
// The same for a file's name or path given as text.
Kind kindOfName(std::string_view file);

// Reads a file by its kind: absent for `other` and for a picture without readable properties.
std::optional<MediaRecord> read(const std::filesystem::path& file);

// Absent when the content is not a picture format we know or the file cannot be read.
std::optional<MediaRecord> readImage(const std::filesystem::path& file);

// Never fails: a file that is not a readable movie gives its name and MIME type only.
MediaRecord readMovie(const std::filesystem::path& file);

// The same two for a file already opened (a closed source reads as an unreadable file), named
// by its last path component. Given `texts`, the record's texts are held there.
std::optional<MediaRecord> readImage(const FileByteSource& source, std::string_view fileName,
                                     TextScratch* texts = nullptr);
MediaRecord readMovie(const FileByteSource& source, std::string_view fileName,
                      TextScratch* texts = nullptr);

// The record of a picture whose properties are known (what readImage does after reading).
MediaRecord imageRecord(std::string_view fileName, const ImageProperties& properties,
                        TextScratch* texts = nullptr);

// The three clean-up rules for values taken from picture metadata. The text is a view of the
// value's own.
std::string_view stringValue(const PropertyValue& value);
std::optional<double> doubleValue(const PropertyValue& value);
// "24-70mm f/2.8" from four numbers; empty unless the value is a list of exactly four.
std::string lensSpecText(const PropertyValue& value);

} // namespace tarnvik::MetadataReader
