#include "PlaceholderCover.h"

#include "PlaceholderView.h"

#include <QEvent>
#include <QPainter>
#include <QStackedLayout>

namespace kestrana {

namespace {

constexpr float backdropOpacity = 0.8f;

// Veils what lies beneath the placeholder, so its texts do not run into the table's titles
// while the empty chart and table still show through. The colour is read at paint time and
// follows the appearance.
class Backdrop final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* widget = static_cast<QWidget*>(watched);
            QColor veil = widget->palette().color(QPalette::Window);
            veil.setAlphaF(backdropOpacity);
            QPainter(widget).fillRect(widget->rect(), veil);
        }
        return false;
    }
};

} // namespace

PlaceholderView* coverWithPlaceholder(QWidget* host, QWidget* content, const QString& symbol,
                                      const QString& title, const QString& description) {
    auto* placeholder = new PlaceholderView(symbol, title, host);
    placeholder->setDescription(description);
    placeholder->installEventFilter(new Backdrop(placeholder));
    // It has nothing to click; clicks reach the controls beneath.
    placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QStackedLayout(host);
    layout->setStackingMode(QStackedLayout::StackAll);
    layout->addWidget(content);
    layout->addWidget(placeholder);
    layout->setCurrentWidget(placeholder); // the current widget of the stack is on top
    placeholder->hide();
    return placeholder;
}

} // namespace kestrana
