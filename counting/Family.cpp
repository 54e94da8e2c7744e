#include "Family.h"

#include "MediaRecord.h"

#include <rapidjson/document.h>
#include <string>

namespace tarnvik {
namespace {

struct FamilyTexts {
    std::string_view raw;
    std::string_view display;
    std::string_view range;
};

constexpr std::array<FamilyTexts, allFamilies.size()> texts{{
    {"ultraWide", "Ultra Wide", "up to 20 mm"},
    {"wide", "Wide", "21 to 35 mm"},
    {"normal", "Normal", "36 to 69 mm"},
    {"tele", "Tele", "70 to 199 mm"},
    {"superTele", "Super Tele", "200 mm and more"},
    {"selfie", "Selfie", "front camera"},
    {"unknown", "Unknown", "no focal length data"},
}};

const FamilyTexts& textsOf(Family family) {
    return texts[static_cast<std::size_t>(family)];
}

} // namespace

std::string_view rawValue(Family family) {
    return textsOf(family).raw;
}
std::string_view displayName(Family family) {
    return textsOf(family).display;
}
std::string_view rangeDescription(Family family) {
    return textsOf(family).range;
}

std::optional<Family> familyFromRawValue(std::string_view text) {
    for (Family family : allFamilies) {
        if (rawValue(family) == text) {
            return family;
        }
    }
    return std::nullopt;
}

Family familyFromJson(const rapidjson::Value& value) {
    if (!value.IsString()) {
        throw DecodingError("A family is not text.");
    }
    const std::string_view text(value.GetString(), value.GetStringLength());
    if (const std::optional<Family> family = familyFromRawValue(text)) {
        return *family;
    }
    throw DecodingError("Cannot initialize Family from invalid text \"" + std::string(text) +
                        "\".");
}

} // namespace tarnvik
