#pragma once

#include "LensSummary.h"

#include <QHashFunctions>
#include <QString>
#include <cstdint>

namespace kestrana {

// One lens of one camera, as the lens table shows it, the inspector describes it and the lens
// export writes it.
struct LensRow {
    QString camera; // the camera's name
    QString make;   // the camera's vendor, as counted
    tarnvik::LensSummary lens;
    // The lens's pictures and videos as a fraction of its camera's.
    double share = 0;

    // Camera and lens key apart by U+001F, so a lens shared by two cameras gives two rows.
    QString id() const;
    QString lensDisplayName() const;
    std::int64_t pictures() const { return lens.photos + lens.videos; }
    std::int64_t videos() const { return lens.videos; }
    QString first() const; // day texts of the lens's first and last dates
    QString last() const;
    // Camera, lens name, photos and videos, tab-separated: the photos alone, not pictures().
    QString copyLine() const;

    friend bool operator==(const LensRow&, const LensRow&) = default;
};

size_t qHash(const LensRow& row, size_t seed = 0);

} // namespace kestrana
