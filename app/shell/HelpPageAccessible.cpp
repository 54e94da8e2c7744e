#include "HelpPageAccessible.h"

#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace kestrana {

namespace {

QString readable(QString text) {
    for (QChar& character : text) {
        const char16_t code = character.unicode();
        if (code == 0xFDD0 || code == 0xFDD1 || code == QChar::ParagraphSeparator ||
            code == QChar::LineSeparator) {
            character = u'\n';
        }
    }
    return text;
}

QAccessibleInterface* helpPageAccessible(const QString& className, QObject* object) {
    auto* browser = qobject_cast<QTextBrowser*>(object);
    return browser && className == QLatin1StringView("QTextBrowser")
               ? new HelpPageAccessible(browser)
               : nullptr;
}

} // namespace

HelpPageAccessible::HelpPageAccessible(QTextBrowser* browser)
    : QAccessibleWidget(browser, QAccessible::EditableText) {}

void HelpPageAccessible::install() {
    static const bool installed = (QAccessible::installFactory(helpPageAccessible), true);
    (void)installed;
}

QTextBrowser* HelpPageAccessible::browser() const {
    return static_cast<QTextBrowser*>(widget());
}

QAccessible::State HelpPageAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString HelpPageAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) {
        return text(0, characterCount());
    }
    return QAccessibleWidget::text(kind);
}

void* HelpPageAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

void HelpPageAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    const QTextCursor cursor = browser()->textCursor();
    const bool selected = selectionIndex == 0 && cursor.hasSelection();
    *startOffset = selected ? cursor.selectionStart() : 0;
    *endOffset = selected ? cursor.selectionEnd() : 0;
}

int HelpPageAccessible::selectionCount() const {
    return browser()->textCursor().hasSelection() ? 1 : 0;
}

void HelpPageAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void HelpPageAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        QTextCursor cursor = browser()->textCursor();
        cursor.clearSelection();
        browser()->setTextCursor(cursor);
    }
}

void HelpPageAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) {
        return;
    }
    QTextCursor cursor(browser()->document());
    cursor.setPosition(std::clamp(startOffset, 0, characterCount()));
    cursor.setPosition(std::clamp(endOffset, 0, characterCount()), QTextCursor::KeepAnchor);
    browser()->setTextCursor(cursor);
}

int HelpPageAccessible::cursorPosition() const {
    return browser()->textCursor().position();
}

void HelpPageAccessible::setCursorPosition(int position) {
    setSelection(0, position, position);
}

QString HelpPageAccessible::text(int startOffset, int endOffset) const {
    QTextCursor cursor(browser()->document());
    cursor.setPosition(std::clamp(startOffset, 0, characterCount()));
    cursor.setPosition(std::clamp(endOffset, 0, characterCount()), QTextCursor::KeepAnchor);
    return readable(cursor.selectedText());
}

// Without the last paragraph's end, which is no character of the text.
int HelpPageAccessible::characterCount() const {
    return browser()->document()->characterCount() - 1;
}

QRect HelpPageAccessible::characterRect(int offset) const {
    QTextCursor cursor(browser()->document());
    cursor.setPosition(std::clamp(offset, 0, characterCount()));
    QRect rect = browser()->cursorRect(cursor);
    const QChar character = browser()->document()->characterAt(cursor.position());
    rect.setWidth(QFontMetrics(cursor.charFormat().font()).horizontalAdvance(character));
    return rect.translated(browser()->viewport()->mapToGlobal(QPoint()));
}

int HelpPageAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint inside = browser()->viewport()->mapFromGlobal(point);
    return browser()->cursorForPosition(inside).position();
}

void HelpPageAccessible::scrollToSubstring(int startIndex, int endIndex) {
    setSelection(0, startIndex, endIndex);
    browser()->ensureCursorVisible();
}

// The text's fonts and colours are the page's own business; none are told.
QString HelpPageAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace kestrana
