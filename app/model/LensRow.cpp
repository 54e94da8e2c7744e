#include "LensRow.h"

#include "DisplayNames.h"
#include "TextReport.h"

namespace kestrana {

QString LensRow::id() const {
    return camera + QChar(0x1F) + QString::fromStdString(lens.id);
}

QString LensRow::lensDisplayName() const {
    return displayLensName(QString::fromStdString(lens.name));
}

QString LensRow::first() const {
    return QString::fromStdString(tarnvik::TextReport::day(lens.firstDate));
}

QString LensRow::last() const {
    return QString::fromStdString(tarnvik::TextReport::day(lens.lastDate));
}

QString LensRow::copyLine() const {
    const QChar tab(u'\t');
    return camera + tab + lensDisplayName() + tab + QString::number(lens.photos) + tab +
           QString::number(lens.videos);
}

size_t qHash(const LensRow& row, size_t seed) {
    return qHashMulti(seed, row.camera, row.make, std::hash<tarnvik::LensSummary>{}(row.lens),
                      row.share);
}

} // namespace kestrana
