#include "TextRules.h"

#include "Hasher.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tarnvik;

namespace {

const std::string eAcute = "\xC3\xA9";          // U+00E9
const std::string eCombining = "e\xCC\x81";     // e + U+0301
const std::string kelvin = "\xE2\x84\xAA";      // U+212A KELVIN SIGN, canonically K
const std::string replacement = "\xEF\xBF\xBD"; // U+FFFD
const std::string invalid = "\xFF";             // never valid in UTF-8
const std::string truncated = "\xC3";           // lead byte without its continuation

TEST(TextRules, LowercasedUsesFullUnicodeMappingWithoutLocale) {
    const std::pair<std::string, std::string> cases[] = {
        {"NIKON Corporation", "nikon corporation"},
        {"", ""},
        {"\xC3\x89"
         "COLE",
         eAcute + "cole"},                                        // ÉCOLE
        {"\xC4\xB0", "i\xCC\x87"},                                // İ -> i + combining dot
        {kelvin + "ODAK", "kodak"},                               // Kelvin sign -> k
        {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82"}, // ΣΑΣ -> σας (final sigma)
        {"A" + invalid + "B", "a" + replacement + "b"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(text::lowercased(input), expected) << input;
    }
}

TEST(TextRules, CanonicalEquivalence) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    const Case cases[] = {
        {eAcute, eCombining, true},
        {"Caf" + eAcute, "Caf" + eCombining, true},
        {kelvin, "K", true},
        {"\xE2\x84\xA6", "\xCE\xA9", true}, // OHM SIGN and GREEK CAPITAL OMEGA
        {"e", eCombining, false},
        {"abc", "abd", false},
        {"abc", "ABC", false},
        {invalid, "\xFE", true}, // both are U+FFFD once repaired
        {truncated, replacement, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::canonicallyEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
        if (c.equal) {
            EXPECT_EQ(text::composed(c.a), text::composed(c.b));
            Hasher ha, hb;
            ha.text(c.a);
            hb.text(c.b);
            EXPECT_EQ(ha.value(), hb.value()) << c.a << " / " << c.b;
        }
    }
}

TEST(TextRules, StandardCompareIsScalarOrderOfComposedForms) {
    EXPECT_LT(text::standardCompare("B", "a"), 0); // case-sensitive, not locale order
    EXPECT_LT(text::standardCompare("a", "ab"), 0);
    EXPECT_EQ(text::standardCompare(eAcute, eCombining), 0);
    // Decomposed, "e\u0301" starts below "f"; composed, U+00E9 is above it.
    EXPECT_GT(text::standardCompare(eCombining, "f"), 0);
    EXPECT_GT(text::standardCompare("\xF0\x9F\x98\x80", "\xEF\xBD\x81"), 0); // U+1F600 > U+FF41
}

TEST(TextRules, ByteCompareUsesUnsignedBytesAndPrefixFirst) {
    EXPECT_LT(text::byteCompare("", "a"), 0);
    EXPECT_LT(text::byteCompare("Nikon", "Nikon D850"), 0);
    EXPECT_GT(text::byteCompare(eAcute, "z"), 0);
    EXPECT_LT(text::byteCompare("Z", "a"), 0);
    EXPECT_EQ(text::byteCompare("same", "same"), 0);
}

TEST(TextRules, CharacterCountCountsGraphemeClusters) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},
        {"NIKON", 5},
        {"a\r\nb", 3},
        {eCombining + "x", 2},
        {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 1}, // flag of France: two regional indicators
        {invalid + invalid, 2},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(text::characterCount(input), expected) << input;
    }
}

TEST(TextRules, CharacterPrefixNeedsWholeEquivalentCharacters) {
    struct Case {
        std::string text, prefix;
        bool expected;
    };
    const Case cases[] = {
        {"video/mp4", "video/", true},
        {"video", "video/", false},
        {"Video/mp4", "video/", false},
        {"anything", "", true},
        {eCombining + "x", "e", false}, // the e is part of é
        {eAcute + "x", eCombining, true},
        {kelvin + "elvin", "K", true},
        {"ab\r\nc", "ab\r", false}, // CR LF is one character
        {"ab\rc", "ab\r", true},
        {"video/" + eAcute, "video/", true},
        {"video/\xCC\x81", "video/", false}, // the slash carries a combining accent
        {invalid + "x", replacement, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::hasCharacterPrefix(c.text, c.prefix), c.expected)
            << c.text << " / " << c.prefix;
    }
}

TEST(TextRules, DroppingCharacters) {
    EXPECT_EQ(text::droppingCharacters("NIKON D850", 5), " D850");
    EXPECT_EQ(text::droppingCharacters(eCombining + "abc", 1), "abc");
    EXPECT_EQ(text::droppingCharacters("\r\nx", 1), "x");
    EXPECT_EQ(text::droppingCharacters("ab", 5), "");
    EXPECT_EQ(text::droppingCharacters("ab", 0), "ab");
    EXPECT_EQ(text::droppingCharacters(invalid + "x", 1), "x");
}

TEST(TextRules, TrimmedRemovesOnlySpacesAndTabs) {
    EXPECT_EQ(text::trimmed(" \t Canon EOS\t "), "Canon EOS");
    EXPECT_EQ(text::trimmed("\nx\n"), "\nx\n");
    EXPECT_EQ(text::trimmed(" \t "), "");
}

TEST(TextRules, ParseDoubleReadsTheWholeTextOnly) {
    const std::pair<std::string, std::optional<double>> cases[] = {
        {"2.8", 2.8},
        {"-28.5", -28.5},
        {"+1", 1.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1e400", HUGE_VAL},
        {"-1e400", -HUGE_VAL},
        {"1e-400", 0.0},
        {"inf", HUGE_VAL},
        {"Infinity", HUGE_VAL},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1,5", std::nullopt},
        {"abc", std::nullopt},
        {"0x10", std::nullopt},
        {"++1", std::nullopt},
        {"+-1", std::nullopt},
        {"+", std::nullopt},
        {"1e", std::nullopt},
        {"4.2.1", std::nullopt},
        {invalid, std::nullopt},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(text::parseDouble(input), expected) << input;
    }
    for (const char* nan : {"nan", "NaN", "-nan"}) {
        const auto value = text::parseDouble(nan);
        ASSERT_TRUE(value) << nan;
        EXPECT_TRUE(std::isnan(*value)) << nan;
    }
}

TEST(TextRules, RoundedIntegerRoundsHalvesAwayFromZeroWithinRange) {
    const std::pair<double, std::optional<long long>> cases[] = {
        {28.5, 29},
        {-28.5, -29},
        {2.4999, 2},
        {-0.4, 0},
        {-9223372036854775808.0, std::numeric_limits<long long>::min()},
        {9223372036854775807.0, std::nullopt}, // rounds to 2^63 as a double
        {9.3e18, std::nullopt},
        {-9.3e18, std::nullopt},
        {std::nan(""), std::nullopt},
        {HUGE_VAL, std::nullopt},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(text::roundedInteger(input), expected) << input;
    }
}

} // namespace
