#include "SettingsView.h"

#include "ChartsSettingsTab.h"
#include "GeneralSettingsTab.h"
#include "SettingsSelection.h"

#include <QEvent>
#include <QScrollArea>
#include <QStackedLayout>

namespace kestrana {

namespace {

// Each tab scrolls on its own, so the short one is not stretched to the tall one's height.
QScrollArea* scrolling(QWidget* tab) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(tab);
    return area;
}

} // namespace

SettingsView::SettingsView(SettingsSelection* selection, QWidget* parent)
    : QWidget(parent), selection_(selection), general_(new GeneralSettingsTab),
      charts_(new ChartsSettingsTab), pages_(new QStackedLayout(this)) {
    setFixedWidth(fixedWidth);
    pages_->addWidget(scrolling(general_));
    pages_->addWidget(scrolling(charts_));
    general_->installEventFilter(this);
    charts_->installEventFilter(this);
    connect(selection_, &SettingsSelection::tabChanged, this, &SettingsView::showSelectedTab);
    showSelectedTab();
}

QWidget* SettingsView::currentTab() const {
    return static_cast<QScrollArea*>(pages_->currentWidget())->widget();
}

int SettingsView::heightOf(SettingsTab tab) const {
    const QWidget* page = tab == SettingsTab::general ? static_cast<QWidget*>(general_) : charts_;
    return page->hasHeightForWidth() ? page->heightForWidth(fixedWidth) : page->sizeHint().height();
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        emit tabHeightChanged();
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsView::showSelectedTab() {
    pages_->setCurrentIndex(selection_->tab() == SettingsTab::general ? 0 : 1);
}

} // namespace kestrana
