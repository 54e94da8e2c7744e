#pragma once

#include "DynamicColor.h"

#include <QAbstractButton>
#include <QString>

namespace kestrana {

// One entry of a chart's legend: a dot in the series' colour, its name and, when given, a value
// flush right (a share). A button: the whole row, gaps included, answers a click, and so do the
// keyboard and a screen reader once its chart makes it a Tab stop; it takes no focus until then.
class LegendRow final : public QAbstractButton {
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor colour_;
    QString name_;
    QString value_;
    double opacity_ = 1.0;
};

} // namespace kestrana
