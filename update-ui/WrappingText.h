#pragma once

#include <QTextEdit>

namespace brisolde {

// Read-only text in the palette's secondary colour that wraps at a word boundary, or anywhere
// in a word longer than the width, such as a checksum: a label would not break it and widen
// the window. Selecting and copying give the text as it stands, without the breaks it shows.
class WrappingText : public QTextEdit {
    Q_OBJECT

public:
    explicit WrappingText(const QString& text, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void followSecondaryColour();
};

} // namespace brisolde
