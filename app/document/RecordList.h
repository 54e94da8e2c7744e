#pragma once

#include "MediaRecord.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace kestrana {

// The records of one scan as one block that never changes once made. Every copy refers to the
// same block, so the model's file, its undo steps and the document's snapshot cost a pointer
// each however many records a scan holds, and any thread may read a copy it holds.
class RecordList {
public:
    RecordList() = default;
    // Takes the records over (no copy); implicit, so a list of records is a RecordList.
    RecordList(std::vector<tarnvik::MediaRecord> records);
    RecordList(std::initializer_list<tarnvik::MediaRecord> records);

    std::size_t size() const { return block_ ? block_->size() : 0; }
    bool empty() const { return size() == 0; }
    const tarnvik::MediaRecord* begin() const { return block_ ? block_->data() : nullptr; }
    const tarnvik::MediaRecord* end() const { return begin() + size(); }
    const tarnvik::MediaRecord& operator[](std::size_t index) const { return (*block_)[index]; }
    const tarnvik::MediaRecord& front() const { return (*block_).front(); }
    operator std::span<const tarnvik::MediaRecord>() const { return {begin(), size()}; }

    // Whether both refer to one block; equal lists in two blocks answer false.
    bool sharesBlockWith(const RecordList& other) const { return block_ == other.block_; }

    // One block is equal to itself at once; two blocks compare record by record.
    friend bool operator==(const RecordList& a, const RecordList& b);

private:
    std::shared_ptr<const std::vector<tarnvik::MediaRecord>> block_;
};

} // namespace kestrana
