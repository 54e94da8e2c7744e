#pragma once

#include "TextRules.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace tarnvik {

// Feeds values into one hash so that values equal under the library's equality hash alike:
// canonically equivalent texts, and numerically equal numbers (0 and -0).
class Hasher {
public:
    void combine(std::size_t h) {
        state_ ^= h + 0x9e3779b97f4a7c15ULL + (state_ << 6) + (state_ >> 2);
    }

    void text(std::string_view value) {
        if (text::isAscii(value)) {
            combine(std::hash<std::string_view>{}(value));
        } else {
            combine(std::hash<std::string>{}(text::composed(value)));
        }
    }

    void number(std::optional<double> value) {
        combine(value.has_value());
        if (value) {
            const double v = *value == 0 ? 0.0 : *value;
            combine(std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(v)));
        }
    }

    void number(std::optional<std::int64_t> value) {
        combine(value.has_value());
        if (value) {
            combine(std::hash<std::int64_t>{}(*value));
        }
    }

    std::size_t value() const { return state_; }

private:
    std::size_t state_ = 0;
};

} // namespace tarnvik
