#pragma once

#include "MediaRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <rapidjson/document.h>
#include <string>
#include <string_view>
#include <unicode/uversion.h>
#include <unordered_map>

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// How raw maker, model and lens texts become the names the user sees. Every function is pure,
// thread-safe and cheap on ASCII input (the common case); the two shared tables are built
// once, on first use.
namespace tarnvik::Naming {

// Where an Apple phone camera sits.
enum class Position { back, front };

// "back" or "front": the JSON form of a position and its part of a lens key.
std::string_view storedText(Position position);
// The position whose stored text this is; absent for any other text.
std::optional<Position> positionFromStoredText(std::string_view text);

// The parsed form of a lens description written by an Apple phone
// ("iPhone 12 Pro back triple camera 4.2mm f/1.6").
struct AppleLens {
    Position position = Position::back;
    std::string focalText;    // real focal length exactly as written before "mm", e.g. "4.2"
    std::string apertureText; // f-number exactly as written after "f/", e.g. "1.6"

    // focalText as a number; absent when it is not one.
    std::optional<double> focalValue() const;
    // focalMillimetres(focalText).
    std::int64_t millimetres() const;
    // "apple|" + position + "|" + millimetres + "|" + apertureText, e.g. "apple|back|7|1.78".
    std::string key() const;

    // Keys "position", "focalText", "apertureText", in this order.
    void writeJson(JsonWriter& writer) const;
    // Throws DecodingError when a key is missing, a value is not text, or the position is
    // neither "back" nor "front".
    static AppleLens fromJson(const rapidjson::Value& object);

    // Absent unless vendor(make) is exactly "Apple" and the lens model holds a match of the
    // lens pattern (the first match; the greedy ".*" takes the last "camera").
    static std::optional<AppleLens> parse(std::string_view lensModel, std::string_view make);

    // Texts compare by canonical equivalence, as everywhere in the library.
    friend bool operator==(const AppleLens& a, const AppleLens& b);
};

// Hardware identifier ("iPhone13,2") to marketing name ("iPhone 12"); exact, case-sensitive
// lookup of the whole model text. The views point at static text.
const std::unordered_map<std::string_view, std::string_view>& deviceNames();

// The lens pattern's ICU syntax; group 1 is the position word, 2 the focal length, 3 the
// f-number. The leading space is part of it.
inline constexpr std::string_view lensPatternText =
    " (back|front) .*camera ([0-9.]+)mm f/([0-9.]+)";
// The compiled pattern, shared and never modified: make a RegexMatcher per use.
const icu::RegexPattern& lensPattern();

// Vendor name of a maker text ("NIKON CORPORATION" -> "Nikon"); unknown makers come back
// unchanged (untrimmed, own case).
std::string vendor(std::string_view make);
// vendor(make), or vendor of the model's first word when the make is empty.
std::string vendorName(std::string_view make, std::string_view model);
// Camera display name ("Nikon D850", "iPhone 12", "Sony ILCE-7M3").
std::string cameraName(std::string_view make, std::string_view model);

// The one lens text that stands for a record's lens: the first non-empty of lensModel,
// lensID (unless it starts with "Unknown"), lens, lensInfo, lensSpec; else "Built-in lens"
// when the record has a focal length, else "No lens data". The view points into the record
// or at static text, so it lives as long as the record.
std::string_view rawLensString(const MediaRecord& record);
std::string_view rawLensString(const MediaRecord&& record) = delete;

// Whole millimetres of a focal text: floor(x + 0.5); 0 when the text is not a number, and
// also when the value is not finite or does not fit a signed 64-bit integer.
std::int64_t focalMillimetres(std::string_view focalText);

// "Front" for a front camera; else "Ultra Wide" up to 16 mm, "Wide" 17-35, "Tele" from 36.
std::string_view appleLabel(bool isFront, std::int64_t focal35);

} // namespace tarnvik::Naming

template <> struct std::hash<tarnvik::Naming::AppleLens> {
    std::size_t operator()(const tarnvik::Naming::AppleLens& lens) const noexcept;
};
