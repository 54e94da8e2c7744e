#pragma once

#include "Aggregation.h"
#include "AggregationOptions.h"
#include "MediaRecord.h"
#include "RecordBlock.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>

// Counts the media records of one scan per camera, lens, family and year.
namespace tarnvik::Aggregator {

// Live Photo clips whose still is among the records are left out; records without a model
// count apart. The result depends only on the records, their order and the options.
Aggregation aggregate(std::span<const MediaRecord> records, const AggregationOptions& options = {});
// The same, given up as soon as `stop` is asked: then nothing.
std::optional<Aggregation> aggregate(std::span<const MediaRecord> records,
                                     const AggregationOptions& options, std::stop_token stop);
// The same for a block's records, in order, wherever they lie.
Aggregation aggregate(const RecordBlock& records, const AggregationOptions& options = {});
std::optional<Aggregation> aggregate(const RecordBlock& records, const AggregationOptions& options,
                                     std::stop_token stop);

// The years a date can give.
constexpr std::int64_t firstYear = 1900;
constexpr std::int64_t lastYear = 2100;

// The year of a date text: its first four characters as a number from firstYear to lastYear.
std::optional<std::int64_t> year(std::string_view date);

} // namespace tarnvik::Aggregator
