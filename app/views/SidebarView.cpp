#include "SidebarView.h"

#include "LocaleFormat.h"
#include "Selection.h"
#include "SettingsStore.h"
#include "SymbolIcon.h"
#include "TextRules.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrana {

using tarnvik::CameraSummary;

namespace {

const QString groupKey = QStringLiteral("groupCamerasByVendor");
const QString widthKey = QStringLiteral("sidebarWidth");
// The section header row, drawn bold in the secondary colour.
constexpr int headerRole = Qt::UserRole + 2;
// The vendor group name of a group row.
constexpr int vendorRole = Qt::UserRole + 3;

constexpr int badgePadding = 6;
constexpr int badgeGap = 4;

// Draws a row's count at its trailing edge, and the section header in its own style.
class BadgeDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        if (index.data(headerRole).toBool()) {
            // Disabled only so the keyboard passes over it; drawn as a header, not greyed out.
            // Colours are taken from the palette of this paint, so they follow the appearance.
            item.state |= QStyle::State_Enabled;
            item.palette.setCurrentColorGroup(QPalette::Active);
            item.palette.setColor(QPalette::Text, item.palette.color(QPalette::PlaceholderText));
            item.font.setBold(true);
        }
        const QVariant badge = index.data(SidebarView::badgeRole);
        QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        if (!badge.isValid()) {
            style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
            return;
        }
        // The row is drawn whole, its text cut short of the badge.
        const QString count = LocaleFormat::grouped(badge.toLongLong());
        const int badgeWidth = item.fontMetrics.horizontalAdvance(count) + 2 * badgePadding;
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
        const int room = item.rect.right() - 2 * badgeGap - badgeWidth - text.left();
        item.text = item.fontMetrics.elidedText(item.text, Qt::ElideRight, std::max(room, 0));
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

        const int height = item.fontMetrics.height() + 2;
        const QRect capsule(item.rect.right() - badgeGap - badgeWidth,
                            item.rect.center().y() - height / 2 + 1, badgeWidth, height);
        const bool selected = item.state & QStyle::State_Selected;
        QColor fill = item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        fill.setAlphaF(0.12);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(capsule, height / 2.0, height / 2.0);
        painter->setPen(
            item.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->drawText(capsule, Qt::AlignCenter, count);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + 10));
        return size;
    }
};

QTreeWidgetItem* row(const QString& text, const QString& selection, std::int64_t count) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, SidebarView::selectionRole, selection);
    item->setData(0, SidebarView::badgeRole, qlonglong(count));
    item->setToolTip(0, text);
    return item;
}

QTreeWidgetItem* cameraRow(const CameraSummary& camera) {
    const QString name = QString::fromStdString(camera.name);
    return row(name, name, camera.total());
}

bool insideCollapsedGroup(const QTreeWidgetItem* item) {
    for (const QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent()) {
        if (!parent->isExpanded()) {
            return true;
        }
    }
    return false;
}

QTreeWidgetItem* sectionHeader(const QString& text) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    // Neither the mouse nor the arrow keys can land on it and leave no row selected.
    item->setFlags(Qt::NoItemFlags);
    item->setData(0, headerRole, true);
    return item;
}

} // namespace

std::vector<SidebarView::Vendor> SidebarView::vendors(const std::vector<CameraSummary>& cameras) {
    std::vector<Vendor> groups;
    for (const CameraSummary& camera : cameras) {
        const QString name = Selection::vendorGroupName(camera);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Vendor& vendor) { return vendor.name == name; });
        if (group == groups.end()) {
            group = groups.insert(groups.end(), Vendor{name, {}, 0});
        }
        group->cameras.push_back(&camera);
        group->total += camera.total();
    }
    std::sort(groups.begin(), groups.end(), [](const Vendor& a, const Vendor& b) {
        if (a.total != b.total) {
            return a.total > b.total;
        }
        return tarnvik::text::standardCompare(a.name.toStdString(), b.name.toStdString()) < 0;
    });
    return groups;
}

SidebarView::SidebarView(QWidget* parent)
    : QWidget(parent), list_(new QTreeWidget(this)),
      selection_(QLatin1StringView(Selection::allCameras)) {
    setMinimumWidth(minimumColumnWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);

    list_->setHeaderHidden(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setItemDelegate(new BadgeDelegate(list_));
    list_->setAnimated(true);
    list_->setUniformRowHeights(true);
    list_->setTextElideMode(Qt::ElideRight);
    // The sidebar is tinted like the window, the content beside it is not.
    list_->viewport()->setBackgroundRole(QPalette::Window);

    connect(list_, &QTreeWidget::itemSelectionChanged, this, &SidebarView::chosenByUser);
    connect(list_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        setExpandedState(item->data(0, vendorRole).toString(), true);
    });
    connect(list_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        setExpandedState(item->data(0, vendorRole).toString(), false);
    });
    connect(&SettingsStore::shared(), &SettingsStore::changed, this, &SidebarView::settingChanged);
    rebuild();
}

