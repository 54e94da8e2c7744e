#pragma once

#include <QAccessibleWidget>

class QTextBrowser;

namespace kestrana {

// What assistive technology reads of a help page. Qt's own text of a rich text widget carries
// the document's frame and table marks (U+FDD0, U+FDD1) and paragraph separators, which screen
// readers spell out; here each becomes a line feed, one character for one, so offsets still
// match the document's positions.
class HelpPageAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit HelpPageAccessible(QTextBrowser* browser);

    // Makes every text browser of the application (the help pages' only) read out this way.
    static void install();

    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QTextBrowser* browser() const;
};

} // namespace kestrana
