#include "PrefetchedByteSource.h"

#include <algorithm>
#include <cstring>

namespace tarnvik {

PrefetchedByteSource::PrefetchedByteSource(const ByteSource& inner, std::size_t length)
    : inner_(inner), head_(inner.bytes(0, std::min<std::uint64_t>(length, inner.size()))) {}

std::size_t PrefetchedByteSource::read(std::uint64_t offset, void* into, std::size_t length) const {
    const bool wholeFile = head_.size() == inner_.size();
    if (offset > head_.size() || (!wholeFile && length > head_.size() - offset)) {
        return inner_.read(offset, into, length);
    }
    const std::size_t count = std::min<std::uint64_t>(length, head_.size() - offset);
    if (count > 0) {
        std::memcpy(into, head_.data() + offset, count);
    }
    return count;
}

} // namespace tarnvik
