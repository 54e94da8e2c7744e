#include "PrefetchedByteSource.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace tarnvik {

PrefetchedByteSource::PrefetchedByteSource(const ByteSource& inner, std::size_t length)
    : inner_(inner), size_(inner.size()), length_(std::max<std::size_t>(length, 1)) {
    fetch(0);
}

const PrefetchedByteSource::Window* PrefetchedByteSource::fetch(std::uint64_t offset) const {
    if (windowCount_ == windows_.size() || offset >= size_) {
        return nullptr;
    }
    Window& window = windows_[windowCount_++];
    window.offset = offset;
    const auto wanted = std::size_t(std::min<std::uint64_t>(length_, size_ - offset));
    // Left uninitialised: the read overwrites what it keeps, and only that is ever looked at.
    window.bytes = std::make_unique_for_overwrite<char[]>(wanted);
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
