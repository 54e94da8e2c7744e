#pragma once

#include "StoredChoice.h"
#include "YearCell.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kestrana {

// What the years chart, the years table and the years export show for a list of year cells:
// the series (what each part of a stacked bar stands for), one row per year, and the
// unbroken range of years of the chart's axis. Built anew for every redraw and export.
//
// Series names are compared in their composed (NFC) form, so two spellings of one name form
// one series; a caller matching a name against its own text should compose that text too.
struct YearBreakdown {
    // What the series stand for; an application-wide setting.
    enum class StackBy { cameras, families };
    // What one series stands for when stacking by cameras; chosen by the sidebar selection.
    enum class Level { vendors, cameras, lenses };

    struct Row {
        std::optional<std::int64_t> year; // absent for the undated pictures and videos
        std::int64_t photos = 0;
        std::int64_t videos = 0;
        // Pictures and videos of the year per series name.
        std::map<QString, std::int64_t> bySeries;

        // The year, or -1 for the undated row: the identity of table rows and selections.
        std::int64_t id() const { return year.value_or(-1); }
        std::int64_t pictures() const { return photos + videos; }
        // The series with the largest count; among equal counts the first in map order.
        std::optional<std::pair<QString, std::int64_t>> mostUsed() const;
    };

    std::vector<tarnvik::YearCell> cells;
    StackBy stackBy = StackBy::cameras;
    Level level = Level::vendors; // without effect when stacking by families
    QStringList series;           // display order: legend, stacking, colours, export columns
    std::vector<Row> rows;        // the undated row first, then newest year first
    QStringList yearsDomain;      // every year from the earliest to the latest, ascending

    YearBreakdown(std::vector<tarnvik::YearCell> cells, StackBy stackBy, Level level);

    // "2024", or the localized "Unknown" for the undated row.
    static QString yearLabel(std::optional<std::int64_t> year);
    // Pictures and videos of all cells: the denominator of every share of the years.
    static std::int64_t totalCount(const std::vector<tarnvik::YearCell>& cells);
    // The localized "Other" that folded series (and vendors without a make) are counted under.
    static QString otherSeries();
};

template <> struct StoredChoice<YearBreakdown::StackBy> {
    static constexpr const char* key = "yearsStackBy";
    static constexpr YearBreakdown::StackBy defaultCase = YearBreakdown::StackBy::cameras;
    static constexpr std::array<std::pair<YearBreakdown::StackBy, const char*>, 2> cases{{
        {YearBreakdown::StackBy::cameras, "cameras"},
        {YearBreakdown::StackBy::families, "families"},
    }};
};

// "Vendors", "Cameras" or "Lenses".
QString title(YearBreakdown::Level level);

} // namespace kestrana
