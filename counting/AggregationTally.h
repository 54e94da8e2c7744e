#pragma once

#include "Aggregation.h"
#include "AggregationOptions.h"
#include "MediaRecord.h"

#include <memory>

namespace tarnvik {

// An aggregation counted one record at a time, as the records arrive: adding the records of a
// list in order, then assembling, gives what Aggregator::aggregate gives for that list. The
// tally points into the records it was given, so each must stay where it is, unchanged, until
// the tally is assembled or gone.
class AggregationTally {
public:
    explicit AggregationTally(const AggregationOptions& options = {});
    ~AggregationTally();
    AggregationTally(AggregationTally&&) noexcept;
    AggregationTally& operator=(AggregationTally&&) noexcept;

    void add(const MediaRecord& record);
    // The aggregation of the records added; the tally is spent.
    Aggregation assemble() &&;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tarnvik
