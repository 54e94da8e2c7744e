#include "JsonFields.h"

#include "JsonWriter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace tarnvik;

namespace {

rapidjson::Document parsed(std::string_view text) {
    rapidjson::Document document;
    json::parse(text, document);
    return document;
}

TEST(JsonFields, NumbersAreReadExactly) {
    EXPECT_EQ(parsed("-9223372036854775808").GetInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(parsed("18446744073709551615").GetUint64(),
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(parsed("18446744073709551616").IsDouble());
    EXPECT_TRUE(parsed("-9223372036854775809").IsDouble());
    EXPECT_TRUE(parsed("24.0").IsDouble());
    EXPECT_TRUE(std::signbit(parsed("-0").GetDouble()));
    EXPECT_EQ(parsed("-0").GetDouble(), 0.0);
    // Every double the writer writes reads back as the same double, 17 digits included.
    for (double value : {0.30000000000000004, 1.7799999713897705, 5e-324, 2.2250738585072014e-308,
                         1.7976931348623157e308, 6.765}) {
        JsonWriter writer;
        writer.number(value);
        EXPECT_EQ(parsed(writer.text()).GetDouble(), value) << writer.text();
    }
    // Long digit runs that RapidJSON's own conversion mishandles.
    EXPECT_EQ(parsed(std::string(64, '2') + "1e308").GetDouble(), HUGE_VAL);
    EXPECT_EQ(parsed("0." + std::string(400, '0') + "1e-10").GetDouble(), 0.0);
    EXPECT_DOUBLE_EQ(parsed(std::string(300, '1') + "e-290").GetDouble(), 1111111111.1111111);
}

TEST(JsonFields, ParseRefusesWhatIsNotOneJsonValue) {
    const char* bad[] = {"", "{", "{}x", "[1,]", "{\"a\":1}{}", "1e400", "nan", "'a'", "[01]"};
    for (const char* text : bad) {
        rapidjson::Document document;
        EXPECT_THROW(json::parse(text, document), DecodingError) << text;
    }
    rapidjson::Document document;
    EXPECT_THROW(json::parse(std::string_view("{}\0x", 4), document), DecodingError);
    EXPECT_THROW(json::parse(std::string_view("[\"a\0\"]", 6), document), DecodingError);
    EXPECT_NO_THROW(json::parse(" \t\r\n{} \n", document));
    EXPECT_NO_THROW(json::parse(std::string(100000, '[') + std::string(100000, ']'), document));
}

TEST(JsonFields, MembersAreTypeChecked) {
    const rapidjson::Document object =
        parsed(R"({"text":"a\/b","number":2.5,"whole":24.0,"null":null,"huge":)" +
               std::string(64, '9') + "1e308}");
    EXPECT_EQ(json::requiredString(object, "text"), "a/b");
    EXPECT_THROW(json::requiredString(object, "number"), DecodingError);
    EXPECT_THROW(json::requiredString(object, "missing"), DecodingError);
    EXPECT_EQ(json::optionalDouble(object, "number"), 2.5);
    EXPECT_FALSE(json::optionalDouble(object, "null"));
    EXPECT_FALSE(json::optionalDouble(object, "missing"));
    EXPECT_THROW(json::optionalDouble(object, "text"), DecodingError);
    EXPECT_THROW(json::optionalDouble(object, "huge"), DecodingError);
    EXPECT_EQ(json::optionalInteger(object, "whole"), 24);
    EXPECT_THROW(json::optionalInteger(object, "number"), DecodingError);
    EXPECT_THROW(json::optionalInteger(object, "huge"), DecodingError);
    EXPECT_THROW(json::requireObject(parsed("[]"), "a thing"), DecodingError);
}

} // namespace
