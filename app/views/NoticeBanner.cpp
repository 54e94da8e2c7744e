#include "NoticeBanner.h"

#include "DecorativeSymbol.h"
#include "Divider.h"
#include "DynamicColor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace kestrana {

namespace {

constexpr int padding = 8;
constexpr int dividerHeight = 1;
constexpr DynamicColor systemYellow = dynamicColor(0xFFCC00, 0xFFD60A);
constexpr double yellowOpacity = 0.15;

// A size between the body text and the footnotes.
QFont calloutFont(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 12.0 / 13.0);
    return font;
}

} // namespace

NoticeBanner::NoticeBanner(QWidget* parent)
    : QWidget(parent), text_(new QLabel(this)),
      symbol_(std::make_unique<DecorativeSymbol>(QStringLiteral("exclamationmark.triangle"),
                                                 QFontMetrics(calloutFont(font())).height())) {
    setFont(calloutFont(font()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding + dividerHeight);
    layout->setSpacing(6);

    layout->addItem(symbol_->room());

    text_->setTextFormat(Qt::PlainText); // it names libraries and folders
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text_, 1);
    setVisible(false);
}

NoticeBanner::~NoticeBanner() = default;

void NoticeBanner::setNotice(const std::optional<QString>& notice) {
    text_->setText(notice.value_or(QString()));
    setVisible(notice.has_value());
}

QString NoticeBanner::text() const {
    return text_->text();
}

void NoticeBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect band = rect();
    band.setBottom(band.bottom() - dividerHeight);
    QColor yellow = systemYellow.resolved(palette());
    yellow.setAlphaF(yellowOpacity);
    painter.fillRect(band, yellow);
    painter.fillRect(QRect(0, band.bottom() + 1, width(), dividerHeight),
                     Divider::color(palette()));
    symbol_->paint(painter, QPoint());
}

} // namespace kestrana
