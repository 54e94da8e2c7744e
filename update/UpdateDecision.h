#pragma once

#include "SystemVersion.h"
#include "UpdateFeed.h"
#include "UpdateOutcome.h"

#include <optional>

namespace brisolde::UpdateDecision {

// Which release, if any, to offer to a system running `currentBuild` on `system`. Pure.
UpdateOutcome decide(const UpdateFeed& feed, qint64 currentBuild, const SystemVersion& system,
                     std::optional<qint64> skippedBuild);

} // namespace brisolde::UpdateDecision
