#include "WrappingText.h"

#include <QEvent>
#include <QTextDocument>
#include <QtMath>
#include <memory>

namespace brisolde {

WrappingText::WrappingText(const QString& text, QWidget* parent) : QTextEdit(parent) {
    setPlainText(text);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followSecondaryColour();
}

bool WrappingText::hasHeightForWidth() const {
    return true;
}

int WrappingText::heightForWidth(int width) const {
    // On a copy: the shown document keeps the width of the viewport.
    const std::unique_ptr<QTextDocument> laidOut(document()->clone());
    laidOut->setTextWidth(width - 2 * frameWidth());
    return qCeil(laidOut->size().height()) + 2 * frameWidth();
}

QSize WrappingText::sizeHint() const {
    const int width = fontMetrics().horizontalAdvance(toPlainText()) + 2 * frameWidth();
    return {width, heightForWidth(width)};
}

void WrappingText::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        followSecondaryColour();
    }
}

void WrappingText::followSecondaryColour() {
    // The text of a text edit takes the Text role, not the foreground role that labels follow;
    // setting it again only when it differs ends the change events this sends.
    QPalette colours = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setBrush(group, QPalette::Text, colours.brush(group, QPalette::PlaceholderText));
    }
    if (colours != palette()) {
        setPalette(colours);
    }
}

} // namespace brisolde
