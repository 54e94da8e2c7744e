// Reads arbitrary bytes as an update feed. Whatever reads must also decide, and must write
// back as a document that reads to the same feed.
#include "UpdateDecision.h"
#include "UpdateFeed.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brisolde;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto decoded = UpdateFeed::decode(bytes);
    const auto* feed = std::get_if<UpdateFeed>(&decoded);
    if (!feed) {
        return 0;
    }
    UpdateDecision::decide(*feed, 10, SystemVersion{26, 0, 0}, 12);
    for (const Release& release : feed->releases) {
        release.releaseDate();
    }
    const auto again = UpdateFeed::decode(feed->toJson());
    if (!std::holds_alternative<UpdateFeed>(again) || std::get<UpdateFeed>(again) != *feed) {
        std::abort();
    }
    return 0;
}
