/*
 * Converts media records to and from three forms: a JSON object, a tab-separated line of fifteen
 * fields, and a hash. Keys are found through a table built at compile time that groups them by
 * length. The two equality tests share one field walk and differ only in how texts compare.
 * Decoding from JSON first gathers each known key's value by index, then builds the record with
 * texts either owned by the record or held by a RecordBlock.
 */
#include "MediaRecord.h"

#include "Hasher.h"
#include "JsonFields.h"
#include "JsonWriter.h"
#include "RecordBlock.h"
#include "TextRules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

namespace tarnvik {

namespace {

// Fields in a tab-separated line; a line needs at least the first thirteen, so a missing
// dateTimeOriginal or contentIdentifier reads as empty.
constexpr std::size_t fieldCount = 15;
constexpr std::size_t requiredFieldCount = 13;

// Same order as recordTexts, so index i names the key of recordTexts[i]; the three numbers follow
// at indices 12 to 14.
constexpr std::array<std::string_view, 12> textKeys = {
    "fileName", "mimeType", "make",     "model",    "lensMake",         "lensModel",
    "lensID",   "lens",     "lensInfo", "lensSpec", "dateTimeOriginal", "contentIdentifier"};
// The numbers, in field order.
constexpr std::array<std::string_view, 3> numberKeys = {"focalLength", "focalLength35", "fNumber"};

// Every key a record reads, at its index: the texts' keys, then the numbers'.
constexpr std::size_t keyCount = MediaRecord::jsonKeyCount;
static_assert(keyCount == textKeys.size() + numberKeys.size());
constexpr std::string_view keyAt(std::size_t index) {
    return index < textKeys.size() ? textKeys[index] : numberKeys[index - textKeys.size()];
}

// The keys by their length, so that finding a key compares it with one or a few others: a
// document repeats every key in each of its records.
struct KeysOfLength {
    // Indices of the keys of one length; for example, the length-8 entry holds fileName, mimeType,
    // lensMake, lensInfo and lensSpec.
    std::array<std::uint8_t, keyCount> indices{};
    std::size_t count = 0;
};
constexpr std::size_t shortestKey = 4;
constexpr std::size_t longestKey = 17;
// Built at compile time, so the throw below makes a too-short key fail to compile rather than fail
// at run time.
constexpr auto keysByLength = [] {
    std::array<KeysOfLength, longestKey + 1> table{};
    for (std::size_t index = 0; index < keyCount; ++index) {
        if (keyAt(index).size() < shortestKey) {
            // sameKey reads four bytes from each end, so a shorter key would be read past its end.
            throw std::logic_error("a key shorter than sameKey compares");
        }
        KeysOfLength& same = table[keyAt(index).size()];
        same.indices[same.count++] = static_cast<std::uint8_t>(index);
    }
    return table;
}();

// Whether two texts of one length, from 4 to 24 bytes, are equal: a few loads, with no call.
bool sameKey(const char* a, const char* b, std::size_t size) {
    const auto at = [](const char* text, std::size_t offset, auto word) {
        std::memcpy(&word, text + offset, sizeof word);
        return word;
    };
    const auto same = [&](std::size_t offset, auto word) {
        return at(a, offset, word) == at(b, offset, word);
    };
    // Two overlapping words cover the text: for "model" (5 bytes) the bytes compared are 0–3 and
    // 1–4; for 17 bytes they are 0–7, 9–16 and 8–15.
    if (size < 8) {
        return same(0, std::uint32_t()) && same(size - 4, std::uint32_t());
    }
    return same(0, std::uint64_t()) && same(size - 8, std::uint64_t()) &&
           (size <= 16 || same(8, std::uint64_t()));
}

// Both absent, or both present and equal by ==, so two NaN values differ.
bool sameNumber(const auto& a, const auto& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

void appendText(std::string& line, std::string_view value) {
    // An empty text is written as "-" so that its field is not empty; textPiece maps "-" back to
    // empty.
    if (value.empty()) {
        line += '-';
        return;
    }
    for (char c : value) {
        // A tab inside a text would split the field, so it becomes a space.
        line += (c == '\t') ? ' ' : c;
    }
}

void appendNumber(std::string& line, std::optional<double> value) {
    line += value ? formatDecimal(*value) : "-";
}

void appendNumber(std::string& line, std::optional<std::int64_t> value) {
    if (!value) {
        line += '-';
        return;
    }
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *value);
    line.append(buffer, result.ptr);
}

std::string_view textPiece(std::string_view piece) {
    return piece == "-" ? std::string_view() : piece;
}

std::optional<double> doublePiece(std::string_view piece) {
    return piece == "-" ? std::nullopt : text::parseDouble(piece);
}

// Read as a double and then rounded, so "35.0" gives 35; a value with no integer is absent.
std::optional<std::int64_t> integerPiece(std::string_view piece) {
    const std::optional<double> value = doublePiece(piece);
    if (!value) {
        return std::nullopt;
    }
    const std::optional<long long> rounded = text::roundedInteger(*value);
    return rounded ? std::optional<std::int64_t>(*rounded) : std::nullopt;
}

// A JSON number cannot hold NaN or infinity; such a value means nothing as a focal length
// or aperture, so it is left out rather than failing the whole document's save.
void writeNumber(JsonWriter& writer, const char* key, std::optional<double> value) {
    // A NaN or infinite value is dropped along with its key, the same as an absent one.
    if (value && std::isfinite(*value)) {
        writer.key(key);
        writer.number(*value);
    }
}

} // namespace

// Records with an empty mimeType, or one of another top type, are not videos.
bool MediaRecord::isVideo() const {
    return text::hasCharacterPrefix(mimeType, "video/");
}

namespace {

template <typename SameText>
bool equalRecords(const MediaRecord& a, const MediaRecord& b, SameText sameText) {
    // Walks all twelve texts, then the three numbers, stopping at the first difference.
    for (const auto field : recordTexts) {
        if (!sameText(a.*field, b.*field)) {
            return false;
        }
    }
    return sameNumber(a.focalLength, b.focalLength) &&
           sameNumber(a.focalLength35, b.focalLength35) && sameNumber(a.fNumber, b.fNumber);
}

} // namespace

bool operator==(const MediaRecord& a, const MediaRecord& b) {
    return equalRecords(a, b, text::canonicallyEqual);
}

bool identical(const MediaRecord& a, const MediaRecord& b) {
    return equalRecords(a, b, std::equal_to<std::string_view>());
}

void MediaRecord::writeJson(JsonWriter& writer) const {
    // Sorted as Foundation sorts keys: case-insensitively, so "fileName" precedes "fNumber".
    writer.startObject();
    writer.key("contentIdentifier");
    writer.string(contentIdentifier);
    writer.key("dateTimeOriginal");
    writer.string(dateTimeOriginal);
    writer.key("fileName");
    writer.string(fileName);
    writeNumber(writer, "fNumber", fNumber);
    writeNumber(writer, "focalLength", focalLength);
    // focalLength35 is written as an integer, and only when present; the texts are written even
    // when empty.
    if (focalLength35) {
        writer.key("focalLength35");
        writer.integer(*focalLength35);
    }
    writer.key("lens");
    writer.string(lens);
    writer.key("lensID");
    writer.string(lensID);
    writer.key("lensInfo");
    writer.string(lensInfo);
    writer.key("lensMake");
    writer.string(lensMake);
    writer.key("lensModel");
    writer.string(lensModel);
    writer.key("lensSpec");
    writer.string(lensSpec);
    writer.key("make");
    writer.string(make);
    writer.key("mimeType");
    writer.string(mimeType);
    writer.key("model");
    writer.string(model);
    writer.endObject();
}

namespace {

// The record of an object of `members`, each text made by `make(field, text)`.
template <typename MakeText>
MediaRecord decodeJson(const MediaRecord::JsonMembers& members, const MakeText& make) {
    MediaRecord record;
    for (std::size_t i = 0; i < recordTexts.size(); ++i) {
        // Each text is required, so a missing or mistyped text key throws DecodingError; the
        // numbers below are optional.
        record.*recordTexts[i] = make(recordTexts[i], json::requiredText(members[i], keyAt(i)));
    }
    const std::size_t numbers = textKeys.size();
    record.focalLength = json::optionalDouble(members[numbers], keyAt(numbers));
    record.focalLength35 = json::optionalInteger(members[numbers + 1], keyAt(numbers + 1));
    record.fNumber = json::optionalDouble(members[numbers + 2], keyAt(numbers + 2));
    return record;
}

// One pass over the members; the first of a key counts, as in a search by key.
MediaRecord::JsonMembers membersOf(const rapidjson::Value& object) {
    json::requireObject(object, "a media record");
    MediaRecord::JsonMembers members{};
    for (const auto& member : object.GetObject()) {
        const std::size_t index =
            MediaRecord::jsonKeyIndex({member.name.GetString(), member.name.GetStringLength()});
        // Unknown keys are skipped, and a repeated key keeps its first value.
        if (index < keyCount && members[index] == nullptr) {
            members[index] = &member.value;
        }
    }
    return members;
}

} // namespace

// Each text is owned by its record here, so no block is involved.
MediaRecord MediaRecord::fromJson(const rapidjson::Value& object) {
    return decodeJson(membersOf(object),
                      [](auto, std::string_view text) { return RecordText(text); });
}

MediaRecord MediaRecord::fromJson(const rapidjson::Value& object, RecordBlock& block) {
    return fromJson(membersOf(object), block);
}

MediaRecord MediaRecord::fromJson(const JsonMembers& members, RecordBlock& block) {
    return decodeJson(
        members, [&block](auto field, std::string_view text) { return block.text(field, text); });
}

std::size_t MediaRecord::jsonKeyIndex(std::string_view key) {
    // Longer than any key, and beyond the table's end.
    if (key.size() > longestKey) {
        return keyCount;
    }
    // Lengths below four have no entries, so sameKey is never called with them.
    const KeysOfLength& same = keysByLength[key.size()];
    for (std::size_t i = 0; i < same.count; ++i) {
        if (sameKey(keyAt(same.indices[i]).data(), key.data(), key.size())) {
            return same.indices[i];
        }
    }
    return keyCount;
}

std::string MediaRecord::tabSeparatedLine() const {
    std::string line;
    // The first ten fields, fileName through lensSpec; then the numbers, dateTimeOriginal and
    // contentIdentifier follow in field order.
    for (std::size_t i = 0; i < 10; ++i) {
        appendText(line, this->*recordTexts[i]);
        line += '\t';
    }
    appendNumber(line, focalLength);
    line += '\t';
    appendNumber(line, focalLength35);
    line += '\t';
    appendNumber(line, fNumber);
    line += '\t';
    appendText(line, dateTimeOriginal);
    line += '\t';
    appendText(line, contentIdentifier);
    return line;
}

std::optional<MediaRecord> MediaRecord::fromTabSeparatedLine(std::string_view line) {
    std::array<std::string_view, fieldCount> pieces;
    std::size_t count = 0;
    std::size_t start = 0;
    // Stops after fifteen pieces; any text after the fifteenth tab is ignored.
    while (count < fieldCount) {
        const std::size_t tab = line.find('\t', start);
        // With no further tab, the piece runs to the end of the line.
        pieces[count++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        if (tab == std::string_view::npos) {
            break;
        }
        start = tab + 1;
    }
    // For example, a line with twelve tabs gives thirteen pieces and is accepted; one with eleven
    // tabs is rejected.
    if (count < requiredFieldCount) {
        return std::nullopt;
    }
    MediaRecord record;
    for (std::size_t i = 0; i < 10; ++i) {
        record.*recordTexts[i] = textPiece(pieces[i]);
    }
    record.focalLength = doublePiece(pieces[10]);
    record.focalLength35 = integerPiece(pieces[11]);
    record.fNumber = doublePiece(pieces[12]);
    record.dateTimeOriginal = textPiece(pieces[13]);
    record.contentIdentifier = textPiece(pieces[14]);
    return record;
}

// std::to_chars ignores the locale, so the point is always "."; 2.8 becomes "2.8000" and then
// "2.8", and 50 becomes "50.0000", then "50.", then "50".
std::string formatDecimal(double value) {
    char buffer[400]; // "%.4f" of the largest double needs 309 digits before the point
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    while (text.ends_with('0')) {
        text.remove_suffix(1);
    }
    if (text.ends_with('.')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

} // namespace tarnvik

// Feeds all fifteen fields to the Hasher in field order.
std::size_t
std::hash<tarnvik::MediaRecord>::operator()(const tarnvik::MediaRecord& record) const noexcept {
    tarnvik::Hasher hasher;
    hasher.text(record.fileName);
    hasher.text(record.mimeType);
    hasher.text(record.make);
    hasher.text(record.model);
    hasher.text(record.lensMake);
    hasher.text(record.lensModel);
    hasher.text(record.lensID);
    hasher.text(record.lens);
    hasher.text(record.lensInfo);
    hasher.text(record.lensSpec);
    hasher.number(record.focalLength);
    hasher.number(record.focalLength35);
    hasher.number(record.fNumber);
    hasher.text(record.dateTimeOriginal);
    hasher.text(record.contentIdentifier);
    return hasher.value();
}
