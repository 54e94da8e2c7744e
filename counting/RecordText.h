#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace tarnvik {

class TextStore;

// One text of a media record, eight bytes in the record, read as a std::string_view. A text
// made from a string owns a copy of it; one made by a TextStore refers to the store's copy,
// which many records share and which lives as long as the store. Copying always makes a text
// that owns its bytes, so a copy never outlives what it reads; moving keeps what the text
// refers to. Empty is the missing value, and owns nothing.
class RecordText {
public:
    RecordText() noexcept = default;
    RecordText(std::string_view text);
    RecordText(const std::string& text) : RecordText(std::string_view(text)) {}
    RecordText(const char* text) : RecordText(std::string_view(text)) {}
    RecordText(const RecordText& other) : RecordText(other.view()) {}
    RecordText(RecordText&& other) noexcept : bits_(std::exchange(other.bits_, 0)) {}
    RecordText& operator=(const RecordText& other) { return *this = RecordText(other); }
    RecordText& operator=(RecordText&& other) noexcept {
        std::swap(bits_, other.bits_);
        return *this;
    }
    ~RecordText() { release(); }

    std::string_view view() const noexcept {
        if (bits_ == 0) {
            return {};
        }
        const char* stored = reinterpret_cast<const char*>(bits_ & ~owned);
        std::uint32_t size;
        __builtin_memcpy(&size, stored, sizeof size);
        return {stored + sizeof size, size};
    }
    operator std::string_view() const noexcept { return view(); }
    bool empty() const noexcept { return bits_ == 0; }
    std::size_t size() const noexcept { return view().size(); }
    const char* data() const noexcept { return view().data(); }
    // Asks for the bytes early, without waiting for them.
    void prefetch() const noexcept {
        __builtin_prefetch(reinterpret_cast<const void*>(bits_ & ~owned));
    }
    // Byte for byte; a record's equality compares its texts by canonical equivalence.
    friend bool operator==(const RecordText& a, std::string_view b) noexcept {
        return a.view() == b;
    }
    friend auto operator<=>(const RecordText& a, const RecordText& b) noexcept {
        return a.view() <=> b.view();
    }
    friend std::ostream& operator<<(std::ostream& out, const RecordText& text) {
        return out << text.view();
    }

private:
    friend class TextStore;
    friend class TextScratch;
    friend class RecordBlock;
    static constexpr std::uintptr_t owned = 1;

    // Refers to `stored` (its size, then its bytes), which the caller keeps.
    static RecordText referringTo(const char* stored) noexcept {
        RecordText text;
        text.bits_ = reinterpret_cast<std::uintptr_t>(stored);
        return text;
    }
    // Refers to this text's bytes, which must outlive what is made.
    RecordText alias() const noexcept {
        return referringTo(reinterpret_cast<const char*>(bits_ & ~owned));
    }
    void release() noexcept;

    std::uintptr_t bits_ = 0; // the stored size and bytes, tagged `owned` when this text owns them
};

} // namespace tarnvik
