#include "TextStore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tarnvik {

namespace {

constexpr std::size_t chunkBytes = 64 * 1024;
// Stored texts start at a multiple of this, so that a text's tag bit stays free.
constexpr std::size_t alignment = alignof(std::uint32_t);

std::size_t storedBytes(std::string_view text) {
    return (sizeof(std::uint32_t) + text.size() + alignment - 1) & ~(alignment - 1);
}

} // namespace

char* TextStore::place(std::string_view text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("a text of a record is too long");
    }
    const std::size_t bytes = storedBytes(text);
    if (bytes > left_) {
        // A long text takes a chunk of its own, leaving the current one to the next texts.
        const std::size_t size = std::max(bytes, chunkBytes);
        auto chunk = std::make_unique_for_overwrite<char[]>(size);
        char* start = chunk.get();
        chunks_.push_back(std::move(chunk));
        if (size > chunkBytes) {
            return start;
        }
        next_ = start;
        left_ = size;
    }
    char* stored = next_;
    next_ += bytes;
    left_ -= bytes;
    return stored;
}

const char* TextStore::copy(std::string_view text) {
    char* stored = place(text);
    const auto size = static_cast<std::uint32_t>(text.size());
    std::memcpy(stored, &size, sizeof size);
    std::memcpy(stored + sizeof size, text.data(), size);
    return stored;
}

RecordText TextStore::keep(std::string_view text) {
    return text.empty() ? RecordText() : RecordText::referringTo(copy(text));
}

RecordText TextStore::share(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const auto same = [&](int i) {
        return RecordText::referringTo(shared_[std::size_t(i)]).view() == text;
    };
    const auto [index, added] =
        index_.insert(TextDigest::of(text).hash, same, static_cast<int>(shared_.size()));
    if (added) {
        shared_.push_back(copy(text));
    }
    return RecordText::referringTo(shared_[std::size_t(index)]);
}

} // namespace tarnvik
