#pragma once

#include "MediaRecord.h"

#include <cstdint>
#include <optional>
#include <rapidjson/document.h>
#include <string>
#include <string_view>

// Parsing JSON text, and reading the members of a decoded object with the checks a typed
// decoder makes; every failure is a DecodingError with a clear message.
namespace tarnvik::json {

// A JSON number as the library reads it: a whole number that fits 64 bits stays exact,
// anything else is the correctly rounded double (infinite when it overflows).
struct Number {
    enum class Kind { integer, unsignedInteger, real };
    Kind kind = Kind::integer;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double real = 0;
};

// Converts the text of a JSON number, as RapidJSON hands it over when parsing with
// kParseNumbersAsStringsFlag. Parse that way: RapidJSON 1.1.0's own conversion reads past its
// power table on long numbers with kParseFullPrecisionFlag, and is inexact without it.
Number readNumber(std::string_view text);

// Parses one whole JSON text into `document`, numbers read by readNumber. White space may
// follow the value, nothing else. Ill-formed UTF-8 inside strings is kept as it is (the text
// rules read it as U+FFFD). Throws DecodingError naming the fault and its byte offset.
void parse(std::string_view text, rapidjson::Document& document);

// Throws unless `value` is a JSON object; `what` names the expected type in the message.
void requireObject(const rapidjson::Value& value, std::string_view what);

// A member that must be present and hold text.
std::string requiredString(const rapidjson::Value& object, std::string_view key);
// The same, read where the object holds it.
std::string_view requiredText(const rapidjson::Value& object, std::string_view key);

// A member that may be missing or null; when present it must be a finite number.
std::optional<double> optionalDouble(const rapidjson::Value& object, std::string_view key);

// As optionalDouble, and the number must be a whole value within the signed 64-bit range
// (24 and 24.0 are both 24).
std::optional<std::int64_t> optionalInteger(const rapidjson::Value& object, std::string_view key);

// The same three for the value of the member `key`, found beforehand: null when the object
// has no such member. An object whose members are all read takes one pass to find them.
std::string_view requiredText(const rapidjson::Value* value, std::string_view key);
std::optional<double> optionalDouble(const rapidjson::Value* value, std::string_view key);
std::optional<std::int64_t> optionalInteger(const rapidjson::Value* value, std::string_view key);

} // namespace tarnvik::json
