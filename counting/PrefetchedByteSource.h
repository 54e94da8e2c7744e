#pragma once

#include "ByteSource.h"

#include <array>
#include <memory>

namespace tarnvik {

// Holds the first bytes of another source in memory, and more of it as readers ask. Picture
// metadata mostly sits near the start of a file, so its many small reads then cost one read
// of the file; a small read elsewhere (a movie's moov box at the end, an Exif item after the
// picture data) fetches a window of the same length there. One reader at a time.
class PrefetchedByteSource final : public ByteSource {
public:
    explicit PrefetchedByteSource(const ByteSource& inner, std::size_t length = 64u << 10);
    ~PrefetchedByteSource() override;
    PrefetchedByteSource(const PrefetchedByteSource&) = delete;
    PrefetchedByteSource& operator=(const PrefetchedByteSource&) = delete;

    std::uint64_t size() const override { return size_; }
    std::size_t read(std::uint64_t offset, void* into, std::size_t length) const override;

protected:
    std::string_view held(std::uint64_t offset, std::uint64_t length) const override;

private:
    struct Window {
        std::uint64_t offset = 0;
        std::size_t size = 0;
        std::size_t room = 0;
        std::unique_ptr<char[]> bytes;
    };

    // The window holding [offset, offset + length), fetched when the read is small enough.
    const Window* windowFor(std::uint64_t offset, std::uint64_t length) const;
    const Window* fetch(std::uint64_t offset) const;

    // Windows kept besides the first; reads beyond them go to the source itself, so that a
    // scattered walk cannot make us hold much more than the file's metadata.
    static constexpr std::size_t kMaxWindows = 16;

    const ByteSource& inner_;
    std::uint64_t size_;
    std::size_t length_;
    // The first one holds the start of the source.
    mutable std::array<Window, kMaxWindows + 1> windows_;
    mutable std::size_t windowCount_ = 0;
};

} // namespace tarnvik
