#include "TextScratch.h"

#include <cstdint>
#include <cstring>

namespace tarnvik {

RecordText TextScratch::hold(std::string_view text) {
    const auto size = static_cast<std::uint32_t>(text.size());
    // Each text starts at an even place, so that the text's tag bit stays free.
    const std::size_t bytes = (sizeof size + text.size() + 1) & ~std::size_t(1);
    if (text.empty() || bytes > kRoom - used_) {
        return RecordText(text);
    }
    if (!bytes_) {
        bytes_ = std::make_unique_for_overwrite<char[]>(kRoom);
    }
    char* stored = bytes_.get() + used_;
    used_ += bytes;
    std::memcpy(stored, &size, sizeof size);
    std::memcpy(stored + sizeof size, text.data(), size);
    return RecordText::referringTo(stored);
}

} // namespace tarnvik
