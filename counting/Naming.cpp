#include "Naming.h"

#include "Hasher.h"
#include "JsonFields.h"
#include "JsonWriter.h"
#include "TextRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace tarnvik::Naming {

namespace {

struct VendorRule {
    std::string_view prefix; // of the lower-cased make
    std::string_view name;
};

constexpr std::array<VendorRule, 11> vendorRules = {{
    {"nikon", "Nikon"},
    {"fujifilm", "Fujifilm"},
    {"leica", "Leica"},
    {"canon", "Canon"},
    {"sony", "Sony"},
    {"olympus", "OM System"},
    {"om digital", "OM System"},
    {"panasonic", "Panasonic"},
    {"ricoh", "Ricoh"},
    {"samsung", "Samsung"},
    {"google", "Google"},
}};

constexpr std::size_t longestVendorPrefix = 10; // "om digital"

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

template <typename StartsWith>
std::string_view vendorOfLowered(bool isApple, StartsWith startsWith) {
    if (isApple) {
        return "Apple";
    }
    for (const VendorRule& rule : vendorRules) {
        if (startsWith(rule.prefix)) {
            return rule.name;
        }
    }
    return {};
}

// The vendor name, or the make itself when no rule holds. Makes are nearly always ASCII: then
// only the first bytes are lower-cased, on the stack, and since the byte after the longest
// prefix is ASCII too, a byte comparison decides each prefix test.
std::string_view vendorView(std::string_view make) {
    std::array<char, longestVendorPrefix + 1> head{};
    const std::size_t n = std::min(make.size(), head.size());
    std::string_view found;
    if (text::isAscii(make.substr(0, n))) {
        std::transform(make.begin(), make.begin() + static_cast<std::ptrdiff_t>(n), head.begin(),
                       asciiLower);
        const std::string_view lowered(head.data(), n);
        found =
            vendorOfLowered(make.size() == 5 && lowered == "apple",
                            [&](std::string_view prefix) { return lowered.starts_with(prefix); });
    } else {
        const std::string lowered = text::lowercased(make);
        found =
            vendorOfLowered(text::canonicallyEqual(lowered, "apple"), [&](std::string_view prefix) {
                return text::hasCharacterPrefix(lowered, prefix);
            });
    }
    return found.empty() ? make : found;
}

std::string_view firstWord(std::string_view model) {
    const std::size_t start = model.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return {};
    }
    const std::size_t end = model.find(' ', start);
    return model.substr(start, end == std::string_view::npos ? end : end - start);
}

// ASCII without CR: every byte is one character and lower-casing is per byte.
bool isPlain(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\r'; });
}

// When the lower-cased model starts with the lower-cased prefix: how many bytes of the model
// its first characterCount(prefix) characters take.
std::optional<std::size_t> prefixLength(std::string_view model, std::string_view prefix) {
    if (isPlain(model) && isPlain(prefix)) {
        const bool starts =
            prefix.size() <= model.size() &&
            std::equal(prefix.begin(), prefix.end(), model.begin(),
                       [](char a, char b) { return asciiLower(a) == asciiLower(b); });
        return starts ? std::optional(prefix.size()) : std::nullopt;
    }
    if (!text::hasCharacterPrefix(text::lowercased(model), text::lowercased(prefix))) {
        return std::nullopt;
    }
    return model.size() - text::droppingCharacters(model, text::characterCount(prefix)).size();
}

std::string joined(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out += a;
    out += b;
    return out;
}

// The Apple model text that names the camera: the marketing name of a hardware identifier,
// without a trailing parenthesised part ("iPhone 15 Pro (Back)").
std::string_view appleModel(std::string_view model) {
    const auto& names = deviceNames();
    if (const auto found = names.find(model); found != names.end()) {
        model = found->second;
    }
    const std::size_t open = model.find(" (");
    if (open != std::string_view::npos && model.ends_with(')')) {
        model = model.substr(0, open);
    }
    return model;
}

