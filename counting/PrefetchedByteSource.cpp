#include "PrefetchedByteSource.h"

#include <algorithm>
#include <cstring>

namespace tarnvik {
namespace {

// Windows kept besides the first; reads beyond them go to the source itself, so that a
// scattered walk cannot make us hold much more than the file's metadata.
constexpr std::size_t kMaxWindows = 16;

} // namespace

PrefetchedByteSource::PrefetchedByteSource(const ByteSource& inner, std::size_t length)
    : inner_(inner), size_(inner.size()), length_(std::max<std::size_t>(length, 1)) {
    windows_.reserve(4);
    fetch(0);
}

const PrefetchedByteSource::Window* PrefetchedByteSource::fetch(std::uint64_t offset) const {
    if (windows_.size() > kMaxWindows || offset >= size_) {
        return nullptr;
    }
    Window window;
    window.offset = offset;
    const auto wanted = std::size_t(std::min<std::uint64_t>(length_, size_ - offset));
    // Left uninitialised: the read overwrites what it keeps, and only that is ever looked at.
    window.bytes = std::make_unique_for_overwrite<char[]>(wanted);
    window.size = inner_.read(offset, window.bytes.get(), wanted);
    windows_.push_back(std::move(window));
    return &windows_.back();
}

const PrefetchedByteSource::Window* PrefetchedByteSource::windowFor(std::uint64_t offset,
                                                                    std::uint64_t length) const {
    for (const Window& window : windows_) {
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
