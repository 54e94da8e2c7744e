#include "JsonWriter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stdexcept>

using tarnvik::JsonWriter;

namespace {

std::string numberText(double value) {
    JsonWriter writer;
    writer.number(value);
    return writer.take();
}

std::string stringText(std::string_view value) {
    JsonWriter writer;
    writer.string(value);
    return writer.take();
}

TEST(JsonWriter, NumbersAreShortestAndLaidOutAsSwiftWritesThem) {
    const std::pair<double, const char*> cases[] = {
        {24.0, "24"},
        {2.8, "2.8"},
        {0.1, "0.1"},
        {-1.5, "-1.5"},
        {100.0, "100"},
        {0.0, "0"},
        {-0.0, "-0"},
        {123456.789, "123456.789"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {0.00001, "1e-05"},
        {1e-7, "1e-07"},
        {1e15, "1000000000000000"},
        {9007199254740992.0, "9007199254740992"}, // 2^53
        {9007199254740994.0, "9.007199254740994e+15"},
        {1e16, "1e+16"},
        {1e21, "1e+21"},
        {-2.5e100, "-2.5e+100"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(numberText(value), expected) << value;
    }
}

TEST(JsonWriter, NumbersReadBackExactly) {
    for (double value : {2.8, 1.0 / 3.0, 6.765, 1e-7, 4.2e21, 5e-324, 0.30000000000000004}) {
        rapidjson::Document document;
        document.Parse<rapidjson::kParseFullPrecisionFlag>(numberText(value).c_str());
        ASSERT_TRUE(document.IsNumber()) << value;
        EXPECT_EQ(document.GetDouble(), value);
    }
}

TEST(JsonWriter, NonFiniteNumbersAreRefused) {
    JsonWriter writer;
    EXPECT_THROW(writer.number(std::nan("")), std::invalid_argument);
    EXPECT_THROW(writer.number(HUGE_VAL), std::invalid_argument);
    EXPECT_EQ(writer.text(), "");
}

TEST(JsonWriter, StringsEscapeSlashesAndControlsAndRepairUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"image/jpeg", R"("image\/jpeg")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x01\x1f\x00", 3), R"("\u0001\u001f\u0000")"},
        {"caf\xC3\xA9 \xF0\x9F\x93\xB7", "\"caf\xC3\xA9 \xF0\x9F\x93\xB7\""},
        {"a\xFF"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\""},
        {"\xE2\x82", "\"\xEF\xBF\xBD\""},                             // truncated sequence
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}, // encoded surrogate
        {"\x7F", "\"\x7F\""},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(stringText(input), expected) << input;
    }
}

TEST(JsonWriter, StructureIsCompact) {
    JsonWriter writer;
    writer.startObject();
    writer.key("a");
    writer.startArray();
    writer.integer(-9223372036854775807LL - 1);
    writer.boolean(true);
    writer.null();
    writer.startObject();
    writer.endObject();
    writer.endArray();
    writer.key("b/c");
    writer.boolean(false);
    writer.endObject();
    EXPECT_EQ(writer.text(), R"({"a":[-9223372036854775808,true,null,{}],"b\/c":false})");
}

} // namespace
