#include "UpdateNotice.h"

#include "AvailableReleaseRow.h"
#include "DownloadButton.h"
#include "Labels.h"
#include "SymbolView.h"
#include "UpdateChecker.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>

namespace brisolde {

UpdateNotice::UpdateNotice(UpdateChecker* checker, QWidget* parent)
    : QWidget(parent), checker_(checker ? checker : &UpdateChecker::shared()),
      bar_(new QWidget(this)), row_(new QHBoxLayout(bar_)), text_(plainLabel({})),
      fade_(new QGraphicsOpacityEffect(bar_)),
      symbol_(SymbolView::symbol(QStringLiteral("arrow.down.circle"))) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bar_->setFont(smallFont(font()));
    bar_->setGraphicsEffect(fade_);
    fade_->setEnabled(false);

    row_->setContentsMargins(12, 6, 12, 6);
    row_->setSpacing(12);
    // The symbol is decoration that screen readers should pass over: the banner draws it
    // itself in this place, where a widget of its own would be read out.
    const int side = SymbolView::side(bar_->fontMetrics());
    symbolPlace_ = new QSpacerItem(side, side, QSizePolicy::Fixed, QSizePolicy::Fixed);
    row_->addItem(symbolPlace_);
    row_->addSpacing(row_->spacing()); // a layout keeps no spacing beside an empty place
    row_->addWidget(text_);
    row_->addStretch();
    skip_ = new QPushButton(tr("Skip"));
    skip_->setToolTip(tr("Skip this version"));
    skip_->setAccessibleName(tr("Skip this version"));
    connect(skip_, &QPushButton::clicked, this, [this] {
        if (checker_ && release_) {
            checker_->skip(*release_);
        }
    });
    row_->addWidget(skip_);

    transition_.setDuration(200);
    transition_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&transition_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toDouble()); });
    connect(checker_, &UpdateChecker::stateChanged, this, &UpdateNotice::refresh);

    hide();
    refresh();
}

void UpdateNotice::refresh() {
    const auto release = checker_->availableRelease();
    if (release && release != release_) {
        showRelease(*release);
    }
    // The old text stays on the bar while it leaves.
    const bool wasShown = release_.has_value();
    release_ = release;
    if (wasShown != release.has_value()) {
        transition(release.has_value());
    }
}

void UpdateNotice::showRelease(const Release& release) {
    text_->setText(AvailableReleaseRow::availableText(release));
    auto* download = new DownloadButton(release, checker_);
    if (download_) {
        delete row_->replaceWidget(download_, download);
        delete download_;
    } else {
        row_->insertWidget(row_->count() - 1, download);
    }
    download_ = download;
    followScreenOrder();
}

// A button made after "Skip", perhaps once the window had built its toolbar, would come after
// both for Tab and for screen readers; it stands before "Skip" on screen.
void UpdateNotice::followScreenOrder() {
    // Qt orders only widgets that take focus.
    QWidget* before = skip_->previousInFocusChain();
    while (before != skip_ && before->focusPolicy() == Qt::NoFocus) {
        before = before->previousInFocusChain();
    }
    QWidget::setTabOrder(before, download_);
    QWidget::setTabOrder(download_, skip_);
    skip_->raise(); // last among the bar's children, which is the accessible tree's order
}

void UpdateNotice::transition(bool shown) {
    transition_.stop();
    if (!window()->isVisible()) {
        // Nothing on screen to animate.
        setProgress(shown ? 1 : 0);
        return;
    }
    transition_.setStartValue(progress_);
    transition_.setEndValue(shown ? 1.0 : 0.0);
    transition_.start();
}

// The bar slides in from the top edge and fades in while the banner grows to its height, and
// leaves the same way.
void UpdateNotice::setProgress(double progress) {
    progress_ = progress;
    const bool moving = progress > 0 && progress < 1;
    fade_->setEnabled(moving);
    fade_->setOpacity(progress);
    setVisible(progress > 0);
    updateGeometry();
    placeBar();
    update();
}

QSize UpdateNotice::sizeHint() const {
    const QSize full = bar_->sizeHint();
    return {full.width(), qRound(full.height() * progress_)};
}

QSize UpdateNotice::minimumSizeHint() const {
    return {bar_->minimumSizeHint().width(), sizeHint().height()};
}

void UpdateNotice::paintEvent(QPaintEvent*) {
    const QColor accent = palette().color(QPalette::Highlight);
    QColor tint = accent;
    tint.setAlphaF(0.12 * progress_);
    QPainter painter(this);
    painter.fillRect(rect(), tint);
    painter.setOpacity(progress_);
    SymbolView::draw(painter, symbol_, symbolPlace_->geometry().translated(bar_->pos()), accent);
}

void UpdateNotice::resizeEvent(QResizeEvent* event) {
    placeBar();
    QWidget::resizeEvent(event);
}

void UpdateNotice::placeBar() {
    const int barHeight = bar_->sizeHint().height();
    bar_->setGeometry(0, height() - barHeight, width(), barHeight);
}

} // namespace brisolde
