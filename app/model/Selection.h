#pragma once

#include "Aggregation.h"
#include "LensRow.h"
#include "YearBreakdown.h"

#include <QString>
#include <vector>

// The sidebar's selection text and what it names: "__all_cameras__" for all cameras,
// "vendor:" followed by a vendor group name, or a camera's name. Every view of a window and
// every export works on the cameras it resolves to. Texts compare by canonical equivalence.
namespace kestrana::Selection {

inline constexpr char allCameras[] = "__all_cameras__";
inline constexpr char vendorPrefix[] = "vendor:";

// The selected cameras, pointing into the aggregation they were resolved from.
using CameraRefs = std::vector<const tarnvik::CameraSummary*>;

// The camera's make, or the localized "Other" when it has none.
QString vendorGroupName(const tarnvik::CameraSummary& camera);
// The selection of a whole vendor group.
QString vendorSelection(const QString& vendorGroup);
// The localized "All Cameras".
QString allCamerasTitle();
// How an export names the selection: "All Cameras", the vendor group or the camera name.
QString title(const QString& selection);

// In aggregation order; empty when the selection names nothing the aggregation holds.
CameraRefs selectedCameras(const tarnvik::Aggregation& aggregation, const QString& selection);
// Every lens of the cameras, camera by camera in each camera's lens order.
std::vector<LensRow> lensRows(const CameraRefs& cameras);
// Families of all their lenses together, in family order, counts above zero only.
std::vector<tarnvik::FamilySummary> familySummaries(const CameraRefs& cameras);
// The aggregation's year cells of these cameras, in the aggregation's order.
std::vector<tarnvik::YearCell> yearCells(const tarnvik::Aggregation& aggregation,
                                         const CameraRefs& cameras);
// All cameras stack by vendors, one vendor by cameras, one camera by lenses.
YearBreakdown::Level stackLevel(const QString& selection);

} // namespace kestrana::Selection
