/*
 * Stores an owned text in one allocation, holding its 32-bit size followed by its bytes, and tags
 * the pointer's low bit so that release() frees only texts that own their allocation.
 */
#include "RecordText.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace tarnvik {

RecordText::RecordText(std::string_view text) {
    if (text.empty()) {
        return;
    }
    // The size is kept in 32 bits, so a longer text is refused before any allocation.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("a text of a record is too long");
    }
    const auto size = static_cast<std::uint32_t>(text.size());
    // operator new aligns far more than the tag bit needs.
    char* stored = static_cast<char*>(::operator new(sizeof size + size));
    std::memcpy(stored, &size, sizeof size);
    std::memcpy(stored + sizeof size, text.data(), size);
    bits_ = reinterpret_cast<std::uintptr_t>(stored) | owned;
}

void RecordText::release() noexcept {
    if (bits_ & owned) {
        ::operator delete(reinterpret_cast<void*>(bits_ & ~owned));
    }
}

} // namespace tarnvik
