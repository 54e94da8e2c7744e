#include "Aggregator.h"

#include "AggregationTally.h"
#include "TextRules.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace tarnvik::Aggregator {

namespace {

std::optional<Aggregation> aggregatePieces(std::span<const RecordBlock::Piece> pieces,
                                           const AggregationOptions& options,
                                           std::stop_token stop) {
    AggregationTally tally(options);
    // Looked at now and then: a million records take a few hundred milliseconds.
    constexpr std::size_t stopEvery = 4096;
    // The texts of a record live apart from it; asking for those of a later record early hides
    // most of the wait for memory when the records are not in the order they were made.
    constexpr std::size_t ahead = 4;
    std::size_t counted = 0;
    for (const RecordBlock::Piece& piece : pieces) {
        const std::span<const MediaRecord> records = piece.records();
        for (std::size_t i = 0; i < records.size(); ++i, ++counted) {
            if (counted % stopEvery == 0 && stop.stop_requested()) {
                return std::nullopt;
            }
            if (i + ahead < records.size()) {
                const MediaRecord& later = records[i + ahead];
                for (const RecordText* text : {&later.make, &later.lensModel,
                                               &later.dateTimeOriginal, &later.contentIdentifier}) {
                    text->prefetch();
                }
            }
            tally.add(records[i]);
        }
    }
    return std::move(tally).assemble();
}

} // namespace

Aggregation aggregate(std::span<const MediaRecord> records, const AggregationOptions& options) {
    return *aggregate(records, options, {});
}

std::optional<Aggregation> aggregate(std::span<const MediaRecord> records,
                                     const AggregationOptions& options, std::stop_token stop) {
    const RecordBlock::Piece whole{records.data(), std::uint32_t(records.size()), 0};
    return aggregatePieces({&whole, records.empty() ? 0u : 1u}, options, std::move(stop));
}

Aggregation aggregate(const RecordBlock& records, const AggregationOptions& options) {
    return *aggregate(records, options, {});
}

std::optional<Aggregation> aggregate(const RecordBlock& records, const AggregationOptions& options,
                                     std::stop_token stop) {
    return aggregatePieces(records.pieces(), options, std::move(stop));
}

std::optional<std::int64_t> year(std::string_view date) {
    std::string_view first = date.substr(0, 4);
    // Four ASCII digits are four characters unless what follows joins the last one.
    if (date.size() > 4 && static_cast<unsigned char>(date[4]) >= 0x80) {
        first = date.substr(0, date.size() - text::droppingCharacters(date, 4).size());
    }
    // Only four ASCII digits can spell a year of the range.
    if (first.size() != 4 ||
        !std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::int64_t value =
        std::accumulate(first.begin(), first.end(), std::int64_t{0},
                        [](std::int64_t n, char c) { return n * 10 + (c - '0'); });
    if (value < firstYear || value > lastYear) {
        return std::nullopt;
    }
    return value;
}

} // namespace tarnvik::Aggregator
