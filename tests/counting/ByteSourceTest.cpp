#include "ByteSource.h"

#include <gtest/gtest.h>
#include <optional>

using namespace tarnvik;

// A view holds exactly the bytes asked for, or nothing when they are not all there or exceed
// the limit; bytes in memory are not copied.
TEST(ByteSource, viewOfBytes) {
    const std::string data = "0123456789";
    const MemoryByteSource source(data);
    EXPECT_EQ(source.view(2, 5).bytes(), "23456");
    EXPECT_EQ(source.view(2, 5).bytes().data(), data.data() + 2);
    EXPECT_EQ(source.view(10, 0).bytes(), "");
    EXPECT_TRUE(source.view(8, 3).empty());
    EXPECT_TRUE(source.view(11, 0).empty());
    EXPECT_TRUE(source.view(0, 10, 9).empty());
    EXPECT_TRUE(source.view(~std::uint64_t(0), 2).empty());
}

TEST(ByteSource, copiedViewKeepsItsBytesWhenMoved) {
    ByteView small = ByteView::copied("short");
    ByteView moved = std::move(small);
    EXPECT_EQ(moved.bytes(), "short");
    ByteView large = ByteView::copied(std::string(100, 'z'));
    moved = std::move(large);
    EXPECT_EQ(moved.bytes(), std::string(100, 'z'));
    // A copy owns bytes of its own: it outlives the view it was made from.
    std::optional<ByteView> original(ByteView::copied("copied"));
    const ByteView copy = *original;
    original.reset();
    EXPECT_EQ(copy.bytes(), "copied");
}
