#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnvik {

// A quick 64-bit hash of a text's bytes, for hot lookups, and whether the bytes are all ASCII
// (found on the way, so the caller need not read the text twice).
struct TextDigest {
    std::uint64_t hash = 0;
    bool ascii = true;

    static TextDigest of(std::string_view text, std::uint64_t seed = 0) {
        constexpr std::uint64_t multiplier = 0x9e3779b97f4a7c15ULL;
        std::uint64_t h = (seed ^ text.size()) * multiplier;
        std::uint64_t bits = 0;
        const auto mix = [&](std::uint64_t word) {
            bits |= word;
            h = std::rotl((h ^ word) * multiplier, 29);
        };
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            mix(word);
        }
        if (i < text.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, text.size() - i);
            mix(word);
        }
        h ^= h >> 32;
        h *= multiplier;
        h ^= h >> 29;
        return {h, (bits & 0x8080808080808080ULL) == 0};
    }
};

// An open-addressing index from hashed keys to small non-negative integers. The caller keeps
// the keys and tells, for a candidate value, whether it stands for the key sought.
class HashIndex {
public:
    // The value stored for the key, or -1.
    template <typename Matches> int find(std::uint64_t hash, Matches matches) const {
        if (slots_.empty()) {
            return -1;
        }
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.value < 0) {
                return -1;
            }
            if (slot.hash == hash && matches(slot.value)) {
                return slot.value;
            }
        }
    }

    // The value stored for the key, after storing `value` for it when it had none; true when
    // it was stored.
    template <typename Matches>
    std::pair<int, bool> insert(std::uint64_t hash, Matches matches, int value) {
        if (int found = find(hash, matches); found >= 0) {
            return {found, false};
        }
        if (2 * (used_ + 1) > slots_.size()) {
            grow();
        }
        place({hash, value});
        ++used_;
        return {value, true};
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        int value = -1;
    };

    void place(const Slot& slot) {
        std::size_t i = slot.hash & mask_;
        while (slots_[i].value >= 0) {
            i = (i + 1) & mask_;
        }
        slots_[i] = slot;
    }

    void grow() {
        std::vector<Slot> old =
            std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(16, 2 * slots_.size())));
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.value >= 0) {
                place(slot);
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
};

} // namespace tarnvik
