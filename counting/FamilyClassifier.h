#pragma once

#include "FamilySummary.h"
#include "MediaRecord.h"
#include "Naming.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

// Puts a record into its focal-length family by its 35 mm equivalent focal length.
namespace tarnvik::FamilyClassifier {

// Crop factor by the record's raw model text (exact, case-sensitive), for cameras that do not
// write a 35 mm equivalent.
const std::unordered_map<std::string_view, double>& cropFactors();
// The cropFactors() entry of a model; a model canonically equivalent to a key finds it too.
std::optional<double> cropFactor(std::string_view model);

// What classification reads from a record's make, model and lens texts. A caller that meets
// the same texts many times works these out once and passes them in.
struct Traits {
    // Naming::AppleLens::parse of the raw lens text and the make.
    std::optional<Naming::Position> applePosition;
    // cropFactors() entry of the model.
    std::optional<double> cropFactor;
};
Traits traits(const MediaRecord& record);

std::optional<std::int64_t> equivalentFocalLength(const MediaRecord& record);
std::optional<std::int64_t> equivalentFocalLength(const MediaRecord& record, const Traits& traits);

Family family(const MediaRecord& record);
Family family(const MediaRecord& record, const Traits& traits);

// Never selfie or unknown; zero and negative lengths are ultra wide.
Family familyForEquivalentFocalLength(std::int64_t millimetres);

// The families counted above zero, in family order.
std::vector<FamilySummary> summaries(const FamilyCounts& counts);

} // namespace tarnvik::FamilyClassifier