bool isLineTerminator(char c) {
    return c >= '\n' && c <= '\r'; // LF, VT, FF, CR: where ICU's "." stops
}

std::size_t digitRun(std::string_view s, std::size_t from) {
    std::size_t end = from;
    while (end < s.size() && ((s[end] >= '0' && s[end] <= '9') || s[end] == '.')) {
        ++end;
    }
    return end;
}

// Digits "mm f/" digits after the "camera " at `at`; fills the two digit runs.
bool matchesTail(std::string_view s, std::size_t at, std::string_view& focal,
                 std::string_view& aperture) {
    const std::size_t focalStart = at + 7;
    const std::size_t focalEnd = digitRun(s, focalStart);
    if (focalEnd == focalStart || s.substr(focalEnd, 5) != "mm f/") {
        return false;
    }
    const std::size_t apertureStart = focalEnd + 5;
    const std::size_t apertureEnd = digitRun(s, apertureStart);
    if (apertureEnd == apertureStart) {
        return false;
    }
    focal = s.substr(focalStart, focalEnd - focalStart);
    aperture = s.substr(apertureStart, apertureEnd - apertureStart);
    return true;
}

// Where the last "camera" with a valid tail starts in [from, lineEnd); npos when none does.
std::size_t lastTail(std::string_view s, std::size_t from, std::size_t lineEnd,
                     std::string_view& focal, std::string_view& aperture) {
    constexpr std::string_view word = "camera ";
    if (lineEnd - from < word.size()) {
        return std::string_view::npos;
    }
    for (std::size_t at = lineEnd - word.size();
         (at = s.rfind(word, at)) != std::string_view::npos && at >= from; --at) {
        if (matchesTail(s, at, focal, aperture)) {
            return at;
        }
        if (at == 0) {
            break;
        }
    }
    return std::string_view::npos;
}

// The lens pattern's first match on ASCII text, found as ICU's backtracking finds it: the
// leftmost start, and for it the last "camera" tail on the same line (the greedy ".*"). The
// digit runs need no backtracking: neither can end where a digit or point follows.
std::optional<AppleLens> parseAscii(std::string_view s) {
    std::size_t cachedLineEnd = std::string_view::npos;
    std::size_t cachedTail = std::string_view::npos; // last tail start on that line, if any
    std::string_view cachedFocal, cachedAperture;
    for (std::size_t space = s.find(' '); space != std::string_view::npos;
         space = s.find(' ', space + 1)) {
        const std::string_view rest = s.substr(space + 1);
        const bool front = rest.starts_with("front ");
        if (!front && !rest.starts_with("back ")) {
            continue;
        }
        const std::size_t anyFrom = space + 1 + (front ? 6 : 5);
        std::size_t lineEnd = anyFrom;
        while (lineEnd < s.size() && !isLineTerminator(s[lineEnd])) {
            ++lineEnd;
        }
        if (lineEnd != cachedLineEnd) {
            cachedLineEnd = lineEnd;
            cachedTail = lastTail(s, anyFrom, lineEnd, cachedFocal, cachedAperture);
        }
        if (cachedTail != std::string_view::npos && cachedTail >= anyFrom) {
            return AppleLens{front ? Position::front : Position::back, std::string(cachedFocal),
                             std::string(cachedAperture)};
        }
    }
    return std::nullopt;
}

