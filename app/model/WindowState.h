#pragma once

#include "Aggregation.h"
#include "AggregationOptions.h"
#include "Export.h"
#include "ExportContext.h"
#include "InspectorContent.h"
#include "LensRow.h"
#include "Selection.h"
#include "ViewMode.h"
#include "WindowContext.h"
#include "YearBreakdown.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrana {

class LibraryModel;

// The counting options as the settings hold them; each one true when it was never set.
tarnvik::AggregationOptions readAggregationOptions();

// The state of one document window and what its views show: the sidebar selection, the view
// mode and the inspector's visibility (saved and restored with the window), the selected lens,
// family and year (not saved), and everything derived from them and the window's model under
// the application's settings. Nothing derived is cached: each call reads the model's
// aggregation (which the model caches) and the settings anew. Main thread only.
class WindowState final : public QObject {
    Q_OBJECT

public:
    explicit WindowState(std::shared_ptr<LibraryModel> library, QObject* parent = nullptr);

    const std::shared_ptr<LibraryModel>& library() const { return library_; }

    // Saved with the window.
    QString selectedCamera() const { return selectedCamera_; }
    // A new selection also clears the selected lens; the family and year stay.
    void setSelectedCamera(const QString& selection);
    ViewMode viewMode() const { return viewMode_; }
    void setViewMode(ViewMode mode);
    bool showInspector() const { return showInspector_; }
    void setShowInspector(bool show);
    // Under "selectedCamera", "viewMode" and "showInspector" in the window's settings group;
    // a missing or unknown value restores the default.
    void saveState(QVariantMap& values) const;
    void restoreState(const QVariantMap& settings);

    // Not saved: every window starts without them.
    std::optional<QString> selectedLens() const { return selectedLens_; } // a LensRow id
    void setSelectedLens(const std::optional<QString>& id);
    std::optional<tarnvik::Family> selectedFamily() const { return selectedFamily_; }
    void setSelectedFamily(std::optional<tarnvik::Family> family);
    // -1 stands for the row of the undated pictures.
    std::optional<std::int64_t> selectedYear() const { return selectedYear_; }
    void setSelectedYear(std::optional<std::int64_t> year);

    // Application-wide settings, as they stand now.
    static tarnvik::AggregationOptions options();
    static YearBreakdown::StackBy yearsStackBy();
    const tarnvik::Aggregation& aggregation() const;

    std::vector<tarnvik::CameraSummary> selectedCameras() const;
    std::vector<LensRow> lensRows() const;
    std::vector<tarnvik::FamilySummary> familySummaries() const;
    std::vector<tarnvik::YearCell> yearCells() const;
    YearBreakdown::Level stackLevel() const;
    std::optional<LensRow> selectedLensRow() const;
    InspectorContent inspectorContent() const;

    // What the exports name besides their rows.
    Export::Header exportHeader() const;
    // The current view's export, holding copies of what the window shows now.
    ExportContext exportContext() const;
    // The model, and bindings that reach this window's view mode and inspector for as long as
    // it exists.
    WindowContext windowContext();

    // Where exports take their moment of export from; the system clock unless replaced.
    void setClock(Export::Clock clock) { clock_ = std::move(clock); }

signals:
    void selectedCameraChanged();
    void viewModeChanged();
    void showInspectorChanged();
    void selectedLensChanged();
    void selectedFamilyChanged();
    void selectedYearChanged();

private:
    Selection::CameraRefs cameraRefs() const;
    InspectorContent familyContent(tarnvik::Family family) const;
    InspectorContent yearContent(std::int64_t year) const;

    std::shared_ptr<LibraryModel> library_;
    QString selectedCamera_;
    ViewMode viewMode_;
    bool showInspector_ = false;
    std::optional<QString> selectedLens_;
    std::optional<tarnvik::Family> selectedFamily_;
    std::optional<std::int64_t> selectedYear_;
    Export::Clock clock_;
};

} // namespace kestrana
