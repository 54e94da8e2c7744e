#include "YearCell.h"

#include "Hasher.h"
#include "TextRules.h"

namespace tarnvik {

bool operator==(const YearCell& a, const YearCell& b) {
    return a.year == b.year && text::canonicallyEqual(a.camera, b.camera) &&
           text::canonicallyEqual(a.make, b.make) && text::canonicallyEqual(a.lensID, b.lensID) &&
           text::canonicallyEqual(a.lensName, b.lensName) && a.family == b.family &&
           a.photos == b.photos && a.videos == b.videos;
}

} // namespace tarnvik

std::size_t std::hash<tarnvik::YearCell>::operator()(const tarnvik::YearCell& cell) const noexcept {
    using namespace tarnvik;
    Hasher hasher;
    hasher.number(cell.year);
    hasher.text(cell.camera);
    hasher.text(cell.make);
    hasher.text(cell.lensID);
    hasher.text(cell.lensName);
    hasher.combine(std::hash<Family>{}(cell.family));
    hasher.combine(std::hash<std::int64_t>{}(cell.photos));
    hasher.combine(std::hash<std::int64_t>{}(cell.videos));
    return hasher.value();
}
