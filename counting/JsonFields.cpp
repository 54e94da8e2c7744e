#include "JsonFields.h"

#include "TextRules.h"

#include <charconv>
#include <cmath>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace tarnvik::json {

namespace {

std::string quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// Absent when the key is missing.
const rapidjson::Value* member(const rapidjson::Value& object, std::string_view key) {
    const auto found = object.FindMember(rapidjson::Value(
        rapidjson::StringRef(key.data(), static_cast<rapidjson::SizeType>(key.size()))));
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// Absent when the value is missing or null.
const rapidjson::Value* present(const rapidjson::Value* value) {
    return value == nullptr || value->IsNull() ? nullptr : value;
}

const rapidjson::Value* numberMember(const rapidjson::Value* found, std::string_view key) {
    const rapidjson::Value* value = present(found);
    if (value != nullptr && !value->IsNumber()) {
        throw DecodingError("The value of " + quoted(key) + " is not a number.");
    }
    return value;
}

// Hands reader events to a document, converting number texts itself.
struct ExactNumbers {
    rapidjson::Document& document;

    bool Null() { return document.Null(); }
    bool Bool(bool b) { return document.Bool(b); }
    bool Int(int i) { return document.Int(i); }
    bool Uint(unsigned u) { return document.Uint(u); }
    bool Int64(std::int64_t i) { return document.Int64(i); }
    bool Uint64(std::uint64_t u) { return document.Uint64(u); }
    bool Double(double d) { return document.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        const Number number = readNumber(std::string_view(text, length));
        switch (number.kind) {
        case Number::Kind::integer:
            return document.Int64(number.integer);
        case Number::Kind::unsignedInteger:
            return document.Uint64(number.unsignedInteger);
        case Number::Kind::real:
            return document.Double(number.real);
        }
        return false;
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return document.String(text, length, copy);
    }
    bool StartObject() { return document.StartObject(); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return document.Key(text, length, copy);
    }
    bool EndObject(rapidjson::SizeType count) { return document.EndObject(count); }
    bool StartArray() { return document.StartArray(); }
    bool EndArray(rapidjson::SizeType count) { return document.EndArray(count); }
};

struct Parsing {
    std::string_view text;
    std::string failure;

    bool operator()(rapidjson::Document& document) {
        constexpr unsigned flags = rapidjson::kParseNumbersAsStringsFlag |
                                   rapidjson::kParseStopWhenDoneFlag |
                                   rapidjson::kParseIterativeFlag;
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
        rapidjson::Reader reader;
        ExactNumbers handler{document};
        const rapidjson::ParseResult result = reader.Parse<flags>(stream, handler);
        if (result.IsError()) {
            return fail(rapidjson::GetParseError_En(result.Code()), result.Offset());
        }
        const std::size_t end = stream.Tell();
        const std::size_t extra = text.find_first_not_of(" \t\n\r", end);
        if (extra != std::string_view::npos) {
            return fail("Unexpected content after the JSON value.", extra);
        }
        return true;
    }

    bool fail(std::string_view message, std::size_t offset) {
        failure = std::string(message) + " (at byte " + std::to_string(offset) + ")";
        return false;
    }
};

} // namespace

Number readNumber(std::string_view text) {
    Number number;
    const char* end = text.data() + text.size();
    const auto whole = [&](auto& into) {
        const auto [ptr, ec] = std::from_chars(text.data(), end, into);
        return ptr == end && ec == std::errc();
    };
    // "-0" stays a double: the integer would lose its sign.
    if (text.find_first_of(".eE") == std::string_view::npos && text != "-0") {
        if (whole(number.integer)) {
            return number;
        }
        if (whole(number.unsignedInteger)) {
            number.kind = Number::Kind::unsignedInteger;
            return number;
        }
    }
    number.kind = Number::Kind::real;
    number.real = text::parseDouble(text).value_or(0.0);
    return number;
}

void parse(std::string_view text, rapidjson::Document& document) {
    Parsing parsing{text, {}};
    document.Populate(parsing);
    if (!parsing.failure.empty()) {
        throw DecodingError("The data is not valid JSON: " + parsing.failure);
    }
}

void requireObject(const rapidjson::Value& value, std::string_view what) {
    if (!value.IsObject()) {
        throw DecodingError("Expected a JSON object for " + std::string(what) + ".");
    }
}

std::string requiredString(const rapidjson::Value& object, std::string_view key) {
    return std::string(requiredText(object, key));
}

std::string_view requiredText(const rapidjson::Value& object, std::string_view key) {
    return requiredText(member(object, key), key);
}

std::optional<double> optionalDouble(const rapidjson::Value& object, std::string_view key) {
    return optionalDouble(member(object, key), key);
}

std::optional<std::int64_t> optionalInteger(const rapidjson::Value& object, std::string_view key) {
    return optionalInteger(member(object, key), key);
}

std::string_view requiredText(const rapidjson::Value* found, std::string_view key) {
    const rapidjson::Value* value = present(found);
    if (value == nullptr) {
        throw DecodingError("The key " + quoted(key) + " is missing or null.");
    }
    if (!value->IsString()) {
        throw DecodingError("The value of " + quoted(key) + " is not text.");
    }
    return {value->GetString(), value->GetStringLength()};
}

std::optional<double> optionalDouble(const rapidjson::Value* found, std::string_view key) {
    const rapidjson::Value* value = numberMember(found, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!std::isfinite(value->GetDouble())) {
        throw DecodingError("The value of " + quoted(key) + " is too large to be a number.");
    }
    return value->GetDouble();
}

std::optional<std::int64_t> optionalInteger(const rapidjson::Value* found, std::string_view key) {
    const rapidjson::Value* value = numberMember(found, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->IsInt64()) {
        return value->GetInt64();
    }
    const double number = value->GetDouble();
    if (std::trunc(number) == number) {
        if (const auto whole = text::roundedInteger(number)) {
            return *whole;
        }
    }
    throw DecodingError("The value of " + quoted(key) +
                        " is not a whole number within the 64-bit range.");
}

} // namespace tarnvik::json
