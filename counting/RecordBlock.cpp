#include "RecordBlock.h"

#include <algorithm>
#include <utility>

namespace tarnvik {

RecordBlock::RecordBlock(std::vector<MediaRecord> records) : records_(std::move(records)) {}

const MediaRecord& RecordBlock::add(const MediaRecord& record) {
    MediaRecord copy;
    for (const auto field : recordTexts) {
        copy.*field = text(field, record.*field);
    }
    copy.focalLength = record.focalLength;
    copy.focalLength35 = record.focalLength35;
    copy.fNumber = record.fNumber;
    return add(std::move(copy));
}

const MediaRecord& RecordBlock::add(MediaRecord&& record) {
    return records_.emplace_back(std::move(record));
}

RecordText RecordBlock::text(RecordText MediaRecord::*field, std::string_view text) {
    // These seldom repeat, and would only fill the index of shared texts.
    const bool ownText = field == &MediaRecord::fileName ||
                         field == &MediaRecord::dateTimeOriginal ||
                         field == &MediaRecord::contentIdentifier;
    return ownText ? texts_.keep(text) : texts_.share(text);
}

bool operator==(const RecordBlock& a, std::span<const MediaRecord> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace tarnvik
