#include "document/RecordList.h"

#include <algorithm>

namespace kestrana {

RecordList::RecordList(std::vector<tarnvik::MediaRecord> records)
    : block_(std::make_shared<const std::vector<tarnvik::MediaRecord>>(std::move(records))) {}

RecordList::RecordList(std::initializer_list<tarnvik::MediaRecord> records)
    : RecordList(std::vector<tarnvik::MediaRecord>(records)) {}

bool operator==(const RecordList& a, const RecordList& b) {
    return a.sharesBlockWith(b) || std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace kestrana
