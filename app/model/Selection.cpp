#include "Selection.h"

#include "FamilyClassifier.h"
#include "TextRules.h"

#include <QCoreApplication>
#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace kestrana::Selection {

using tarnvik::CameraSummary;

namespace {

bool isAllCameras(const QString& selection) {
    return selection == QLatin1StringView(allCameras);
}

bool isVendor(const QString& selection) {
    return selection.startsWith(QLatin1StringView(vendorPrefix));
}

// The vendor group name of a vendor selection.
QString vendorOf(const QString& selection) {
    return selection.sliced(QLatin1StringView(vendorPrefix).size());
}

QString otherVendor() {
    //: Vendor group without a make
    return QCoreApplication::translate("Selection", "Other");
}

} // namespace

QString vendorGroupName(const CameraSummary& camera) {
    return camera.make.empty() ? otherVendor() : QString::fromStdString(camera.make);
}

QString vendorSelection(const QString& vendorGroup) {
    return QLatin1StringView(vendorPrefix) + vendorGroup;
}

QString allCamerasTitle() {
    //: Sidebar row and export title of the whole library
    return QCoreApplication::translate("Selection", "All Cameras");
}

QString title(const QString& selection) {
    if (isAllCameras(selection)) {
        return allCamerasTitle();
    }
    return isVendor(selection) ? vendorOf(selection) : selection;
}

CameraRefs selectedCameras(const tarnvik::Aggregation& aggregation, const QString& selection) {
    CameraRefs cameras;
    const bool all = isAllCameras(selection);
    const bool byVendor = isVendor(selection);
    const std::string wanted = (byVendor ? vendorOf(selection) : selection).toStdString();
    const std::string other = otherVendor().toStdString();
    for (const CameraSummary& camera : aggregation.cameras) {
        const std::string& name =
            byVendor ? (camera.make.empty() ? other : camera.make) : camera.name;
        if (all || tarnvik::text::canonicallyEqual(name, wanted)) {
            cameras.push_back(&camera);
        }
    }
    return cameras;
}

std::vector<LensRow> lensRows(const CameraRefs& cameras) {
    std::vector<LensRow> rows;
    for (const CameraSummary* camera : cameras) {
        const double denominator = double(std::max<std::int64_t>(camera->total(), 1));
        const QString name = QString::fromStdString(camera->name);
        const QString make = QString::fromStdString(camera->make);
        for (const tarnvik::LensSummary& lens : camera->lenses) {
            rows.push_back({name, make, lens, double(lens.total()) / denominator});
        }
    }
    return rows;
}

std::vector<tarnvik::FamilySummary> familySummaries(const CameraRefs& cameras) {
    tarnvik::FamilyCounts counts;
    for (const CameraSummary* camera : cameras) {
        for (const auto& [family, count] : CameraSummary::familyCounts(camera->lenses)) {
            counts[family] += count;
        }
    }
    return tarnvik::FamilyClassifier::summaries(counts);
}

std::vector<tarnvik::YearCell> yearCells(const tarnvik::Aggregation& aggregation,
                                         const CameraRefs& cameras) {
    std::unordered_set<std::string_view> names;
    for (const CameraSummary* camera : cameras) {
        names.insert(camera->name);
    }
    std::vector<tarnvik::YearCell> cells;
    std::copy_if(aggregation.years.begin(), aggregation.years.end(), std::back_inserter(cells),
                 [&](const tarnvik::YearCell& cell) { return names.contains(cell.camera); });
    return cells;
}

YearBreakdown::Level stackLevel(const QString& selection) {
    if (isAllCameras(selection)) {
        return YearBreakdown::Level::vendors;
    }
    return isVendor(selection) ? YearBreakdown::Level::cameras : YearBreakdown::Level::lenses;
}

} // namespace kestrana::Selection
