#include "document/InternetDate.h"

#include <cstdio>

namespace kestrana::InternetDate {

namespace {

using namespace std::chrono;

// The digits at [start, start + count) as a number; absent unless all are ASCII digits.
std::optional<int> digits(std::string_view text, std::size_t start, std::size_t count) {
    int value = 0;
    for (std::size_t i = start; i < start + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

bool hasSeparators(std::string_view text, std::initializer_list<std::pair<std::size_t, char>> at) {
    for (const auto& [index, separator] : at) {
        if (text[index] != separator) {
            return false;
        }
    }
    return true;
}

// The zone designator after the seconds: "Z" or "+HH:MM" / "-HH:MM", as an offset from UTC.
std::optional<minutes> zoneOffset(std::string_view zone) {
    if (zone == "Z") {
        return minutes(0);
    }
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') {
        return std::nullopt;
    }
    const auto hour = digits(zone, 1, 2);
    const auto minute = digits(zone, 4, 2);
    if (!hour || !minute || *hour > 23 || *minute > 59) {
        return std::nullopt;
    }
    const minutes offset = hours(*hour) + minutes(*minute);
    return zone[0] == '-' ? -offset : offset;
}

} // namespace

std::string format(system_clock::time_point instant) {
    const auto second = floor<seconds>(instant);
    const auto day = floor<days>(second);
    const year_month_day date(day);
    const hh_mm_ss time(second - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return text;
}

std::optional<system_clock::time_point> parse(std::string_view text) {
    if (text.size() < 20 ||
        !hasSeparators(text, {{4, '-'}, {7, '-'}, {10, 'T'}, {13, ':'}, {16, ':'}})) {
        return std::nullopt;
    }
    const auto y = digits(text, 0, 4);
    const auto mo = digits(text, 5, 2);
    const auto d = digits(text, 8, 2);
    const auto h = digits(text, 11, 2);
    const auto mi = digits(text, 14, 2);
    const auto s = digits(text, 17, 2);
    const auto offset = zoneOffset(text.substr(19));
    if (!y || !mo || !d || !h || !mi || !s || !offset || *h > 23 || *mi > 59 || *s > 59) {
        return std::nullopt;
    }
    const year_month_day date{year(*y), month(unsigned(*mo)), day(unsigned(*d))};
    if (!date.ok()) {
        return std::nullopt;
    }
    const sys_seconds utc = sys_days(date) + hours(*h) + minutes(*mi) + seconds(*s) - *offset;
    // Nanosecond time points span only the years 1677 to 2262.
    constexpr auto earliest = ceil<seconds>(system_clock::time_point::min());
    constexpr auto latest = floor<seconds>(system_clock::time_point::max());
    if (utc < earliest || utc > latest) {
        return std::nullopt;
    }
    return time_point_cast<system_clock::duration>(utc);
}

} // namespace kestrana::InternetDate
