#include "WindowState.h"

#include "FamilyClassifier.h"
#include "LibraryModel.h"
#include "ObservedValue.h"
#include "SettingsStore.h"

#include <QPointer>
#include <algorithm>
#include <unordered_map>

namespace kestrana {

using tarnvik::CameraSummary;
using tarnvik::Family;

namespace {

const QString selectedCameraKey = QStringLiteral("selectedCamera");
const QString showInspectorKey = QStringLiteral("showInspector");

// Largest count first; equal counts keep their order.
void sortByCount(std::vector<CameraCount>& counts) {
    std::stable_sort(counts.begin(), counts.end(), [](const CameraCount& a, const CameraCount& b) {
        return a.second > b.second;
    });
}

} // namespace

tarnvik::AggregationOptions readAggregationOptions() {
    const SettingsStore& settings = SettingsStore::shared();
    return {settings.boolValue(QStringLiteral("includeFront"), true),
            settings.boolValue(QStringLiteral("includeVideos"), true),
            settings.boolValue(QStringLiteral("normalizeApple"), true)};
}

WindowState::WindowState(std::shared_ptr<LibraryModel> library, QObject* parent)
    : QObject(parent), library_(std::move(library)),
      selectedCamera_(QLatin1StringView(Selection::allCameras)),
      viewMode_(StoredChoice<ViewMode>::defaultCase),
      clock_([] { return std::chrono::system_clock::now(); }) {}

void WindowState::setSelectedCamera(const QString& selection) {
    if (assignAndNotify(this, selectedCamera_, selection, &WindowState::selectedCameraChanged)) {
        setSelectedLens(std::nullopt);
    }
}

void WindowState::setViewMode(ViewMode mode) {
    assignAndNotify(this, viewMode_, mode, &WindowState::viewModeChanged);
}

void WindowState::setShowInspector(bool show) {
    assignAndNotify(this, showInspector_, show, &WindowState::showInspectorChanged);
}

void WindowState::saveState(QVariantMap& values) const {
    values.insert(selectedCameraKey, selectedCamera_);
    writeChoice(values, viewMode_);
    values.insert(showInspectorKey, showInspector_);
}

void WindowState::restoreState(const QVariantMap& settings) {
    setSelectedCamera(
        settings.value(selectedCameraKey, QLatin1StringView(Selection::allCameras)).toString());
    setViewMode(readChoice<ViewMode>(settings));
    setShowInspector(settings.value(showInspectorKey, false).toBool());
}

void WindowState::setSelectedLens(const std::optional<QString>& id) {
    assignAndNotify(this, selectedLens_, id, &WindowState::selectedLensChanged);
}

void WindowState::setSelectedFamily(std::optional<Family> family) {
    assignAndNotify(this, selectedFamily_, family, &WindowState::selectedFamilyChanged);
}

void WindowState::setSelectedYear(std::optional<std::int64_t> year) {
    assignAndNotify(this, selectedYear_, year, &WindowState::selectedYearChanged);
}

tarnvik::AggregationOptions WindowState::options() {
    return readAggregationOptions();
}

YearBreakdown::StackBy WindowState::yearsStackBy() {
    return SettingsStore::shared().choice<YearBreakdown::StackBy>();
}

const tarnvik::Aggregation& WindowState::aggregation() const {
    return library_->aggregation(options());
}

Selection::CameraRefs WindowState::cameraRefs() const {
    return Selection::selectedCameras(aggregation(), selectedCamera_);
}

std::vector<CameraSummary> WindowState::selectedCameras() const {
    std::vector<CameraSummary> cameras;
    for (const CameraSummary* camera : cameraRefs()) {
        cameras.push_back(*camera);
    }
    return cameras;
}

std::vector<LensRow> WindowState::lensRows() const {
    return Selection::lensRows(cameraRefs());
}

std::vector<tarnvik::FamilySummary> WindowState::familySummaries() const {
    return Selection::familySummaries(cameraRefs());
}

std::vector<tarnvik::YearCell> WindowState::yearCells() const {
    return Selection::yearCells(aggregation(), cameraRefs());
}

YearBreakdown::Level WindowState::stackLevel() const {
    return Selection::stackLevel(selectedCamera_);
}

std::optional<LensRow> WindowState::selectedLensRow() const {
    if (!selectedLens_) {
        return std::nullopt;
    }
    for (LensRow& row : lensRows()) {
        if (row.id() == *selectedLens_) {
            return std::move(row);
        }
    }
    return std::nullopt;
}

InspectorContent WindowState::inspectorContent() const {
    switch (viewMode_) {
    case ViewMode::lenses:
        if (std::optional<LensRow> row = selectedLensRow()) {
            return {InspectorContent::Lens{std::move(*row)}};
        }
        return {};
    case ViewMode::families:
        return selectedFamily_ ? familyContent(*selectedFamily_) : InspectorContent{};
    case ViewMode::years:
        return selectedYear_ ? yearContent(*selectedYear_) : InspectorContent{};
    }
    return {};
}

// The selected cameras that hold the family, with the selection's total over all families.
InspectorContent WindowState::familyContent(Family family) const {
    InspectorContent::Family content{family, {}, 0};
    for (const CameraSummary* camera : cameraRefs()) {
        const tarnvik::FamilyCounts counts = CameraSummary::familyCounts(camera->lenses);
        const auto found = counts.find(family);
        if (found != counts.end() && found->second > 0) {
            content.cameras.emplace_back(QString::fromStdString(camera->name), found->second);
        }
    }
    sortByCount(content.cameras);
    for (const tarnvik::FamilySummary& summary : familySummaries()) {
        content.total += summary.count;
    }
    return {std::move(content)};
}

// The cameras and families of one year, with the selection's total over all years.
InspectorContent WindowState::yearContent(std::int64_t year) const {
    const std::vector<tarnvik::YearCell> cells = yearCells();
    InspectorContent::Year content{
        year == -1 ? std::nullopt : std::optional(year), {}, {}, YearBreakdown::totalCount(cells)};
    tarnvik::FamilyCounts families;
    std::unordered_map<QString, std::size_t> cameraAt;
    for (const tarnvik::YearCell& cell : cells) {
        if (cell.year ? *cell.year != year : year != -1) {
            continue;
        }
        const QString camera = QString::fromStdString(cell.camera);
        const auto [found, isNew] = cameraAt.try_emplace(camera, content.cameras.size());
        if (isNew) {
            content.cameras.emplace_back(camera, 0);
        }
        content.cameras[found->second].second += cell.total();
        families[cell.family] += cell.total();
    }
    sortByCount(content.cameras);
    content.families = tarnvik::FamilyClassifier::summaries(families);
    return {std::move(content)};
}

Export::Header WindowState::exportHeader() const {
    const std::optional<ScanFile::Scan>& scan = library_->file().scan;
    const bool fromDatabase = scan && scan->source == QLatin1StringView("photosDatabase");
    return {library_->libraryName(),
            fromDatabase ? QStringLiteral("photosDatabase") : QStringLiteral("files"),
            Selection::title(selectedCamera_)};
}

ExportContext WindowState::exportContext() const {
    const Export::Header header = exportHeader();
    switch (viewMode_) {
    case ViewMode::lenses:
        return {title(viewMode_), [rows = lensRows(), header, clock = clock_] {
                    return Export::lensesExport(rows, header, clock());
                }};
    case ViewMode::families:
        return {title(viewMode_), [summaries = familySummaries(), header, clock = clock_] {
                    return Export::familiesExport(summaries, header, clock());
                }};
    case ViewMode::years:
        return {title(viewMode_), [cells = yearCells(), stackBy = yearsStackBy(),
                                   level = stackLevel(), header, clock = clock_] {
                    return Export::yearsExport(YearBreakdown(cells, stackBy, level), header,
                                               clock());
                }};
    }
    return {};
}

WindowContext WindowState::windowContext() {
    const QPointer<WindowState> self(this);
    return {library_,
            {[self] { return self ? self->viewMode() : StoredChoice<ViewMode>::defaultCase; },
             [self](ViewMode mode) {
                 if (self) {
                     self->setViewMode(mode);
                 }
             }},
            {[self] { return self && self->showInspector(); },
             [self](bool show) {
                 if (self) {
                     self->setShowInspector(show);
                 }
             }}};
}

} // namespace kestrana
