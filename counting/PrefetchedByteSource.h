#pragma once

#include "ByteSource.h"

#include <string>

namespace tarnvik {

// Holds the first bytes of another source in memory. Picture metadata mostly sits near the
// start of a file, so its many small reads then cost one read of the file.
class PrefetchedByteSource final : public ByteSource {
public:
    explicit PrefetchedByteSource(const ByteSource& inner, std::size_t length = 64u << 10);

    std::uint64_t size() const override { return inner_.size(); }
    std::size_t read(std::uint64_t offset, void* into, std::size_t length) const override;

private:
    const ByteSource& inner_;
    std::string head_;
};

} // namespace tarnvik
