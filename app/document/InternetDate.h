#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// ISO 8601 internet date and time with whole seconds, as scan documents store their dates:
// "2024-05-01T09:30:00Z".
namespace kestrana::InternetDate {

// The instant in UTC; its fraction of a second is dropped (rounded down).
std::string format(std::chrono::system_clock::time_point instant);

// Reads "yyyy-MM-ddTHH:mm:ss" followed by "Z" or an offset "+HH:MM" / "-HH:MM". Absent for
// any other form (fractions of a second included), an invalid calendar date or time, or an
// instant that a system clock time point cannot hold.
std::optional<std::chrono::system_clock::time_point> parse(std::string_view text);

} // namespace kestrana::InternetDate
