#pragma once

#include <QString>
#include <QWidget>

namespace kestrana {

// The strip at the bottom of the detail column: one line of status text, centred and cut at
// the end when too long. Dragging anywhere on it moves the window, as the title bar does.
class StatusBarView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int stripHeight = 28;

    explicit StatusBarView(QWidget* parent = nullptr);

    // Shown as it is: the text arrives finished and localized.
    void setText(const QString& text);
    QString text() const { return text_; }
    // The text as it fits the strip's current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect textRect() const;

    QString text_;
};

} // namespace kestrana
