#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace kestrana {

// A one-pixel horizontal separator line in the palette's separator colour.
class Divider final : public QWidget {
    Q_OBJECT

public:
    explicit Divider(QWidget* parent = nullptr);

    // Read at paint time, so a new appearance shows at the next repaint.
    static QColor color(const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kestrana
