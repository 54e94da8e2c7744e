#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <unicode/locid.h>

// Numbers and dates as the window shows them, in the application's current locale (QLocale's
// default). Copied text and exports use plain digits instead and never come here.
namespace kestrana::LocaleFormat {

// The ICU locale matching QLocale's default; the "C" locale reads as English.
icu::Locale icuLocale();

// 1234 -> "1,234" in English, "1 234" in French.
QString grouped(std::int64_t value);

// A fraction as a percentage with exactly `fractionDigits` digits: 0.375 -> "37.5%" in
// English (one digit), "38 %" in French (none).
QString percent(double fraction, int fractionDigits);

// How long ago (or ahead) `date` is from `now`, in the largest calendar unit that is not
// zero, with named forms where the language has them: "now", "yesterday", "2 days ago",
// "last month", "in 3 hours".
QString relativeDate(std::chrono::system_clock::time_point date,
                     std::chrono::system_clock::time_point now);

} // namespace kestrana::LocaleFormat
