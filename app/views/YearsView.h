#pragma once

#include "DynamicColor.h"
#include "YearBreakdown.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

class QAbstractButton;
class QButtonGroup;

namespace kestrana {

class PlaceholderView;
class SelectionTable;
class WindowState;
class YearsChart;
class YearsTableModel;

// The pictures and videos of the window's selected cameras per year: a stacked bar chart whose
// parts stand for vendors, cameras or lenses, or for families, as the "Stack by" picker chooses
// for every window, above a table of the years. The selected table row is the window's selected
// year and stands out in the chart.
class YearsView final : public QWidget {
    Q_OBJECT

public:
    // One part of a stacked bar: a series' pictures and videos in a year, 0 when none.
    struct Bar {
        QString year;
        QString series;
        std::int64_t count = 0;

        QString id() const { return year + u'|' + series; }
        friend bool operator==(const Bar&, const Bar&) = default;
    };

    // The colours of the series in order: six family colours, then indigo and red.
    static const std::array<DynamicColor, 8> seriesPalette;

    explicit YearsView(WindowState* state, QWidget* parent = nullptr);

    // Every year of the domain, ascending, and in each every series in order, empty ones too,
    // so every year has its place on the axis; the undated row is not charted.
    static std::vector<Bar> bars(const YearBreakdown& breakdown);
    // A family's own colour when stacking by families, the unknown family's grey for the folded
    // "Other", and otherwise the palette by position.
    static DynamicColor seriesColor(const QString& name, qsizetype index,
                                    YearBreakdown::StackBy stackBy);

    // The selected year's row on the clipboard; nothing (the clipboard untouched) when no
    // shown row is selected.
    void copySelection();

    YearsChart* chart() const { return chart_; }
    SelectionTable* table() const { return table_; }
    YearsTableModel* model() const { return model_; }
    PlaceholderView* placeholder() const { return placeholder_; }
    // The "Stack by" picker's segments: the level's title (stacking by cameras), then families.
    QAbstractButton* stackButton(YearBreakdown::StackBy stackBy) const;

private:
    QWidget* makePicker();
    void redraw();
    void select(int row);
    // The context menu's Copy: the clicked row, or an empty clipboard for no row.
    void copyRow(int row);

    WindowState* state_;
    QButtonGroup* stackBy_;
    YearsChart* chart_;
    YearsTableModel* model_;
    SelectionTable* table_;
    PlaceholderView* placeholder_;
};

} // namespace kestrana
