#include "FamiliesChart.h"

#include "ChartLook.h"
#include "ChartPalette.h"
#include "DisplayNames.h"
#include "Export.h"
#include "FamiliesTableModel.h"
#include "LegendRow.h"
#include "LocaleFormat.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <QtMath>
#include <algorithm>

namespace kestrana {

using tarnvik::Family;
using tarnvik::FamilySummary;

namespace {

constexpr int rowHeight = 36;
constexpr int axisHeight = 24;
constexpr int sectorSize = 260;
constexpr int smallestSectorSize = 120;
constexpr int legendSpacing = 24;
constexpr int legendMinimumWidth = 180;
constexpr int legendMaximumWidth = 260;
constexpr double donutHole = 0.6;
constexpr double smallestLabelledShare = 0.06;
constexpr int labelGap = 6;

} // namespace

FamiliesChart::FamiliesChart(QWidget* parent)
    : QWidget(parent), barChart_(ChartLook::makeChart()),
      barView_(ChartLook::makeChartView(barChart_, this)), sectorChart_(ChartLook::makeChart()),
      sectorView_(ChartLook::makeChartView(sectorChart_, this)) {
    sectorPage_ = makeSectorPage();
    barView_->setAccessibleName(tr("Pictures per lens family"));
    sectorView_->setAccessibleName(tr("Share of pictures per lens family"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(QMargins() + ChartLook::padding);
    layout->addWidget(barView_);
    layout->addWidget(sectorPage_);
    connect(barChart_, &QChart::plotAreaChanged, this, &FamiliesChart::placeLabels);
}

// The sector chart with the donut's centre over it, then the legend, at the leading side.
QWidget* FamiliesChart::makeSectorPage() {
    auto* page = new QWidget(this);
    sectorView_->setParent(page);
    fitSectors();

    centre_ = new QWidget(page);
    centre_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* centre = new QVBoxLayout(centre_);
    centre->setSpacing(2);
    centreTotal_ = new QLabel(centre_);
    QFont totalFont = font();
    totalFont.setPointSizeF(totalFont.pointSizeF() * 1.6);
    totalFont.setBold(true);
    centreTotal_->setFont(totalFont);
    centreCaption_ = new QLabel(tr("pictures"), centre_);
    centreCaption_->setFont(ChartLook::caption(font()));
    centreCaption_->setForegroundRole(QPalette::PlaceholderText);
    for (QLabel* label : {centreTotal_, centreCaption_}) {
        centre->addWidget(label, 0, Qt::AlignHCenter);
    }

    auto* chartBox = new QGridLayout;
    chartBox->addWidget(sectorView_, 0, 0);
    chartBox->addWidget(centre_, 0, 0, Qt::AlignCenter);

    auto* legendBox = new QWidget(page);
    legendBox->setMinimumWidth(legendMinimumWidth);
    legendBox->setMaximumWidth(legendMaximumWidth);
    legend_ = new QVBoxLayout(legendBox);
    legend_->setContentsMargins(0, 0, 0, 0);
    legend_->setSpacing(8);

    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(legendSpacing);
    row->addLayout(chartBox);
    row->addWidget(legendBox, 0, Qt::AlignVCenter);
    row->addStretch();
    return page;
}

void FamiliesChart::setContent(std::vector<FamilySummary> families, ChartStyle style,
                               std::optional<Family> selection) {
    selection_ = selection;
    if (!built_ || families != families_ || style != style_) {
        families_ = std::move(families);
        style_ = style;
        rebuild();
    }
    recolour();
}

QChart* FamiliesChart::chart() const {
    return style_ == ChartStyle::bar ? barChart_ : sectorChart_;
}

QList<LegendRow*> FamiliesChart::legendRows() const {
    QList<LegendRow*> rows;
    for (int i = 0; i < legend_->count(); ++i) {
        rows.append(qobject_cast<LegendRow*>(legend_->itemAt(i)->widget()));
    }
    return rows;
}

QString FamiliesChart::centreText() const {
    return centreTotal_->text();
}

void FamiliesChart::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && built_) {
        recolour();
    }
}

void FamiliesChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitSectors();
}

