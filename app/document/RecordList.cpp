#include "document/RecordList.h"

#include "Aggregator.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace kestrana {

struct RecordList::Block {
    // The blocks whose records `records` refers to; let go after it.
    std::vector<std::shared_ptr<const Block>> lenders;
    tarnvik::RecordBlock records;
    mutable std::mutex mutex;
    // guarded by mutex
    mutable std::unordered_map<tarnvik::AggregationOptions,
                               std::shared_ptr<const tarnvik::Aggregation>>
        counts;
};

// Freeing the strings of a large scan takes the window's thread tens of milliseconds, so that
// is done aside; the application waits for Qt's pool as it ends, and this work is short. A
// small block is freed sooner than it is handed over.
void RecordList::release(const Block* block) {
    constexpr std::size_t freedAside = 10'000;
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && block->records.size() >= freedAside &&
        QThread::currentThread() == application->thread()) {
        QThreadPool::globalInstance()->start([block] { delete block; });
    } else {
        delete block;
    }
}

RecordList::RecordList(tarnvik::RecordBlock records)
    : block_(new Block{{}, std::move(records), {}, {}}, release) {}

RecordList::RecordList(tarnvik::RecordBlock records, const RecordList& lender) {
    if (!records.borrows()) {
        *this = RecordList(std::move(records));
        return;
    }
    // Each rescan that refers to the one before keeps that one's lenders too; past a few, the
    // records are copied into a block of their own, so that the records of many rescans ago
    // that nothing shows any more are not kept without end.
    constexpr std::size_t mostLenders = 8;
    std::vector<std::shared_ptr<const Block>> lenders = lender.block_->lenders;
    lenders.push_back(lender.block_);
    if (lenders.size() > mostLenders) {
        *this = RecordList(records.copied());
        return;
    }
    block_.reset(new Block{std::move(lenders), std::move(records), {}, {}}, release);
}

RecordList::RecordList(std::vector<tarnvik::MediaRecord> records)
    : RecordList(tarnvik::RecordBlock(std::move(records))) {}

RecordList::RecordList(std::initializer_list<tarnvik::MediaRecord> records)
    : RecordList(std::vector<tarnvik::MediaRecord>(records)) {}

const tarnvik::RecordBlock& RecordList::block() const {
    static const tarnvik::RecordBlock none;
    return block_ ? block_->records : none;
}

std::shared_ptr<const tarnvik::Aggregation>
RecordList::aggregation(const tarnvik::AggregationOptions& options) const {
    if (!block_) {
        return std::make_shared<const tarnvik::Aggregation>(
            tarnvik::Aggregator::aggregate(tarnvik::RecordBlock(), options));
    }
    if (auto found = counted(options)) {
        return found;
    }
    // Counted outside the lock; two threads asking at once both count, and the first kept wins.
    auto made = std::make_shared<const tarnvik::Aggregation>(
        tarnvik::Aggregator::aggregate(block_->records, options));
    const std::lock_guard lock(block_->mutex);
    return block_->counts.try_emplace(options, std::move(made)).first->second;
}

std::shared_ptr<const tarnvik::Aggregation>
RecordList::counted(const tarnvik::AggregationOptions& options) const {
    if (!block_) {
        return nullptr;
    }
    const std::lock_guard lock(block_->mutex);
    const auto found = block_->counts.find(options);
    return found != block_->counts.end() ? found->second : nullptr;
}

void RecordList::attach(const tarnvik::AggregationOptions& options,
                        tarnvik::Aggregation counted) const {
    if (!block_) {
        return;
    }
    const std::lock_guard lock(block_->mutex);
    block_->counts.try_emplace(options,
                               std::make_shared<const tarnvik::Aggregation>(std::move(counted)));
}

bool operator==(const RecordList& a, const RecordList& b) {
    return a.sharesBlockWith(b) || std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace kestrana
