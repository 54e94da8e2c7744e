#pragma once

#include "Family.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tarnvik {

// The count of one combination of year, camera, lens and family.
struct YearCell {
    std::optional<std::int64_t> year; // absent for records without a usable date
    std::string camera;
    std::string make;
    std::string lensID;
    std::string lensName;
    Family family = Family::unknown;
    std::int64_t photos = 0;
    std::int64_t videos = 0;

    std::int64_t total() const { return photos + videos; }

    friend bool operator==(const YearCell& a, const YearCell& b);
};

} // namespace tarnvik

template <> struct std::hash<tarnvik::YearCell> {
    std::size_t operator()(const tarnvik::YearCell& cell) const noexcept;
};
