#include "ChartStyle.h"

#include <QCoreApplication>

namespace kestrana {

QString title(ChartStyle style) {
    switch (style) {
    case ChartStyle::bar:
        return QCoreApplication::translate("ChartStyle", "Bar Chart");
    case ChartStyle::pie:
        return QCoreApplication::translate("ChartStyle", "Pie Chart");
    case ChartStyle::donut:
        return QCoreApplication::translate("ChartStyle", "Donut Chart");
    }
    return {};
}

QString symbol(ChartStyle style) {
    switch (style) {
    case ChartStyle::bar:
        return QStringLiteral("chart.bar.xaxis");
    case ChartStyle::pie:
        return QStringLiteral("chart.pie.fill");
    case ChartStyle::donut:
        return QStringLiteral("chart.pie");
    }
    return {};
}

} // namespace kestrana
