#pragma once

#include "StoredChoice.h"

#include <QString>

namespace kestrana {

// Which of the three views a document window's main area shows. Stored per window.
enum class ViewMode { lenses, families, years };

template <> struct StoredChoice<ViewMode> {
    static constexpr const char* key = "viewMode";
    static constexpr ViewMode defaultCase = ViewMode::lenses;
    static constexpr std::array<std::pair<ViewMode, const char*>, 3> cases{{
        {ViewMode::lenses, "lenses"},
        {ViewMode::families, "families"},
        {ViewMode::years, "years"},
    }};
};

// "Lenses", "Families" or "Years": the toolbar's segments, the View menu and the export titles.
QString title(ViewMode mode);

} // namespace kestrana
