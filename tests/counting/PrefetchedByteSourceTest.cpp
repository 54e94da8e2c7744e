#include "PrefetchedByteSource.h"

#include <gtest/gtest.h>

using namespace tarnvik;

namespace {

// Counts the reads that reach the source underneath.
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(std::string_view data) : inner_(data) {}
    std::uint64_t size() const override { return inner_.size(); }
    std::size_t read(std::uint64_t offset, void* into, std::size_t length) const override {
        ++reads;
        return inner_.read(offset, into, length);
    }
    mutable int reads = 0;

private:
    MemoryByteSource inner_;
};

} // namespace

// Whatever part of the bytes is held, every read and view gives what the source itself gives.
TEST(PrefetchedByteSource, readsLikeItsSource) {
    const std::string data = "0123456789abcdefghij";
    const MemoryByteSource inner(data);
    for (const std::size_t held : {0u, 1u, 7u, 20u, 64u}) {
        const PrefetchedByteSource source(inner, held);
        EXPECT_EQ(source.size(), data.size());
        for (std::uint64_t offset = 0; offset <= data.size() + 1; ++offset) {
            for (std::size_t length = 0; length <= data.size() + 1; ++length) {
                std::string got(length, '?');
                std::string expected(length, '?');
                const std::size_t count = source.read(offset, got.data(), length);
                ASSERT_EQ(count, inner.read(offset, expected.data(), length))
                    << held << " " << offset << " " << length;
                EXPECT_EQ(got, expected) << held << " " << offset << " " << length;
                EXPECT_EQ(source.view(offset, length).bytes(), inner.bytes(offset, length))
                    << held << " " << offset << " " << length;
            }
        }
    }
}

// Small reads cost one read of the source per window; a large one goes straight through.
TEST(PrefetchedByteSource, fetchesWindowsForSmallReads) {
    std::string data(100, 'x');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = char('a' + i % 26);
    }
    const CountingSource inner(data);
    const PrefetchedByteSource source(inner, 16);
    EXPECT_EQ(inner.reads, 1);
    char bytes[16];
    EXPECT_EQ(source.read(2, bytes, 8), 8u);
    EXPECT_EQ(inner.reads, 1);
    EXPECT_EQ(source.read(80, bytes, 4), 4u); // the window at 80 holds 80 to 95
    EXPECT_EQ(source.read(90, bytes, 6), 6u);
    EXPECT_EQ(inner.reads, 2);
    EXPECT_EQ(std::string_view(bytes, 6), data.substr(90, 6));
    EXPECT_EQ(source.read(96, bytes, 16), 4u); // the end of the data
    EXPECT_EQ(source.view(10, 40).bytes(), data.substr(10, 40));
    EXPECT_EQ(inner.reads, 4);
    // Held bytes are handed out in place.
    EXPECT_EQ(source.view(81, 10).bytes().data(), source.view(82, 9).bytes().data() - 1);
    EXPECT_EQ(inner.reads, 4);
}
