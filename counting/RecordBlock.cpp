/*
 * Keeps a block's own records in one vector, described by the single piece whole_ while nothing is
 * referred. The first refer() turns the block into a list of pieces. After that, own and referred
 * records alike are appended by lengthening the last run when the record lies right after it, or
 * else by starting a new run. Iteration walks the runs in order, and indexing finds a run by
 * binary search on the starts.
 */
#include "RecordBlock.h"

#include <algorithm>
#include <utility>

namespace tarnvik {

RecordBlock::RecordBlock(std::vector<MediaRecord> records)
    : records_(std::move(records)), whole_{records_.data(), std::uint32_t(records_.size()), 0} {}

const MediaRecord& RecordBlock::add(const MediaRecord& record) {
    return addCopy(record, nullptr);
}

const MediaRecord& RecordBlock::add(const MediaRecord& record, const MediaRecord& replaced) {
    return addCopy(record, &replaced);
}

const MediaRecord& RecordBlock::addCopy(const MediaRecord& record, const MediaRecord* replaced) {
    MediaRecord copy;
    for (const auto field : recordTexts) {
        // Only a non-empty text equal to the replaced record's is aliased, and the block is then
        // marked as borrowing, so that borrows() tells the caller to keep that record's block
        // alive.
        if (replaced && !(replaced->*field).empty() && replaced->*field == (record.*field).view()) {
            copy.*field = (replaced->*field).alias();
            borrowsTexts_ = true;
        } else {
            copy.*field = text(field, record.*field);
        }
    }
    copy.focalLength = record.focalLength;
    copy.focalLength35 = record.focalLength35;
    copy.fNumber = record.fNumber;
    return add(std::move(copy));
}

const MediaRecord& RecordBlock::add(MediaRecord&& record) {
    const MediaRecord& added = records_.emplace_back(std::move(record));
    // whole_ is rebuilt after each add because the vector may have moved when it grew; once pieces
    // exist, growth past the reserved room would leave them pointing at old storage.
    whole_ = {records_.data(), std::uint32_t(records_.size()), 0};
    if (refers()) {
        append(added);
    }
    return added;
}

void RecordBlock::refer(const MediaRecord& record) {
    if (!refers()) {
        // A piece holds a record at least, so the records' room bounds the pieces'.
        pieces_.reserve(std::max(records_.capacity(), std::size_t(1)));
        // The own records so far become the first piece.
        if (!records_.empty()) {
            // The own records added before the first referral keep indices 0 to size-1, with start
            // 0.
            pieces_.push_back(whole_);
        }
        size_ = records_.size();
    }
    append(record);
}

void RecordBlock::append(const MediaRecord& record) {
    // Consecutive records merge into one run: referring records 5, 6 and 7 of another block in
    // turn gives one piece of count 3.
    if (!pieces_.empty() && pieces_.back().first + pieces_.back().count == &record) {
        ++pieces_.back().count;
    } else {
        pieces_.push_back({&record, 1, std::uint32_t(size_)});
    }
    ++size_;
}

RecordText RecordBlock::text(RecordText MediaRecord::*field, std::string_view text) {
    // These seldom repeat, and would only fill the index of shared texts.
    const bool ownText = field == &MediaRecord::fileName ||
                         field == &MediaRecord::dateTimeOriginal ||
                         field == &MediaRecord::contentIdentifier;
    return ownText ? texts_.keep(text) : texts_.share(text);
}

RecordBlock RecordBlock::copied() const {
    RecordBlock copy;
    copy.reserve(size());
    for (const MediaRecord& record : *this) {
        copy.add(record);
    }
    return copy;
}

std::span<const RecordBlock::Piece> RecordBlock::pieces() const {
    if (refers()) {
        return pieces_;
    }
    return records_.empty() ? std::span<const Piece>() : std::span<const Piece>(&whole_, 1);
}

RecordBlock::Iterator RecordBlock::begin() const {
    const std::span<const Piece> all = pieces();
    if (all.empty()) {
        return {};
    }
    const MediaRecord* first = all.front().first;
    // The iterator starts inside the first piece, with next_ already at the second.
    return {all.data() + 1, all.data() + all.size(), first, first + all.front().count};
}

RecordBlock::Iterator RecordBlock::end() const {
    const std::span<const Piece> all = pieces();
    if (all.empty()) {
        return {};
    }
    // At the end both at_ and stop_ sit just past the last record and next_ equals last_, which is
    // exactly where incrementing from the last record leaves an iterator.
    const MediaRecord* stop = all.back().first + all.back().count;
    const Piece* last = all.data() + all.size();
    return {last, last, stop, stop};
}

const MediaRecord& RecordBlock::operator[](std::size_t index) const {
    if (!refers()) {
        return records_[index];
    }
    // upper_bound finds the first piece starting after index, so the piece before holds it: with
    // starts 0 (count 3) and 3 (count 2), index 4 gives the second piece and its record 1.
    const auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), index,
                                        [](std::size_t i, const Piece& p) { return i < p.start; });
    return piece[-1].first[index - piece[-1].start];
}

bool operator==(const RecordBlock& a, std::span<const MediaRecord> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace tarnvik
