#pragma once

#include "LensSummary.h"

#include <string>
#include <vector>

namespace tarnvik {

// One camera with its lenses. Its identity is `name`, unique within an aggregation.
struct CameraSummary {
    std::string name;
    std::string make; // the vendor name ("Nikon"), not the raw maker text
    std::vector<LensSummary> lenses;

    CameraSummary() = default;
    CameraSummary(std::string name, std::string make)
        : name(std::move(name)), make(std::move(make)) {}

    std::int64_t total() const;
    std::vector<FamilySummary> families() const;

    // Family counts summed over any lenses, for selections that span several cameras.
    static FamilyCounts familyCounts(const std::vector<LensSummary>& lenses);

    friend bool operator==(const CameraSummary& a, const CameraSummary& b);
};

} // namespace tarnvik

template <> struct std::hash<tarnvik::CameraSummary> {
    std::size_t operator()(const tarnvik::CameraSummary& camera) const noexcept;
};
