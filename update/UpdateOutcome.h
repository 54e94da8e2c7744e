#pragma once

#include "Release.h"

#include <optional>

namespace brisolde {

// The result of a successful update check.
struct UpdateOutcome {
    enum class Kind {
        upToDate,                // nothing newer than the running build
        available,               // the newest release this system runs
        availableButUnsupported, // newer releases exist, none runs here: the one needing least
        skipped,                 // the newest release this system runs is the skipped one
    };

    Kind kind = Kind::upToDate;
    std::optional<Release> release; // present for every kind but upToDate

    static UpdateOutcome upToDate() { return {}; }
    static UpdateOutcome available(Release r) { return {Kind::available, std::move(r)}; }
    static UpdateOutcome availableButUnsupported(Release r) {
        return {Kind::availableButUnsupported, std::move(r)};
    }
    static UpdateOutcome skipped(Release r) { return {Kind::skipped, std::move(r)}; }

    bool operator==(const UpdateOutcome&) const = default;
};

inline size_t qHash(const UpdateOutcome& outcome, size_t seed = 0) {
    const int kind = static_cast<int>(outcome.kind);
    return outcome.release ? qHashMulti(seed, kind, *outcome.release) : qHashMulti(seed, kind);
}

} // namespace brisolde
