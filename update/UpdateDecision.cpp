#include "UpdateDecision.h"

namespace brisolde::UpdateDecision {

UpdateOutcome decide(const UpdateFeed& feed, qint64 currentBuild, const SystemVersion& system,
                     std::optional<qint64> skippedBuild) {
    QList<Release> newer = feed.sortedReleases();
    newer.removeIf([currentBuild](const Release& r) { return r.build <= currentBuild; });
    if (newer.isEmpty()) {
        return UpdateOutcome::upToDate();
    }
    // The newest runnable release ends the walk, even when it is the skipped one: a skip hides
    // the older runnable releases too.
    for (const Release& release : newer) {
        if (release.isSupported(system)) {
            return release.build == skippedBuild ? UpdateOutcome::skipped(release)
                                                 : UpdateOutcome::available(release);
        }
    }
    // None runs here: name the one needing the least. Builds are in descending order, so the
    // first of equal minimums has the highest build.
    const Release* least = nullptr;
    std::optional<SystemVersion> leastMinimum;
    for (const Release& release : newer) {
        const auto minimum = release.minimumSystem();
        if (minimum && (!leastMinimum || *minimum < *leastMinimum)) {
            least = &release;
            leastMinimum = minimum;
        }
    }
    return UpdateOutcome::availableButUnsupported(least ? *least : newer.first());
}

} // namespace brisolde::UpdateDecision