void SidebarView::setAggregation(const tarnvik::Aggregation& aggregation) {
    if (hasAggregation_ && aggregation.cameras == known_.cameras) {
        return;
    }
    const bool first = !hasAggregation_;
    known_.cameras = aggregation.cameras;
    hasAggregation_ = true;
    rebuild();
    if (!first) {
        repairSelection();
    }
}

void SidebarView::setSelection(const QString& selection) {
    if (selection_ != selection) {
        selection_ = selection;
        showSelection();
    }
}

void SidebarView::repairSelection() {
    const QString all = QLatin1StringView(Selection::allCameras);
    const bool names = !Selection::selectedCameras(known_, selection_).empty();
    const bool kept =
        selection_ == all ||
        (selection_.startsWith(QLatin1StringView(Selection::vendorPrefix)) ? grouped_ && names
                                                                           : names);
    if (!kept) {
        selection_ = all;
        showSelection();
        emit selectionChanged(selection_);
    }
}

bool SidebarView::groupByVendor() {
    return SettingsStore::shared().boolValue(groupKey, false);
}

int SidebarView::rememberedWidth() {
    const int width = SettingsStore::shared().value(widthKey).toInt();
    return width >= minimumColumnWidth ? width : idealColumnWidth;
}

void SidebarView::rememberWidth(int width) {
    SettingsStore::shared().setValue(widthKey, std::max(width, minimumColumnWidth));
}

QSize SidebarView::sizeHint() const {
    return {rememberedWidth(), QWidget::sizeHint().height()};
}

QIcon SidebarView::allCamerasIcon() const {
    return symbolIcon(QStringLiteral("camera.on.rectangle"),
                      palette().color(QPalette::HighlightedText));
}

// The selected icon takes the selection's text colour of the new appearance.
void SidebarView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && list_->topLevelItemCount() > 0) {
        list_->topLevelItem(0)->setIcon(0, allCamerasIcon());
    }
}

void SidebarView::rebuild() {
    rebuilding_ = true;
    grouped_ = groupByVendor();
    list_->clear();
    auto* all =
        row(Selection::allCamerasTitle(), QLatin1StringView(Selection::allCameras), known_.total());
    all->setIcon(0, allCamerasIcon());
    list_->addTopLevelItem(all);
    //: Sidebar section header
    list_->addTopLevelItem(sectionHeader(tr("Cameras")));
    if (grouped_) {
        for (const Vendor& vendor : vendors(known_.cameras)) {
            QTreeWidgetItem* group =
                row(vendor.name, Selection::vendorSelection(vendor.name), vendor.total);
            group->setData(0, vendorRole, vendor.name);
            for (const CameraSummary* camera : vendor.cameras) {
                group->addChild(cameraRow(*camera));
            }
            list_->addTopLevelItem(group);
            group->setExpanded(!collapsedVendors_.contains(vendor.name));
        }
    } else {
        for (const CameraSummary& camera : known_.cameras) {
            list_->addTopLevelItem(cameraRow(camera));
        }
    }
    rebuilding_ = false;
    showSelection();
}

void SidebarView::showSelection() {
    rebuilding_ = true;
    QTreeWidgetItem* selected = nullptr;
    for (QTreeWidgetItemIterator it(list_); *it; ++it) {
        if ((*it)->data(0, selectionRole).toString() == selection_) {
            selected = *it;
            break;
        }
    }
    list_->clearSelection();
    if (selected) {
        // Making a row current would scroll to it and so open the collapsed group around it;
        // the camera stays selected inside its closed group instead.
        list_->setAutoScroll(false);
        list_->setCurrentItem(selected);
        list_->setAutoScroll(true);
        if (!insideCollapsedGroup(selected)) {
            list_->scrollToItem(selected);
        }
    }
    rebuilding_ = false;
}

void SidebarView::chosenByUser() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (rebuilding_ || selected.isEmpty()) {
        return;
    }
    const QString selection = selected.first()->data(0, selectionRole).toString();
    if (selection != selection_) {
        selection_ = selection;
        emit selectionChanged(selection_);
    }
}

void SidebarView::setExpandedState(const QString& vendor, bool expanded) {
    if (rebuilding_ || vendor.isEmpty()) {
        return;
    }
    if (expanded) {
        collapsedVendors_.remove(vendor);
    } else {
        collapsedVendors_.insert(vendor);
    }
}

void SidebarView::settingChanged(const QString& key) {
    if (key == groupKey && groupByVendor() != grouped_) {
        rebuild();
        repairSelection();
    }
}

} // namespace kestrana
