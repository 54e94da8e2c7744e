#include "StatusBarView.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace kestrana {

namespace {

constexpr int sideMargin = 6;

// The footnote size of the platform, relative to its body text.
QFont statusFont(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 11.0 / 13.0);
    return font;
}

// Assistive technology meets the strip as a status bar named with its whole text.
class StatusBarAccessible final : public QAccessibleWidget {
public:
    explicit StatusBarAccessible(StatusBarView* view)
        : QAccessibleWidget(view, QAccessible::StatusBar) {}

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? static_cast<StatusBarView*>(widget())->text()
                                         : QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* statusBarAccessible(const QString& className, QObject* object) {
    if (className == QLatin1StringView(StatusBarView::staticMetaObject.className())) {
        return new StatusBarAccessible(static_cast<StatusBarView*>(object));
    }
    return nullptr;
}

} // namespace

StatusBarView::StatusBarView(QWidget* parent) : QWidget(parent) {
    static const bool accessible = (QAccessible::installFactory(statusBarAccessible), true);
    (void)accessible;
    setFont(statusFont(font()));
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StatusBarView::setText(const QString& text) {
    if (text_ != text) {
        text_ = text;
        // Told as the name's change, which screen readers announce as a live region's.
        QAccessibleEvent told(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&told);
        update();
    }
}

QRect StatusBarView::textRect() const {
    return rect().adjusted(sideMargin, 0, -sideMargin, 0);
}

QString StatusBarView::shownText() const {
    return fontMetrics().elidedText(text_, Qt::ElideRight, textRect().width());
}

QSize StatusBarView::sizeHint() const {
    return {fontMetrics().horizontalAdvance(text_) + 2 * sideMargin, stripHeight};
}

// A long text is cut rather than widening the window.
QSize StatusBarView::minimumSizeHint() const {
    return {0, stripHeight};
}

void StatusBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textRect(), Qt::AlignCenter | Qt::TextSingleLine, shownText());
}

void StatusBarView::mousePressEvent(QMouseEvent* event) {
    QWindow* handle = window()->windowHandle();
    if (event->button() == Qt::LeftButton && handle && handle->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace kestrana
