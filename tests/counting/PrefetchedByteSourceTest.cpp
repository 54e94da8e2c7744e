#include "PrefetchedByteSource.h"

#include <gtest/gtest.h>

using namespace tarnvik;

// Whatever part of the bytes is held, every read gives what the source itself gives.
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
            }
        }
    }
}
