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
    : block_(new Block{std::move(records), {}, {}}, release) {}

RecordList::RecordList(std::vector<tarnvik::MediaRecord> records)
    : RecordList(tarnvik::RecordBlock(std::move(records))) {}

RecordList::RecordList(std::initializer_list<tarnvik::MediaRecord> records)
    : RecordList(std::vector<tarnvik::MediaRecord>(records)) {}

std::size_t RecordList::size() const {
    return block_ ? block_->records.size() : 0;
}

const tarnvik::MediaRecord* RecordList::begin() const {
    return block_ ? block_->records.begin() : nullptr;
}

std::shared_ptr<const tarnvik::Aggregation>
RecordList::aggregation(const tarnvik::AggregationOptions& options) const {
    if (!block_) {
        return std::make_shared<const tarnvik::Aggregation>(
            tarnvik::Aggregator::aggregate({}, options));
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