std::optional<AppleLens> parseWithIcu(std::string_view lensModel) {
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(
        icu::StringPiece(lensModel.data(), static_cast<int32_t>(lensModel.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(lensPattern().matcher(input, status));
    if (U_FAILURE(status) || !matcher || !matcher->find(status) || U_FAILURE(status)) {
        return std::nullopt;
    }
    std::array<std::string, 4> groups;
    for (int32_t g = 1; g <= 3; ++g) {
        if (matcher->start(g, status) < 0 || U_FAILURE(status)) {
            return std::nullopt;
        }
        matcher->group(g, status).toUTF8String(groups[static_cast<std::size_t>(g)]);
    }
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return AppleLens{groups[1] == "front" ? Position::front : Position::back, std::move(groups[2]),
                     std::move(groups[3])};
}

} // namespace

std::string_view storedText(Position position) {
    return position == Position::front ? "front" : "back";
}

std::optional<Position> positionFromStoredText(std::string_view text) {
    if (text == "back") {
        return Position::back;
    }
    if (text == "front") {
        return Position::front;
    }
    return std::nullopt;
}

std::optional<double> AppleLens::focalValue() const {
    return text::parseDouble(focalText);
}

std::int64_t AppleLens::millimetres() const {
    return focalMillimetres(focalText);
}

std::string AppleLens::key() const {
    std::string out = "apple|";
    out += storedText(position);
    out += '|';
    out += std::to_string(millimetres());
    out += '|';
    out += apertureText;
    return out;
}

void AppleLens::writeJson(JsonWriter& writer) const {
    writer.startObject();
    writer.key("position");
    writer.string(storedText(position));
    writer.key("focalText");
    writer.string(focalText);
    writer.key("apertureText");
    writer.string(apertureText);
    writer.endObject();
}

AppleLens AppleLens::fromJson(const rapidjson::Value& object) {
    json::requireObject(object, "an Apple lens");
    const std::string position = json::requiredString(object, "position");
    const std::optional<Position> parsed = positionFromStoredText(position);
    if (!parsed) {
        throw DecodingError("Cannot initialize Position from invalid text \"" + position + "\".");
    }
    return AppleLens{*parsed, json::requiredString(object, "focalText"),
                     json::requiredString(object, "apertureText")};
}

bool operator==(const AppleLens& a, const AppleLens& b) {
    return a.position == b.position && text::canonicallyEqual(a.focalText, b.focalText) &&
           text::canonicallyEqual(a.apertureText, b.apertureText);
}

std::optional<AppleLens> AppleLens::parse(std::string_view lensModel, std::string_view make) {
    if (vendorView(make) != "Apple") {
        return std::nullopt;
    }
    return text::isAscii(lensModel) ? parseAscii(lensModel) : parseWithIcu(lensModel);
}

const std::unordered_map<std::string_view, std::string_view>& deviceNames() {
    static const std::unordered_map<std::string_view, std::string_view> table = {
        {"iPhone3,1", "iPhone 4"},        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5"},        {"iPhone5,2", "iPhone 5"},
        {"iPhone5,3", "iPhone 5c"},       {"iPhone5,4", "iPhone 5c"},
        {"iPhone6,1", "iPhone 5s"},       {"iPhone6,2", "iPhone 5s"},
        {"iPhone7,1", "iPhone 6 Plus"},   {"iPhone7,2", "iPhone 6"},
        {"iPhone8,1", "iPhone 6s"},       {"iPhone8,2", "iPhone 6s Plus"},
        {"iPhone8,4", "iPhone SE"},       {"iPhone9,1", "iPhone 7"},
        {"iPhone9,3", "iPhone 7"},        {"iPhone9,2", "iPhone 7 Plus"},
        {"iPhone9,4", "iPhone 7 Plus"},   {"iPhone10,1", "iPhone 8"},
        {"iPhone10,4", "iPhone 8"},       {"iPhone10,2", "iPhone 8 Plus"},
        {"iPhone10,5", "iPhone 8 Plus"},  {"iPhone10,3", "iPhone X"},
        {"iPhone10,6", "iPhone X"},       {"iPhone11,2", "iPhone XS"},
        {"iPhone11,4", "iPhone XS Max"},  {"iPhone11,6", "iPhone XS Max"},
        {"iPhone11,8", "iPhone XR"},      {"iPhone12,1", "iPhone 11"},
        {"iPhone12,3", "iPhone 11 Pro"},  {"iPhone12,5", "iPhone 11 Pro Max"},
        {"iPhone13,1", "iPhone 12 mini"}, {"iPhone13,2", "iPhone 12"},
        {"iPhone13,3", "iPhone 12 Pro"},  {"iPhone13,4", "iPhone 12 Pro Max"},
        {"iPhone14,4", "iPhone 13 mini"}, {"iPhone14,5", "iPhone 13"},
        {"iPhone14,2", "iPhone 13 Pro"},  {"iPhone14,3", "iPhone 13 Pro Max"},
        {"iPhone14,7", "iPhone 14"},      {"iPhone14,8", "iPhone 14 Plus"},
        {"iPhone15,2", "iPhone 14 Pro"},  {"iPhone15,3", "iPhone 14 Pro Max"},
        {"iPhone15,4", "iPhone 15"},      {"iPhone15,5", "iPhone 15 Plus"},
        {"iPhone16,1", "iPhone 15 Pro"},  {"iPhone16,2", "iPhone 15 Pro Max"},
        {"iPhone17,1", "iPhone 16 Pro"},  {"iPhone17,2", "iPhone 16 Pro Max"},
        {"iPhone17,3", "iPhone 16"},      {"iPhone17,4", "iPhone 16 Plus"},
    };
    return table;
}

const icu::RegexPattern& lensPattern() {
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UParseError parseError;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(icu::StringPiece(
                lensPatternText.data(), static_cast<int32_t>(lensPatternText.size()))),
            0, parseError, status));
        if (U_FAILURE(status) || !compiled) {
            std::abort(); // a fixed pattern: failing here means ICU itself is broken
        }
        return compiled;
    }();
    return *pattern;
}

