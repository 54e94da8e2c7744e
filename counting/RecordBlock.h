#pragma once

#include "MediaRecord.h"
#include "TextStore.h"

#include <cstddef>
#include <span>
#include <vector>

namespace tarnvik {

// The records of a scan, a database read or a document, in one array, with their texts in a
// store of the block's own: a text that many records hold (a make, a lens, a type) is held
// once. Records keep their place while the block grows within its reserved room.
class RecordBlock {
public:
    RecordBlock() = default;
    // Takes each record over as it stands.
    RecordBlock(std::vector<MediaRecord> records);
    RecordBlock(RecordBlock&&) noexcept = default;
    RecordBlock& operator=(RecordBlock&&) noexcept = default;

    void reserve(std::size_t count) { records_.reserve(count); }
    // Adds a copy of `record`, whose texts are copied into the block's store.
    const MediaRecord& add(const MediaRecord& record);
    // Adds `record` as it stands: its texts are its own or made by this block's text().
    const MediaRecord& add(MediaRecord&& record);
    // `text` held by the block, for the field `field` of a record that will be added to it.
    RecordText text(RecordText MediaRecord::*field, std::string_view text);

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    const MediaRecord* begin() const { return records_.data(); }
    const MediaRecord* end() const { return begin() + size(); }
    const MediaRecord& operator[](std::size_t index) const { return records_[index]; }
    const MediaRecord& front() const { return records_.front(); }
    const MediaRecord& back() const { return records_.back(); }
    operator std::span<const MediaRecord>() const { return records_; }

private:
    // Destroyed after the records that refer to it.
    TextStore texts_;
    std::vector<MediaRecord> records_;
};

bool operator==(const RecordBlock& a, std::span<const MediaRecord> b);

} // namespace tarnvik