// In a narrow column the chart gives way, down to where the legend keeps the width its names
// and shares need (within its bounds): a legend drawn over the chart reads as neither, and one
// squeezed to its narrowest cuts a name it had room for.
void FamiliesChart::fitSectors() {
    const int legend = std::clamp(legend_ ? legend_->sizeHint().width() : 0, legendMinimumWidth,
                                  legendMaximumWidth);
    const int room = width() - 2 * ChartLook::padding - legendSpacing - legend;
    const int side = std::clamp(room, smallestSectorSize, sectorSize);
    sectorView_->setFixedSize(side, side);
}

void FamiliesChart::rebuild() {
    built_ = true;
    const bool bars = style_ == ChartStyle::bar;
    barView_->setVisible(bars);
    sectorPage_->setVisible(!bars);
    if (bars) {
        buildBars();
    } else {
        buildSectors();
    }
}

// One bar per family, each in a set of its own so that it takes its family's colour; the
// other families' places in a set hold 0. Categories count from the bottom, so the families
// go in from the last one to put the first at the top. The families' names are drawn here, not
// by the axis, which gives a name no more height than its share of the axis and cut the one
// name of a single family to "…".
void FamiliesChart::buildBars() {
    ChartLook::clear(barChart_);
    qDeleteAll(nameLabels_);
    nameLabels_.clear();
    qDeleteAll(countLabels_);
    countLabels_.clear();

    const std::size_t places = families_.size();
    QStringList names;
    std::int64_t largest = 0;
    int widestName = 0;
    barSeries_ = new QHorizontalStackedBarSeries;
    barSeries_->setBarWidth(0.6);
    for (std::size_t i = 0; i < places; ++i) {
        const FamilySummary& summary = families_[i];
        names.prepend(familyName(summary.family));
        largest = std::max(largest, summary.count);
        auto* set = new QBarSet(familyName(summary.family));
        for (std::size_t place = 0; place < places; ++place) {
            set->append(place == places - 1 - i ? double(summary.count) : 0.0);
        }
        barSeries_->append(set);
        auto* name = new QGraphicsSimpleTextItem(familyName(summary.family), barChart_);
        name->setFont(font());
        widestName = std::max(widestName, qCeil(name->boundingRect().width()));
        nameLabels_.push_back(name);
        auto* label = new QGraphicsSimpleTextItem(LocaleFormat::grouped(summary.count), barChart_);
        label->setFont(ChartLook::caption(font()));
        countLabels_.push_back(label);
    }
    barChart_->addSeries(barSeries_);

    auto* families = new QBarCategoryAxis;
    families->setCategories(names);
    families->setLabelsVisible(false);
    barChart_->setMargins(QMargins(widestName + labelGap, 0, 0, 0));
    auto* counts = new QValueAxis;
    ChartLook::setCountScale(counts, double(std::max<std::int64_t>(largest, 1)) * 1.15);
    counts->setLabelsFont(ChartLook::caption(font()));
    barChart_->addAxis(counts, Qt::AlignBottom);
    barChart_->addAxis(families, Qt::AlignLeft);
    barSeries_->attachAxis(counts);
    barSeries_->attachAxis(families);
    barView_->setFixedHeight(std::max(int(places), 1) * rowHeight + axisHeight);
    placeLabels();
}

void FamiliesChart::buildSectors() {
    ChartLook::clear(sectorChart_);
    sectorSeries_ = new QPieSeries;
    sectorSeries_->setPieSize(1.0);
    sectorSeries_->setHoleSize(style_ == ChartStyle::donut ? donutHole : 0.0);
    QFont labelFont = ChartLook::caption(font());
    labelFont.setBold(true);
    const std::int64_t total = totalCount(families_);
    for (const FamilySummary& summary : families_) {
        const double share = Export::shareOf(summary.count, total);
        QPieSlice* slice = sectorSeries_->append(familyName(summary.family), double(summary.count));
        slice->setLabel(LocaleFormat::percent(share, 0));
        slice->setLabelVisible(share >= smallestLabelledShare);
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        slice->setLabelFont(labelFont);
        slice->setBorderWidth(1);
    }
    sectorChart_->addSeries(sectorSeries_);
    centre_->setVisible(style_ == ChartStyle::donut);
    centreTotal_->setText(LocaleFormat::grouped(total));
    buildLegend();
    fitSectors();
}

