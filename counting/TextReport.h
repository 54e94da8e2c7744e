#pragma once

#include "Aggregation.h"

#include <string>
#include <string_view>

// Renders an aggregation as text.
namespace tarnvik::TextReport {

// An aligned plain-text summary, one line per camera and lens, then the totals.
std::string text(const Aggregation& aggregation);

// "camera,lens,photos,videos,first,last", one line per lens.
std::string csv(const Aggregation& aggregation);

// "2021:05:06 10:11:12" -> "2021-05-06": the first ten characters with ":" as "-"; empty when
// the text is shorter.
std::string day(std::string_view date);

} // namespace tarnvik::TextReport
