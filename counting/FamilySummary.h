#pragma once

#include "Family.h"

#include <cstdint>
#include <functional>
#include <map>

namespace tarnvik {

// Pictures and videos counted per family; a family that was never met is absent.
using FamilyCounts = std::map<Family, std::int64_t>;

// One family with its count, the unit of every family list. Its identity is the family.
struct FamilySummary {
    Family family = Family::unknown;
    std::int64_t count = 0;

    friend bool operator==(const FamilySummary&, const FamilySummary&) = default;
};

} // namespace tarnvik

template <> struct std::hash<tarnvik::FamilySummary> {
    std::size_t operator()(const tarnvik::FamilySummary& summary) const noexcept {
        return std::hash<tarnvik::Family>{}(summary.family) * 31 +
               std::hash<std::int64_t>{}(summary.count);
    }
};
