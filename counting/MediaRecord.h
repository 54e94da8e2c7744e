#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <rapidjson/document.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarnvik {

class JsonWriter;

// A JSON document that does not have the shape a type requires.
class DecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The metadata of one picture or video. Empty text means a missing value.
struct MediaRecord {
    std::string fileName;
    std::string mimeType;
    std::string make;
    std::string model;
    std::string lensMake;
    std::string lensModel;
    std::string lensID;
    std::string lens;
    std::string lensInfo;
    std::string lensSpec;
    std::optional<double> focalLength;
    std::optional<std::int64_t> focalLength35;
    std::optional<double> fNumber;
    std::string dateTimeOriginal;
    std::string contentIdentifier;

    bool isVideo() const;

    // Texts compare by canonical equivalence; numbers compare numerically, so NaN != NaN.
    friend bool operator==(const MediaRecord& a, const MediaRecord& b);

    // Writes one JSON object with its keys in sorted order (Foundation's: case-insensitive,
    // "fileName" before "fNumber"); absent numbers have no key, and neither have NaN or
    // infinite ones, which JSON cannot hold.
    void writeJson(JsonWriter& writer) const;
    // Throws DecodingError when a text key is missing or a value has the wrong type.
    static MediaRecord fromJson(const rapidjson::Value& object);
    // Whether fromJson reads the member of this key; a streaming reader skips the others.
    static bool isJsonKey(std::string_view key);

    std::string tabSeparatedLine() const;
    static std::optional<MediaRecord> fromTabSeparatedLine(std::string_view line);
};

// "%.4f" without trailing zeros or a trailing point, whatever the locale.
std::string formatDecimal(double value);

} // namespace tarnvik

template <> struct std::hash<tarnvik::MediaRecord> {
    std::size_t operator()(const tarnvik::MediaRecord& record) const noexcept;
};