void FamiliesChart::buildLegend() {
    qDeleteAll(legendRows());
    const std::int64_t total = totalCount(families_);
    for (const FamilySummary& summary : families_) {
        auto* row = new LegendRow(color(summary.family), familyName(summary.family),
                                  LocaleFormat::percent(Export::shareOf(summary.count, total), 1),
                                  legend_->parentWidget());
        // A row picks its family, by keyboard and screen reader too.
        row->setFocusPolicy(Qt::TabFocus);
        connect(row, &LegendRow::clicked, this,
                [this, family = summary.family] { emit legendClicked(family); });
        legend_->addWidget(row);
    }
}

void FamiliesChart::recolour() {
    if (style_ == ChartStyle::bar) {
        recolourBars();
    } else {
        recolourSectors();
    }
}

void FamiliesChart::recolourBars() {
    const QPalette& colours = palette();
    const QList<QBarSet*> sets = barSeries_ ? barSeries_->barSets() : QList<QBarSet*>();
    for (qsizetype i = 0; i < sets.size(); ++i) {
        const Family family = families_[std::size_t(i)].family;
        sets[i]->setColor(ChartLook::resolved(color(family), colours, opacity(family)));
        sets[i]->setPen(Qt::NoPen);
    }
    for (QGraphicsSimpleTextItem* label : countLabels_) {
        label->setBrush(ChartLook::secondary(colours));
    }
    for (QGraphicsSimpleTextItem* name : nameLabels_) {
        name->setBrush(colours.color(QPalette::WindowText));
    }
    for (QAbstractAxis* axis : barChart_->axes()) {
        ChartLook::paintAxis(axis, colours, axis->orientation() == Qt::Horizontal);
    }
}

void FamiliesChart::recolourSectors() {
    const QPalette& colours = palette();
    const QList<QPieSlice*> slices = sectorSeries_ ? sectorSeries_->slices() : QList<QPieSlice*>();
    for (qsizetype i = 0; i < slices.size(); ++i) {
        const Family family = families_[std::size_t(i)].family;
        slices[i]->setColor(ChartLook::resolved(color(family), colours, opacity(family)));
        // A line in the background's colour sets the sectors apart.
        slices[i]->setBorderColor(colours.color(QPalette::Window));
        slices[i]->setLabelColor(Qt::white);
    }
    const QList<LegendRow*> rows = legendRows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rows[i]->setOpacity(opacity(families_[std::size_t(i)].family));
    }
}

// Each family's name before its bar, flush against the plot, and its count beyond the bar's
// trailing end, both centred on the bar.
void FamiliesChart::placeLabels() {
    if (!barSeries_) {
        return;
    }
    for (std::size_t i = 0; i < countLabels_.size(); ++i) {
        const double place = double(countLabels_.size() - 1 - i);
        const QPointF end =
            barChart_->mapToPosition(QPointF(double(families_[i].count), place), barSeries_);
        QGraphicsSimpleTextItem* label = countLabels_[i];
        label->setPos(end.x() + labelGap, end.y() - label->boundingRect().height() / 2);
        QGraphicsSimpleTextItem* name = nameLabels_[i];
        const QRectF nameBox = name->boundingRect();
        name->setPos(barChart_->plotArea().left() - labelGap - nameBox.width(),
                     end.y() - nameBox.height() / 2);
    }
}

double FamiliesChart::opacity(Family family) const {
    return !selection_ || *selection_ == family ? 1.0 : ChartLook::fadedOpacity;
}

} // namespace kestrana
