#pragma once

#include "RecordText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <rapidjson/document.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarnvik {

class JsonWriter;
class RecordBlock;

// A JSON document that does not have the shape a type requires.
class DecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The metadata of one picture or video. Empty text means a missing value. Its texts are
// RecordTexts: a record of a RecordBlock shares the block's copies, and must not outlive it.
struct MediaRecord {
    RecordText fileName;
    RecordText mimeType;
    RecordText make;
    RecordText model;
    RecordText lensMake;
    RecordText lensModel;
    RecordText lensID;
    RecordText lens;
    RecordText lensInfo;
    RecordText lensSpec;
    std::optional<double> focalLength;
    std::optional<std::int64_t> focalLength35;
    std::optional<double> fNumber;
    RecordText dateTimeOriginal;
    RecordText contentIdentifier;

    bool isVideo() const;

    // Texts compare by canonical equivalence; numbers compare numerically, so NaN != NaN.
    friend bool operator==(const MediaRecord& a, const MediaRecord& b);

    // Writes one JSON object with its keys in sorted order (Foundation's: case-insensitive,
    // "fileName" before "fNumber"); absent numbers have no key, and neither have NaN or
    // infinite ones, which JSON cannot hold.
    void writeJson(JsonWriter& writer) const;
    // Throws DecodingError when a text key is missing or a value has the wrong type.
    static MediaRecord fromJson(const rapidjson::Value& object);
    // The same with texts held by `block`, to be added to it.
    static MediaRecord fromJson(const rapidjson::Value& object, RecordBlock& block);

    // The keys fromJson reads, each at an index of its own below jsonKeyCount; a streaming
    // reader skips the members of the others, for which jsonKeyIndex answers jsonKeyCount.
    static constexpr std::size_t jsonKeyCount = 15;
    static std::size_t jsonKeyIndex(std::string_view key);
    // The values of an object's members by the index of their key, null for a key it lacks.
    using JsonMembers = std::array<const rapidjson::Value*, jsonKeyCount>;
    // The record of an object of these members, with texts held by `block`, as fromJson makes
    // it from the object: for a reader that finds the members itself.
    static MediaRecord fromJson(const JsonMembers& members, RecordBlock& block);

    std::string tabSeparatedLine() const;
    static std::optional<MediaRecord> fromTabSeparatedLine(std::string_view line);
};

// Equal, but texts byte for byte: a record read again is kept only when identical, as a name
// spelled in another Unicode form names another file.
bool identical(const MediaRecord& a, const MediaRecord& b);

// The twelve texts, in field order; the numbers sit between lensSpec and dateTimeOriginal.
inline constexpr std::array<RecordText MediaRecord::*, 12> recordTexts = {
    &MediaRecord::fileName,
    &MediaRecord::mimeType,
    &MediaRecord::make,
    &MediaRecord::model,
    &MediaRecord::lensMake,
    &MediaRecord::lensModel,
    &MediaRecord::lensID,
    &MediaRecord::lens,
    &MediaRecord::lensInfo,
    &MediaRecord::lensSpec,
    &MediaRecord::dateTimeOriginal,
    &MediaRecord::contentIdentifier};

// "%.4f" without trailing zeros or a trailing point, whatever the locale.
std::string formatDecimal(double value);

} // namespace tarnvik

template <> struct std::hash<tarnvik::MediaRecord> {
    std::size_t operator()(const tarnvik::MediaRecord& record) const noexcept;
};