std::string vendor(std::string_view make) {
    return std::string(vendorView(make));
}

std::string vendorName(std::string_view make, std::string_view model) {
    return vendor(make.empty() ? firstWord(model) : make);
}

std::string cameraName(std::string_view make, std::string_view model) {
    const std::string_view effectiveMake = make.empty() ? firstWord(model) : make;
    const std::string_view vendorText = vendorView(effectiveMake);
    const bool isApple = vendorText == "Apple";
    if (isApple) {
        model = appleModel(model);
    }
    if (const auto length = prefixLength(model, effectiveMake)) {
        return joined(vendorText, model.substr(*length));
    }
    if (const auto length = prefixLength(model, vendorText)) {
        return joined(vendorText, model.substr(*length));
    }
    if (isApple) {
        return std::string(model);
    }
    std::string name = joined(vendorText, " ");
    name += model;
    return name;
}

std::string_view rawLensString(const MediaRecord& record) {
    for (const RecordText* field :
         {&record.lensModel, &record.lensID, &record.lens, &record.lensInfo, &record.lensSpec}) {
        if (field->empty()) {
            continue;
        }
        if (field == &record.lensID && text::hasCharacterPrefix(*field, "Unknown")) {
            continue;
        }
        return *field;
    }
    return record.focalLength ? "Built-in lens" : "No lens data";
}

std::int64_t focalMillimetres(std::string_view focalText) {
    const std::optional<double> value = text::parseDouble(focalText);
    if (!value) {
        return 0;
    }
    // floor(x + 0.5) is whole, so rounding it again only checks that it is finite and fits.
    return text::roundedInteger(std::floor(*value + 0.5)).value_or(0);
}

std::string_view appleLabel(bool isFront, std::int64_t focal35) {
    if (isFront) {
        return "Front";
    }
    if (focal35 <= 16) {
        return "Ultra Wide";
    }
    return focal35 <= 35 ? "Wide" : "Tele";
}

} // namespace tarnvik::Naming

std::size_t std::hash<tarnvik::Naming::AppleLens>::operator()(
    const tarnvik::Naming::AppleLens& lens) const noexcept {
    tarnvik::Hasher hasher;
    hasher.text(tarnvik::Naming::storedText(lens.position));
    hasher.text(lens.focalText);
    hasher.text(lens.apertureText);
    return hasher.value();
}
