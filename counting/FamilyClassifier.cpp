#include "FamilyClassifier.h"

#include "TextRules.h"

namespace tarnvik::FamilyClassifier {

const std::unordered_map<std::string_view, double>& cropFactors() {
    static const std::unordered_map<std::string_view, double> table{
        {"FinePix X100", 1.5},
        {"X-Pro1", 1.5},
        {"X100S", 1.5},
        {"X100T", 1.5},
        {"NIKON D700", 1.0},
        {"NIKON D70", 1.5},
        {"NIKON D300S", 1.5},
        {"NIKON D300", 1.5},
        {"NIKON D200", 1.5},
        {"Canon EOS 20D", 1.6},
        {"Canon DIGITAL IXUS v2", 6.5},
        {"Canon DIGITAL IXUS 750", 4.8},
        {"E775", 6.6},
    };
    return table;
}

std::optional<double> cropFactor(std::string_view model) {
    const auto& table = cropFactors();
    // The keys are ASCII; only a non-ASCII model can stand in another form ("K" as U+212A).
    const auto found = text::isAscii(model) ? table.find(model) : table.find(text::composed(model));
    if (found == table.end()) {
        return std::nullopt;
    }
    return found->second;
}

Traits traits(const MediaRecord& record) {
    Traits result;
    if (auto lens = Naming::AppleLens::parse(Naming::rawLensString(record), record.make)) {
        result.applePosition = lens->position;
    }
    result.cropFactor = cropFactor(record.model);
    return result;
}

std::optional<std::int64_t> equivalentFocalLength(const MediaRecord& record) {
    return equivalentFocalLength(record, traits(record));
}

std::optional<std::int64_t> equivalentFocalLength(const MediaRecord& record, const Traits& traits) {
    if (record.focalLength35 && *record.focalLength35 > 0) {
        return *record.focalLength35;
    }
    // A NaN focal length fails this test too.
    if (!(record.focalLength && *record.focalLength > 0)) {
        return std::nullopt;
    }
    if (traits.cropFactor) {
        // A product beyond the 64-bit range has no usable equivalent.
        if (auto rounded = text::roundedInteger(*record.focalLength * *traits.cropFactor)) {
            return static_cast<std::int64_t>(*rounded);
        }
        return std::nullopt;
    }
    if (traits.applePosition == Naming::Position::back) {
        // Apple back cameras without a 35 mm value are taken as the main wide camera.
        return 30;
    }
    return std::nullopt;
}

Family family(const MediaRecord& record) {
    return family(record, traits(record));
}

Family family(const MediaRecord& record, const Traits& traits) {
    if (traits.applePosition == Naming::Position::front) {
        return Family::selfie;
    }
    if (auto equivalent = equivalentFocalLength(record, traits)) {
        return familyForEquivalentFocalLength(*equivalent);
    }
    return Family::unknown;
}

Family familyForEquivalentFocalLength(std::int64_t millimetres) {
    if (millimetres <= 20) {
        return Family::ultraWide;
    }
    if (millimetres <= 35) {
        return Family::wide;
    }
    if (millimetres <= 69) {
        return Family::normal;
    }
    if (millimetres <= 199) {
        return Family::tele;
    }
    return Family::superTele;
}

std::vector<FamilySummary> summaries(const FamilyCounts& counts) {
    std::vector<FamilySummary> result;
    for (Family family : allFamilies) {
        if (auto found = counts.find(family); found != counts.end() && found->second > 0) {
            result.push_back({family, found->second});
        }
    }
    return result;
}

} // namespace tarnvik::FamilyClassifier
