#pragma once

#include "HashIndex.h"
#include "RecordText.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace tarnvik {

// The texts of many records, packed in large chunks that never move. The texts it makes refer
// to its copies, so it must outlive them. Not for use by two threads at once.
class TextStore {
public:
    TextStore() = default;
    TextStore(TextStore&&) noexcept = default;
    TextStore& operator=(TextStore&&) noexcept = default;

    // A text of its own: for texts that seldom repeat, such as file names.
    RecordText keep(std::string_view text);
    // A text that equal texts made here share: makes, models, lenses and types repeat.
    RecordText share(std::string_view text);

private:
    char* place(std::string_view text);
    const char* copy(std::string_view text);

    std::vector<std::unique_ptr<char[]>> chunks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
    HashIndex index_;
    std::vector<const char*> shared_; // by the value the index holds
};

} // namespace tarnvik
