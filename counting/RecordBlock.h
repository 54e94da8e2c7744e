#pragma once

#include "MediaRecord.h"
#include "TextStore.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

namespace tarnvik {

// The records of a scan, a database read or a document, with their texts in a store of the
// block's own: a text that many records hold (a make, a lens, a type) is held once. Records
// keep their place while the block grows within its reserved room.
//
// A rescan's block may also refer to records of an earlier block that equal what it read, in
// place of copies, so that rescans of a large library which changed a little hold little more
// than one list. Its records then lie in pieces: runs of its own records and of referred ones.
class RecordBlock {
public:
    // A run of records that lie one after another.
    struct Piece {
        const MediaRecord* first = nullptr;
        std::uint32_t count = 0;
        std::uint32_t start = 0; // the index in the block of the first
        std::span<const MediaRecord> records() const { return {first, count}; }
    };

    // Walks the pieces, record by record.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = MediaRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const MediaRecord*;
        using reference = const MediaRecord&;

        Iterator() = default;
        const MediaRecord& operator*() const { return *at_; }
        const MediaRecord* operator->() const { return at_; }
        Iterator& operator++() {
            if (++at_ == stop_ && next_ != last_) {
                at_ = next_->first;
                stop_ = at_ + next_->count;
                ++next_;
            }
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) {
            return a.at_ == b.at_ && a.next_ == b.next_;
        }

    private:
        friend class RecordBlock;
        Iterator(const Piece* next, const Piece* last, const MediaRecord* at,
                 const MediaRecord* stop)
            : next_(next), last_(last), at_(at), stop_(stop) {}

        const Piece* next_ = nullptr;
        const Piece* last_ = nullptr;
        const MediaRecord* at_ = nullptr;
        const MediaRecord* stop_ = nullptr;
    };

    RecordBlock() = default;
    // Takes each record over as it stands.
    explicit RecordBlock(std::vector<MediaRecord> records);
    RecordBlock(RecordBlock&&) noexcept = default;
    RecordBlock& operator=(RecordBlock&&) noexcept = default;

    // Room for `count` records of the block's own, which then never move, and for as many
    // pieces. Room is address space: only the pages written take memory, so a rescan's pieces
    // are never copied to grow, nor to give back what they did not use.
    void reserve(std::size_t count) { records_.reserve(count); }
    // Adds a copy of `record`, whose texts are copied into the block's store.
    const MediaRecord& add(const MediaRecord& record);
    // The same, but the texts equal to those of `replaced`, a record of a block that must
    // outlive this one, are that record's: a picture edited between two scans keeps its name,
    // its date and more.
    const MediaRecord& add(const MediaRecord& record, const MediaRecord& replaced);
    // Adds `record` as it stands: its texts are its own or made by this block's text().
    const MediaRecord& add(MediaRecord&& record);
    // Adds `record`, held by another block, as it stands there, without a copy: that block
    // must outlive this one. Own records added after the first referred one must fit the room.
    void refer(const MediaRecord& record);
    // `text` held by the block, for the field `field` of a record that will be added to it.
    RecordText text(RecordText MediaRecord::*field, std::string_view text);

    // Whether some records are another block's.
    bool refers() const { return !pieces_.empty(); }
    // Whether some records or texts are another block's, which must then outlive this one.
    bool borrows() const { return refers() || borrowsTexts_; }
    // A block of the same records with nothing referred: every record and text its own.
    RecordBlock copied() const;

    std::size_t size() const { return refers() ? size_ : records_.size(); }
    bool empty() const { return size() == 0; }
    // The records in order, as runs over the records themselves.
    std::span<const Piece> pieces() const;
    Iterator begin() const;
    Iterator end() const;
    const MediaRecord& operator[](std::size_t index) const;
    const MediaRecord& front() const { return *begin(); }
    const MediaRecord& back() const { return (*this)[size() - 1]; }

private:
    void append(const MediaRecord& record);
    const MediaRecord& addCopy(const MediaRecord& record, const MediaRecord* replaced);

    // Destroyed after the records that refer to it.
    TextStore texts_;
    std::vector<MediaRecord> records_;
    Piece whole_;               // records_, while nothing is referred
    std::vector<Piece> pieces_; // once something is referred
    std::size_t size_ = 0;      // of the pieces
    bool borrowsTexts_ = false;
};

bool operator==(const RecordBlock& a, std::span<const MediaRecord> b);

} // namespace tarnvik
