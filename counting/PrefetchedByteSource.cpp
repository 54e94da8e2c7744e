#include "PrefetchedByteSource.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

namespace tarnvik {

namespace {

// The room of the last first window this thread let go, kept for its next file: a scan then
// does not take one from the allocator and give it back per file, churn that, among the long-
// lived texts of the records, kept freed pages from going back to the system.
struct Spare {
    std::unique_ptr<char[]> bytes;
    std::size_t room = 0;
};
thread_local Spare spare;

} // namespace

PrefetchedByteSource::PrefetchedByteSource(const ByteSource& inner, std::size_t length)
    : inner_(inner), size_(inner.size()), length_(std::max<std::size_t>(length, 1)) {
    fetch(0);
}

PrefetchedByteSource::~PrefetchedByteSource() {
    Window& first = windows_[0];
    if (first.bytes && first.room >= spare.room) {
        spare.bytes = std::move(first.bytes);
        spare.room = first.room;
    }
}

const PrefetchedByteSource::Window* PrefetchedByteSource::fetch(std::uint64_t offset) const {
    if (windowCount_ == windows_.size() || offset >= size_) {
        return nullptr;
    }
    Window& window = windows_[windowCount_++];
    window.offset = offset;
    const auto wanted = std::size_t(std::min<std::uint64_t>(length_, size_ - offset));
    // Left uninitialised: the read overwrites what it keeps, and only that is ever looked at.
    if (windowCount_ == 1 && spare.room >= wanted) {
        window.bytes = std::move(spare.bytes);
        window.room = std::exchange(spare.room, 0);
    } else {
        window.bytes = std::make_unique_for_overwrite<char[]>(wanted);
        window.room = wanted;
    }
    window.size = inner_.read(offset, window.bytes.get(), wanted);
    return &window;
}

const PrefetchedByteSource::Window* PrefetchedByteSource::windowFor(std::uint64_t offset,
                                                                    std::uint64_t length) const {
    for (const Window& window : std::span(windows_.data(), windowCount_)) {
        if (offset >= window.offset && offset - window.offset <= window.size &&
            length <= window.size - (offset - window.offset)) {
            return &window;
        }
    }
    const Window* fetched = length <= length_ ? fetch(offset) : nullptr;
    return fetched && length <= fetched->size ? fetched : nullptr;
}

std::size_t PrefetchedByteSource::read(std::uint64_t offset, void* into, std::size_t length) const {
    const std::size_t count = offset < size_ ? std::min<std::uint64_t>(length, size_ - offset) : 0;
    const Window* window = count > 0 ? windowFor(offset, count) : nullptr;
    if (!window) {
        return inner_.read(offset, into, length);
    }
    std::memcpy(into, window->bytes.get() + (offset - window->offset), count);
    return count;
}

std::string_view PrefetchedByteSource::held(std::uint64_t offset, std::uint64_t length) const {
    const Window* window = windowFor(offset, length);
    if (!window) {
        return {};
    }
    return {window->bytes.get() + (offset - window->offset), std::size_t(length)};
}

} // namespace tarnvik
