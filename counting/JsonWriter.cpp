#include "JsonWriter.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <unicode/utf8.h>

namespace tarnvik {

namespace {

// Values from 2^53 up are written in exponential form, except 2^53 itself (the last of the
// run of integers that a double holds exactly).
bool forcesExponential(double magnitude) {
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    return exponent > 54 || (exponent == 54 && magnitude != 9007199254740992.0);
}

void appendNumber(std::string& out, double value) {
    if (value == 0) {
        out += std::signbit(value) ? "-0" : "0";
        return;
    }
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = scientific.find('e');
    int exponent = 0;
    const char* exponentStart = scientific.data() + e + 1;
    if (*exponentStart == '+') {
        ++exponentStart; // from_chars takes no plus sign
    }
    std::from_chars(exponentStart, scientific.data() + scientific.size(), exponent);
    if (exponent < -4 || forcesExponential(std::fabs(value))) {
        out += scientific; // "1e-07", "1.5e+300": the exponent has at least two digits
        return;
    }
    std::string digits;
    for (char c : scientific.substr(0, e)) {
        if (c == '-') {
            out += '-';
        } else if (c != '.') {
            digits += c;
        }
    }
    const auto count = static_cast<int>(digits.size());
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (exponent + 1 < count) {
        out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
        out += '.';
        out.append(digits, static_cast<std::size_t>(exponent + 1));
    } else {
        out += digits;
        out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
    }
}

void appendEscaped(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::uint8_t c = bytes[i];
        if (c >= 0x80) {
            // Well-formed sequences pass through; each ill-formed piece becomes U+FFFD so
            // the file stays valid UTF-8.
            const std::int32_t start = i;
            UChar32 scalar = 0;
            U8_NEXT(bytes, i, length, scalar);
            if (scalar < 0) {
                out += "\xEF\xBF\xBD";
            } else {
                out.append(text.data() + start, static_cast<std::size_t>(i - start));
            }
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xf];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

} // namespace

void JsonWriter::separate() {
    if (needsComma_) {
        out_ += ',';
    }
    needsComma_ = true;
}

void JsonWriter::startObject() {
    separate();
    out_ += '{';
    needsComma_ = false;
}

void JsonWriter::endObject() {
    out_ += '}';
    needsComma_ = true;
}

void JsonWriter::startArray() {
    separate();
    out_ += '[';
    needsComma_ = false;
}

void JsonWriter::endArray() {
    out_ += ']';
    needsComma_ = true;
}

void JsonWriter::key(std::string_view name) {
    separate();
    appendEscaped(out_, name);
    out_ += ':';
    needsComma_ = false; // the value follows the colon directly
}

void JsonWriter::string(std::string_view value) {
    separate();
    appendEscaped(out_, value);
}

void JsonWriter::integer(std::int64_t value) {
    separate();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
}

void JsonWriter::number(double value) {
    if (!std::isfinite(value)) {
        throw std::invalid_argument("JSON cannot hold the number " + std::to_string(value));
    }
    separate();
    appendNumber(out_, value);
}

void JsonWriter::boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
}

void JsonWriter::null() {
    separate();
    out_ += "null";
}

} // namespace tarnvik
