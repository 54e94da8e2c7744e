#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <rapidjson/fwd.h>
#include <string_view>

namespace tarnvik {

// The focal-length family of a lens. The order of the cases is the order of every family list,
// chart and export, and the order of comparison.
enum class Family { ultraWide, wide, normal, tele, superTele, selfie, unknown };

inline constexpr std::array<Family, 7> allFamilies{
    Family::ultraWide, Family::wide,   Family::normal, Family::tele,
    Family::superTele, Family::selfie, Family::unknown};

// The stored text, equal to the case name ("ultraWide").
std::string_view rawValue(Family family);
// The family whose stored text this is (case-sensitive); absent for any other text.
std::optional<Family> familyFromRawValue(std::string_view text);
// A family's JSON form is its stored text. Throws DecodingError when `value` is not text or
// names no family.
Family familyFromJson(const rapidjson::Value& value);

// English texts; the application shows its own localized ones.
std::string_view displayName(Family family);
std::string_view rangeDescription(Family family);

} // namespace tarnvik

template <> struct std::hash<tarnvik::Family> {
    std::size_t operator()(tarnvik::Family family) const noexcept {
        return std::hash<std::string_view>{}(tarnvik::rawValue(family));
    }
};
