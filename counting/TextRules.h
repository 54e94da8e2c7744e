#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Text rules shared by the whole counting library. Texts are UTF-8; ASCII takes fast paths,
// everything else goes through ICU. Invalid UTF-8 never crashes: it is handled as U+FFFD.
namespace tarnvik::text {

// True when every byte is below 0x80: the texts that may take the fast paths.
bool isAscii(std::string_view text);

// Full Unicode lower-casing (locale-independent, ICU's root rules).
std::string lowercased(std::string_view text);

// Unicode canonical equivalence.
bool canonicallyEqual(std::string_view a, std::string_view b);

// The NFC form; equal for canonically equivalent texts (used to hash consistently with
// canonicallyEqual).
std::string composed(std::string_view text);

// Standard text order: Unicode scalar values of the composed (NFC) forms, case-sensitive,
// independent of the locale. Negative, zero or positive like strcmp.
int standardCompare(std::string_view a, std::string_view b);

// UTF-8 byte order: unsigned bytes, a proper prefix first.
int byteCompare(std::string_view a, std::string_view b);

// Number of user-perceived characters (extended grapheme clusters).
std::size_t characterCount(std::string_view text);

// Whether `text` begins with the characters of `prefix`: canonically equivalent, and ending
// on a user-perceived character boundary of `text` ("e" is not a prefix of "e\u0301").
bool hasCharacterPrefix(std::string_view text, std::string_view prefix);

// `text` without its first `count` user-perceived characters (empty when it has fewer).
std::string_view droppingCharacters(std::string_view text, std::size_t count);

// Removes tabs and space characters (Unicode Zs: " ", no-break, ideographic…) at both
// ends; line breaks stay.
std::string_view trimmed(std::string_view text);

// Locale-independent decimal parsing; the whole text must be the number (no white space).
// Accepts what std::from_chars accepts for general format, plus a leading '+', "inf",
// "infinity" and "nan" in any case.
std::optional<double> parseDouble(std::string_view text);

// Appends the UTF-8 form of a Unicode scalar value (at most U+10FFFF, no surrogate).
void appendUtf8(std::string& out, std::uint32_t scalar);

// Rounds to the nearest integer, halves away from zero; absent when not finite or outside
// the signed 64-bit range.
std::optional<long long> roundedInteger(double value);

} // namespace tarnvik::text
