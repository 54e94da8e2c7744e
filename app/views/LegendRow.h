#pragma once

#include "DynamicColor.h"

#include <QString>
#include <QWidget>

namespace kestrana {

// One entry of a chart's legend: a dot in the series' colour, its name and, when given, a value
// flush right (a share). The whole row, gaps included, answers a click.
class LegendRow final : public QWidget {
    Q_OBJECT

public:
    LegendRow(DynamicColor colour, const QString& name, const QString& value = {},
              QWidget* parent = nullptr);

    QString name() const { return name_; }
    QString value() const { return value_; }
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DynamicColor colour_;
    QString name_;
    QString value_;
    double opacity_ = 1.0;
};

} // namespace kestrana
