#include "TextRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

namespace tarnvik::text {

namespace {

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Ill-formed UTF-8 becomes U+FFFD here, once, so every rule sees the same repaired text.
icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

const icu::Normalizer2& nfc() {
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
        if (U_FAILURE(status) || n == nullptr) {
            std::abort(); // ICU's data is part of the library; without it nothing works
        }
        return n;
    }();
    return *instance;
}

icu::UnicodeString composedUnicode(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = nfc().normalize(unicode(text), status);
    return U_SUCCESS(status) ? result : unicode(text);
}

// Creating a character break iterator loads rules; each thread keeps one.
icu::BreakIterator& characterBreaks() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !it) {
            std::abort();
        }
        return it;
    }();
    return *iterator;
}

// Runs `visit` with the character break iterator set on the UTF-8 text (indices are byte
// offsets; ill-formed bytes count as U+FFFD).
template <typename Visit> auto withCharacterBreaks(std::string_view text, Visit visit) {
    UErrorCode status = U_ZERO_ERROR;
    UText local = UTEXT_INITIALIZER;
    UText* ut = utext_openUTF8(&local, text.data(), static_cast<int64_t>(text.size()), &status);
    icu::BreakIterator& breaks = characterBreaks();
    breaks.setText(ut, status);
    auto result = visit(breaks);
    utext_close(ut);
    return result;
}

// ASCII characters are single user-perceived characters except CR LF, which is one.
std::size_t asciiCharacterCount(std::string_view text) {
    std::size_t count = text.size();
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i - 1] == '\r' && text[i] == '\n') {
            --count;
        }
    }
    return count;
}

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string lowercased(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(), asciiLower);
        return out;
    }
    icu::UnicodeString u = unicode(text);
    u.toLower(icu::Locale::getRoot());
    return utf8(u);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    if (isAscii(a) && isAscii(b)) {
        return false;
    }
    return composedUnicode(a) == composedUnicode(b);
}

std::string composed(std::string_view text) {
    if (isAscii(text)) {
        return std::string(text);
    }
    return utf8(composedUnicode(text));
}

int standardCompare(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) {
        return byteCompare(a, b);
    }
    // UTF-8 byte order is scalar-value order.
    return byteCompare(composed(a), composed(b));
}

int byteCompare(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    if (common > 0) {
        if (int c = std::memcmp(a.data(), b.data(), common); c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

std::size_t characterCount(std::string_view text) {
    if (isAscii(text)) {
        return asciiCharacterCount(text);
    }
    return withCharacterBreaks(text, [](icu::BreakIterator& breaks) {
        std::size_t count = 0;
        breaks.first();
        while (breaks.next() != icu::BreakIterator::DONE) {
            ++count;
        }
        return count;
    });
}

bool hasCharacterPrefix(std::string_view text, std::string_view prefix) {
    // When the prefix and the text up to one byte past it are ASCII, composition cannot
    // touch that stretch and only CR LF can join across the cut.
    if (isAscii(prefix) && isAscii(text.substr(0, prefix.size() + 1))) {
        if (text.substr(0, prefix.size()) != prefix) {
            return false;
        }
        return prefix.empty() || prefix.size() == text.size() || prefix.back() != '\r' ||
               text[prefix.size()] != '\n';
    }
    const std::string whole = composed(text);
    const std::string start = composed(prefix);
    if (whole.compare(0, start.size(), start) != 0) {
        return false;
    }
    return withCharacterBreaks(whole, [&](icu::BreakIterator& breaks) {
        return breaks.isBoundary(static_cast<int32_t>(start.size()));
    });
}

std::string_view droppingCharacters(std::string_view text, std::size_t count) {
    if (count == 0) {
        return text;
    }
    if (isAscii(text)) {
        std::size_t i = 0;
        for (; i < text.size() && count > 0; --count) {
            i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        }
        return text.substr(i);
    }
    const std::size_t offset = withCharacterBreaks(text, [&](icu::BreakIterator& breaks) {
        int32_t at = breaks.first();
        for (std::size_t n = 0; n < count; ++n) {
            const int32_t next = breaks.next();
            if (next == icu::BreakIterator::DONE) {
                break;
            }
            at = next;
        }
        return static_cast<std::size_t>(at);
    });
    return text.substr(std::min(offset, text.size()));
}

std::string_view trimmed(std::string_view text) {
    // The platform's whitespace on a line: tab and the space separators (Unicode Zs).
    static constexpr std::string_view blanks[] = {
        " ",      "\t",     "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
        "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};
    const auto blankLength = [&](bool atEnd) -> std::size_t {
        for (std::string_view blank : blanks) {
            if (atEnd ? text.ends_with(blank) : text.starts_with(blank)) {
                return blank.size();
            }
        }
        return 0;
    };
    // Most texts start and end with a byte that no blank starts or ends with.
    const auto mayStartBlank = [](unsigned char c) {
        return c == ' ' || c == '\t' || c == 0xC2 || c == 0xE1 || c == 0xE2 || c == 0xE3;
    };
    const auto mayEndBlank = [](unsigned char c) { return c == ' ' || c == '\t' || c >= 0x80; };
    while (!text.empty() && mayStartBlank(text.front())) {
        const std::size_t n = blankLength(false);
        if (n == 0) {
            break;
        }
        text.remove_prefix(n);
    }
    while (!text.empty() && mayEndBlank(text.back())) {
        const std::size_t n = blankLength(true);
        if (n == 0) {
            break;
        }
        text.remove_suffix(n);
    }
    return text;
}

std::optional<double> parseDouble(std::string_view text) {
    std::string_view digits = text;
    // from_chars refuses a plus sign; a sign after it would be a second sign.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            return std::nullopt;
        }
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    const char* end = digits.data() + digits.size();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    if (ptr != end) {
        return std::nullopt;
    }
    if (ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity and underflow as zero, as strtod rounds them.
        const std::string copy(digits);
        return strtod_l(copy.c_str(), nullptr, cLocale());
    }
    if (ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

void appendUtf8(std::string& out, std::uint32_t scalar) {
    if (scalar < 0x80) {
        out += char(scalar);
    } else if (scalar < 0x800) {
        out += char(0xC0 | (scalar >> 6));
        out += char(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        out += char(0xE0 | (scalar >> 12));
        out += char(0x80 | ((scalar >> 6) & 0x3F));
        out += char(0x80 | (scalar & 0x3F));
    } else {
        out += char(0xF0 | (scalar >> 18));
        out += char(0x80 | ((scalar >> 12) & 0x3F));
        out += char(0x80 | ((scalar >> 6) & 0x3F));
        out += char(0x80 | (scalar & 0x3F));
    }
}

std::optional<long long> roundedInteger(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    const double rounded = std::round(value);
    // 2^63 is exact as a double; every double below it converts without overflow.
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<long long>(rounded);
}

} // namespace tarnvik::text
