#pragma once

#include "RecordText.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace tarnvik {

// Room for the texts of one record while it is read and handed on, used again for the next
// one: a scan then takes nothing from the allocator for a record's texts, whose owner copies
// them anyway. The texts it makes refer to its bytes until it is cleared; a text that does not
// fit owns a copy of its own.
class TextScratch {
public:
    static constexpr std::size_t kRoom = 512;

    // Makes room for the next record's texts; those made before must be gone.
    void clear() noexcept { used_ = 0; }
    RecordText hold(std::string_view text);

private:
    std::unique_ptr<char[]> bytes_; // made at the first text
    std::size_t used_ = 0;
};

} // namespace tarnvik
