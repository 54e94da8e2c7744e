#pragma once

#include "StoredChoice.h"

#include <QString>

namespace kestrana {

enum class ChartStyle { bar, pie, donut };

template <> struct StoredChoice<ChartStyle> {
    static constexpr const char* key = "chartStyle";
    static constexpr ChartStyle defaultCase = ChartStyle::bar;
    static constexpr std::array<std::pair<ChartStyle, const char*>, 3> cases{{
        {ChartStyle::bar, "bar"},
        {ChartStyle::pie, "pie"},
        {ChartStyle::donut, "donut"},
    }};
};

QString title(ChartStyle style);
// The name of the icon drawn for the style (resources/icons/<symbol>.svg).
QString symbol(ChartStyle style);

} // namespace kestrana
