#include "FamiliesTableModel.h"

#include "ChartLook.h"
#include "ChartPalette.h"
#include "DisplayNames.h"
#include "Export.h"
#include "LocaleFormat.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace kestrana {

using tarnvik::FamilySummary;

namespace {

constexpr int dotSize = 9;

// The family's colour as the table's icon, resolved against the palette in force when the
// table paints, so a new appearance shows on the next paint.
QIcon dot(tarnvik::Family family) {
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(dotSize, dotSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ChartLook::resolved(color(family), QGuiApplication::palette()));
    painter.drawEllipse(QRectF(0, 0, dotSize, dotSize));
    return QIcon(pixmap);
}

} // namespace

FamiliesTableModel::FamiliesTableModel(QObject* parent)
    : RowTableModel({tr("Family"), tr("35 mm equivalent"), tr("Pictures"), tr("Share")},
                    {pictures, share}, parent) {}

void FamiliesTableModel::setFamilies(std::vector<FamilySummary> families) {
    if (families == families_) {
        return;
    }
    beginResetModel();
    families_ = std::move(families);
    endResetModel();
}

int FamiliesTableModel::rowOf(std::optional<tarnvik::Family> family) const {
    const auto found = std::find_if(families_.begin(), families_.end(),
                                    [&](const FamilySummary& s) { return s.family == family; });
    return found == families_.end() ? -1 : int(found - families_.begin());
}

QString FamiliesTableModel::copyText(const FamilySummary& summary) {
    return familyName(summary.family) + u'\t' + QString::number(summary.count);
}

QString FamiliesTableModel::display(int row, int column) const {
    const FamilySummary& summary = families_[std::size_t(row)];
    switch (column) {
    case family:
        return familyName(summary.family);
    case range:
        return familyRange(summary.family);
    case pictures:
        return LocaleFormat::grouped(summary.count);
    case share:
        return LocaleFormat::percent(Export::shareOf(summary.count, totalCount(families_)), 1);
    default:
        return {};
    }
}

QVariant FamiliesTableModel::extra(int row, int column, int role) const {
    if (role == Qt::DecorationRole && column == family) {
        return dot(families_[std::size_t(row)].family);
    }
    return {};
}

std::int64_t totalCount(const std::vector<FamilySummary>& families) {
    std::int64_t sum = 0;
    for (const FamilySummary& summary : families) {
        sum += summary.count;
    }
    return sum;
}

} // namespace kestrana
