// Media records from outside bytes: the tab-separated line form and the JSON object form.
// Besides surviving any input, each form must read back what it writes.
#include "JsonFields.h"
#include "JsonWriter.h"
#include "MediaRecord.h"
#include "Naming.h"
#include "RecordBlock.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <rapidjson/document.h>
#include <string>
#include <string_view>
#include <unicode/regex.h>

using tarnvik::MediaRecord;

namespace {

void check(bool condition, const char* property) {
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", property);
        std::abort();
    }
}

bool finiteNumbers(const MediaRecord& r) {
    return (!r.focalLength || std::isfinite(*r.focalLength)) &&
           (!r.fNumber || std::isfinite(*r.fNumber));
}

std::string json(const MediaRecord& record) {
    tarnvik::JsonWriter writer;
    record.writeJson(writer);
    return writer.take();
}

MediaRecord decode(const std::string& text) {
    rapidjson::Document document;
    tarnvik::json::parse(text, document);
    return MediaRecord::fromJson(document);
}

// The hand-written ASCII matcher must agree with ICU on the lens pattern.
void checkLensParse(const std::string& lensModel) {
    const auto parsed = tarnvik::Naming::AppleLens::parse(lensModel, "Apple");
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(lensModel);
    std::unique_ptr<icu::RegexMatcher> matcher(
        tarnvik::Naming::lensPattern().matcher(input, status));
    check(U_SUCCESS(status), "the lens pattern runs");
    const bool found = matcher->find(status);
    check(found == parsed.has_value(), "ASCII and ICU lens matches agree");
    if (found) {
        std::string focal, aperture;
        matcher->group(2, status).toUTF8String(focal);
        matcher->group(3, status).toUTF8String(aperture);
        check(focal == parsed->focalText && aperture == parsed->apertureText,
              "ASCII and ICU lens groups agree");
    }
}

void exerciseRecord(const MediaRecord& record) {
    const std::string line = record.tabSeparatedLine();
    const auto again = MediaRecord::fromTabSeparatedLine(line);
    check(again.has_value() && again->tabSeparatedLine() == line, "the line form reads back");
    tarnvik::RecordBlock block;
    block.add(record);
    check(block[0].tabSeparatedLine() == line, "a record kept in a block reads the same");

    const std::string text = json(record);
    const MediaRecord decoded = decode(text);
    check(json(decoded) == text, "the JSON form reads back to the same bytes");
    if (finiteNumbers(record)) {
        check(decoded == record, "the JSON form reads back an equal record");
        check(std::hash<MediaRecord>{}(decoded) == std::hash<MediaRecord>{}(record),
              "equal records hash alike");
    }

    tarnvik::Naming::cameraName(record.make, record.model);
    tarnvik::Naming::vendorName(record.make, record.model);
    tarnvik::Naming::AppleLens::parse(tarnvik::Naming::rawLensString(record), record.make);
    checkLensParse(std::string(record.lensModel));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (const auto record = MediaRecord::fromTabSeparatedLine(input)) {
        exerciseRecord(*record);
    }
    std::optional<MediaRecord> decoded;
    try {
        decoded = decode(input);
    } catch (const tarnvik::DecodingError&) {
        // A clear refusal is the expected outcome for most inputs.
    }
    if (decoded) {
        exerciseRecord(*decoded);
    }
    return 0;
}
