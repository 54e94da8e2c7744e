#pragma once

#include "FamilySummary.h"
#include "LensRow.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace kestrana {

// A camera's name with a count of its pictures and videos.
using CameraCount = std::pair<QString, std::int64_t>;

// What the inspector describes: the selected lens, family or year of the window, or nothing.
struct InspectorContent {
    struct Lens {
        LensRow row;
        friend bool operator==(const Lens&, const Lens&) = default;
    };
    struct Family {
        tarnvik::Family family = tarnvik::Family::unknown;
        std::vector<CameraCount> cameras; // largest count first
        std::int64_t total = 0;           // every family of the selection, for the shares
        friend bool operator==(const Family&, const Family&) = default;
    };
    struct Year {
        std::optional<std::int64_t> year; // absent for the undated pictures
        std::vector<CameraCount> cameras; // largest count first
        std::vector<tarnvik::FamilySummary> families;
        std::int64_t total = 0; // every year of the selection, for the shares
        friend bool operator==(const Year&, const Year&) = default;
    };

    std::variant<std::monostate, Lens, Family, Year> value;

    bool isNone() const { return std::holds_alternative<std::monostate>(value); }
    friend bool operator==(const InspectorContent&, const InspectorContent&) = default;
};

} // namespace kestrana
