#pragma once

#include "Aggregation.h"
#include "AggregationOptions.h"
#include "MediaRecord.h"
#include "RecordBlock.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kestrana {

// The records of one scan as one block that never changes once made. Every copy refers to the
// same block, so the model's file, its undo steps and the document's snapshot cost a pointer
// each however many records a scan holds, and any thread may read a copy it holds.
//
// The block also keeps what was counted from it, so that a count made on a scan's or a read's
// thread is found ready on the window's thread, and undoing back to a block counts nothing
// again. The last copy let go on the window's thread hands the block to a worker to free.
class RecordList {
public:
    RecordList() = default;
    // Takes the records over (no copy); implicit, so a list of records is a RecordList.
    RecordList(tarnvik::RecordBlock records);
    // Takes over records that may refer to those of `lender` (a rescan's, which refers to the
    // unchanged records of the scan before), keeping what they refer to.
    RecordList(tarnvik::RecordBlock records, const RecordList& lender);
    RecordList(std::vector<tarnvik::MediaRecord> records);
    RecordList(std::initializer_list<tarnvik::MediaRecord> records);

    const tarnvik::RecordBlock& block() const;
    std::size_t size() const { return block().size(); }
    bool empty() const { return size() == 0; }
    tarnvik::RecordBlock::Iterator begin() const { return block().begin(); }
    tarnvik::RecordBlock::Iterator end() const { return block().end(); }
    const tarnvik::MediaRecord& operator[](std::size_t index) const { return block()[index]; }
    const tarnvik::MediaRecord& front() const { return block().front(); }

    // The aggregation of these records under `options`, counted at the first request for the
    // block and then kept with it. Any thread.
    std::shared_ptr<const tarnvik::Aggregation>
    aggregation(const tarnvik::AggregationOptions& options) const;
    // The aggregation kept with the block under `options`, if it was counted; counts nothing.
    std::shared_ptr<const tarnvik::Aggregation>
    counted(const tarnvik::AggregationOptions& options) const;

    // Keeps `counted`, the aggregation of exactly these records under `options` made elsewhere
    // (while a scan read them), as if counted here; a count kept already stays.
    void attach(const tarnvik::AggregationOptions& options, tarnvik::Aggregation counted) const;

    // Whether both refer to one block; equal lists in two blocks answer false.
    bool sharesBlockWith(const RecordList& other) const { return block_ == other.block_; }

    // One block is equal to itself at once; two blocks compare record by record.
    friend bool operator==(const RecordList& a, const RecordList& b);

private:
    struct Block;
    static void release(const Block* block);

    std::shared_ptr<const Block> block_;
};

} // namespace kestrana
