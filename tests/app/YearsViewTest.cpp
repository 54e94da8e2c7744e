#include "views/YearsView.h"

#include "../counting/RecordBuilder.h"
#include "AppearanceSetting.h"
#include "ChartPalette.h"
#include "ContentView.h"
#include "DisplayNames.h"
#include "LegendRow.h"
#include "LibraryModel.h"
#include "LibraryTestSupport.h"
#include "PlaceholderView.h"
#include "SelectionTable.h"
#include "SettingsStore.h"
#include "ViewTestSupport.h"
#include "WindowState.h"
#include "YearsChart.h"
#include "YearsTableModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBarSet>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsTextItem>
#include <QStackedBarSeries>
#include <QTest>

using namespace kestrana;
using tarnvik::Family;
using StackBy = YearBreakdown::StackBy;

namespace {

const std::string jpeg = "image/jpeg", mov = "video/quicktime";

// Pictures in 2018 and 2022 only, a video, and undated pictures.
std::vector<tarnvik::MediaRecord> library() {
    const std::string rf24 = "RF24-105mm F4 L IS USM", xf35 = "XF35mmF1.4 R";
    std::vector<tarnvik::MediaRecord> records;
    testing::append(
        records, Rec(jpeg, "Canon", "Canon EOS R5").lens(rf24).f35(24).date("2022:08:09 10:00:00"),
        1500);
    testing::append(
        records, Rec(mov, "Canon", "Canon EOS R5").lens(rf24).f35(24).date("2022:08:10 10:00:00"));
    testing::append(records,
                    Rec(jpeg, "FUJIFILM", "X-T4").lens(xf35).f35(53).date("2018:01:01 10:00:00"));
    testing::append(records,
                    Rec(jpeg, "FUJIFILM", "X-T4").lens(xf35).f35(53).date("2018:01:02 10:00:00"));
    testing::append(records, Rec(jpeg, "FUJIFILM", "X-T4").lens(xf35).f35(53));
    return records;
}

// One picture a year from 1986 to 2025, taken in turn by eight vendors, some with the long
// names real files carry.
std::vector<tarnvik::MediaRecord> fortyYears() {
    const std::array<const char*, 8> makes{
        "EASTMAN KODAK COMPANY", "PENTAX Corporation", "Apple",         "Canon",
        "Hasselblad Victor AB",  "Leica Camera AG",    "Phase One A/S", "Ricoh Imaging Company"};
    std::vector<tarnvik::MediaRecord> records;
    for (int year = 1986; year <= 2025; ++year) {
        const char* make = makes[std::size_t(year % 8)];
        testing::append(records, Rec(jpeg, make, std::string(make) + " One")
                                     .date(std::to_string(year) + ":06:01 10:00:00"));
    }
    return records;
}

// One picture a year from `first` to `last`, by one camera.
std::vector<tarnvik::MediaRecord> yearsFrom(int first, int last) {
    std::vector<tarnvik::MediaRecord> records;
    for (int year = first; year <= last; ++year) {
        testing::append(
            records,
            Rec(jpeg, "Canon", "Canon EOS R5").date(std::to_string(year) + ":06:01 10:00:00"));
    }
    return records;
}

// The texts the chart's axes show.
QStringList axisLabels(const YearsChart* chart) {
    return testing::chartTexts(chart->view()->chart());
}

QColor rgb(QRgb value) {
    return QColor::fromRgb(value | 0xFF000000u);
}

} // namespace

class YearsViewTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder settingsDir;
    std::shared_ptr<LibraryModel> model;

private slots:
    void initTestCase() {
        testing::prepareViewTests(settingsDir.path());
        model = testing::modelOf(library());
    }

    void init() {
        SettingsStore::shared().setChoice(StackBy::cameras);
        apply(AppearanceSetting::light);
    }

    // Every year of the domain with every series, empty ones too; the undated row not at all.
    void barsOfTheBreakdown() {
        const YearBreakdown breakdown(WindowState(model).yearCells(), StackBy::cameras,
                                      YearBreakdown::Level::vendors);
        const std::vector<YearsView::Bar> bars = YearsView::bars(breakdown);
        QCOMPARE(bars.size(), 5u * 2u);
        QCOMPARE(bars.front(), (YearsView::Bar{"2018", "Canon", 0}));
        QCOMPARE(bars[1], (YearsView::Bar{"2018", "Fujifilm", 2}));
        QCOMPARE(bars[2], (YearsView::Bar{"2019", "Canon", 0}));
        QCOMPARE(bars.back(), (YearsView::Bar{"2022", "Fujifilm", 0}));
        QCOMPARE(bars[8], (YearsView::Bar{"2022", "Canon", 1501}));
        QCOMPARE(bars[8].id(), "2022|Canon");
    }

    void seriesColours() {
        const auto colour = [](const QString& name, qsizetype index, StackBy stackBy) {
            return YearsView::seriesColor(name, index, stackBy);
        };
        QCOMPARE(colour(familyName(Family::tele), 0, StackBy::families), ChartPalette::tele);
        QCOMPARE(colour(familyName(Family::unknown), 3, StackBy::families), ChartPalette::unknown);
        QCOMPARE(colour(YearBreakdown::otherSeries(), 7, StackBy::cameras), ChartPalette::unknown);
        // A camera named like a family takes the palette when stacking by cameras.
        QCOMPARE(colour(familyName(Family::tele), 0, StackBy::cameras), ChartPalette::ultraWide);
        QCOMPARE(colour("Canon", 6, StackBy::cameras), ChartPalette::indigo);
        QCOMPARE(colour("Nikon", 7, StackBy::cameras), ChartPalette::red);
        QCOMPARE(colour("Sony", 9, StackBy::cameras), ChartPalette::wide);
    }

    void chartAndSelection() {
        WindowState state(model);
        YearsView view(&state);
        QStackedBarSeries* series = view.chart()->series();
        const QList<QBarSet*> sets = series->barSets();
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets[0]->label(), "Canon");
        QCOMPARE(sets[0]->count(), 5);
        QCOMPARE(sets[0]->at(4), 1501.0);
        QCOMPARE(sets[1]->at(0), 2.0);
        QCOMPARE(sets[0]->color(), rgb(0x2A78D6));
        QCOMPARE(sets[1]->color(), rgb(0xEB6834));
        QCOMPARE(view.chart()->legendRows().size(), 2);
        QCOMPARE(view.chart()->legendRows()[1]->name(), "Fujifilm");

        state.setSelectedYear(2022);
        for (QBarSet* set : sets) {
            QCOMPARE(set->color().alphaF(), 0.45f);
            QCOMPARE(set->selectedBars(), QList<int>{4});
        }
        QCOMPARE(sets[0]->selectedColor(), rgb(0x2A78D6));
        QCOMPARE(view.table()->selectedRow(), 1);

        state.setSelectedYear(-1); // the undated row: no bar has that year
        QCOMPARE(view.table()->selectedRow(), 0);
        QCOMPARE(sets[0]->color().alphaF(), 0.45f);
        QVERIFY(sets[0]->selectedBars().isEmpty());

        state.setSelectedYear(std::nullopt);
        QCOMPARE(sets[0]->color().alphaF(), 1.0f);
        QCOMPARE(view.table()->selectedRow(), -1);
    }

    void tableRowsSelect() {
        WindowState state(model);
        YearsView view(&state);
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(testing::column(view.table(), YearsTableModel::year),
                 (QStringList{"Unknown", "2022", "2018"}));
        QCOMPARE(testing::column(view.table(), YearsTableModel::pictures),
                 (QStringList{"1", "1,501", "2"}));
        QCOMPARE(testing::column(view.table(), YearsTableModel::videos),
                 (QStringList{"", "1", ""}));
        QCOMPARE(testing::column(view.table(), YearsTableModel::share),
                 (QStringList{"0.1%", "99.8%", "0.1%"}));
        QCOMPARE(testing::column(view.table(), YearsTableModel::mostUsed),
                 (QStringList{"Fujifilm  (1)", "Canon  (1,501)", "Fujifilm  (2)"}));

        testing::clickRow(view.table(), 0);
        QCOMPARE(state.selectedYear(), -1);
        testing::clickRow(view.table(), 2);
        QCOMPARE(state.selectedYear(), 2018);
        testing::clickRow(view.table(), -1);
        QCOMPARE(state.selectedYear(), std::nullopt);

        state.setSelectedCamera("Fujifilm X-T4");
        QCOMPARE(testing::column(view.table(), YearsTableModel::share),
                 (QStringList{"33.3%", "66.7%"}));
    }

    // The first segment names the level; the choice goes to the settings for every window.
    void stackByPicker() {
        WindowState state(model);
        YearsView view(&state);
        YearsView other(&state);
        QAbstractButton* cameras = view.stackButton(StackBy::cameras);
        QAbstractButton* families = view.stackButton(StackBy::families);
        QCOMPARE(cameras->text(), "Vendors");
        QCOMPARE(families->text(), "Families");
        QVERIFY(cameras->isChecked());
        state.setSelectedCamera("vendor:Canon");
        QCOMPARE(cameras->text(), "Cameras");
        state.setSelectedCamera("Canon EOS R5");
        QCOMPARE(cameras->text(), "Lenses");
        state.setSelectedCamera("__all_cameras__");

        families->click();
        QCOMPARE(SettingsStore::shared().value("yearsStackBy").toString(), "families");
        QVERIFY(other.stackButton(StackBy::families)->isChecked());
        const QList<QBarSet*> sets = other.chart()->series()->barSets();
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets[0]->label(), "Wide");
        QCOMPARE(sets[1]->label(), "Normal");
        QCOMPARE(sets[1]->color(), rgb(0x1BAF7A));
        QCOMPARE(testing::column(other.table(), YearsTableModel::mostUsed)[1], "Wide  (1,501)");
    }

    // The chosen segment stands apart from the other in the light and dark appearances.
    void stackByPickerShowsTheChoice() {
        for (const AppearanceSetting appearance :
             {AppearanceSetting::light, AppearanceSetting::dark}) {
            apply(appearance);
            SettingsStore::shared().setChoice(StackBy::cameras);
            testing::ShownWindow window(model);
            window.content()->state()->setViewMode(ViewMode::years);
            auto* view = qobject_cast<YearsView*>(window.content()->mainWidget());
            QVERIFY(view);
            QAbstractButton* cameras = view->stackButton(StackBy::cameras);
            QAbstractButton* families = view->stackButton(StackBy::families);
            QVERIFY(cameras->isChecked());
            QVERIFY2(testing::groundsApart(cameras, families) >= 30,
                     qPrintable(storedText(appearance)));
            families->click();
            QVERIFY(families->isChecked());
            QVERIFY2(testing::groundsApart(families, cameras) >= 30,
                     qPrintable(storedText(appearance)));
            const double apart = testing::groundsContrast(families, cameras);
            QVERIFY2(apart >= 3, qPrintable(storedText(appearance) + QString::number(apart)));
        }
    }

    void recolourOnAppearanceChange() {
        WindowState state(model);
        YearsView view(&state);
        QBarSet* canon = view.chart()->series()->barSets()[0];
        apply(AppearanceSetting::dark);
        QTRY_COMPARE(canon->color(), rgb(0x3987E5));
        QCOMPARE(view.chart()->series()->barSets()[0], canon);
    }

    // In a window of the default size with the inspector open, forty years keep readable
    // labels (every fifth year at least, none cut short) and the legend names all eight
    // vendors in full.
    void readableAtTheDefaultSize() {
        testing::ShownWindow window(testing::modelOf(fortyYears()));
        WindowState* state = window.content()->state();
        state->setShowInspector(true);
        state->setViewMode(ViewMode::years);
        auto* view = qobject_cast<YearsView*>(window.content()->mainWidget());
        QVERIFY(view);
        QTRY_VERIFY(axisLabels(view->chart()).contains("2000"));
        const QStringList labels = axisLabels(view->chart());
        for (int year = 1990; year <= 2025; year += 5) {
            QVERIFY2(labels.contains(QString::number(year)), qPrintable(labels.join(' ')));
        }
        for (const QString& label : labels) {
            QVERIFY2(!label.contains(u'…'), qPrintable(label));
        }

        const QList<LegendRow*> legend = view->chart()->legendRows();
        QCOMPARE(legend.size(), 8);
        for (const LegendRow* row : legend) {
            QVERIFY2(row->width() >= row->sizeHint().width(), qPrintable(row->name()));
            QVERIFY2(testing::wholeOnScreen(row), qPrintable(row->name()));
        }
    }

    // At the smallest window size with the inspector open, every year label the axis shows
    // is drawn whole inside the chart, the last one too.
    void yearLabelsWholeInTheSmallestWindow_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("two years") << 2023 << 2024;
        QTest::newRow("seven years") << 2018 << 2024;
        QTest::newRow("twelve years") << 2013 << 2024;
        QTest::newRow("twenty-six years") << 1999 << 2024;
        QTest::newRow("forty years") << 1986 << 2025;
    }

    void yearLabelsWholeInTheSmallestWindow() {
        QFETCH(int, first);
        QFETCH(int, last);
        testing::ShownWindow window(testing::modelOf(yearsFrom(first, last)));
        window.window().resize(900, 600);
        WindowState* state = window.content()->state();
        state->setShowInspector(true);
        state->setViewMode(ViewMode::years);
        auto* view = qobject_cast<YearsView*>(window.content()->mainWidget());
        QVERIFY(view);
        QChartView* chartView = view->chart()->view();
        QTRY_VERIFY(!axisLabels(view->chart()).isEmpty());
        QApplication::processEvents();
        const QRectF shown = chartView->mapToScene(chartView->viewport()->rect()).boundingRect();
        int years = 0;
        for (QGraphicsItem* item : chartView->chart()->scene()->items()) {
            auto* label = qgraphicsitem_cast<QGraphicsTextItem*>(item);
            if (!label || !label->isVisible() || label->toPlainText().size() != 4) {
                continue;
            }
            const QString text = label->toPlainText();
            const int year = text.toInt();
            if (year < first || year > last) {
                continue;
            }
            ++years;
            const QRectF drawn = label->sceneBoundingRect();
            const QFontMetricsF metrics(label->font());
            QVERIFY2(shown.contains(drawn) && drawn.width() >= metrics.horizontalAdvance(text),
                     qPrintable(QStringLiteral("%1 at %2..%3 in %4..%5")
                                    .arg(text)
                                    .arg(drawn.left())
                                    .arg(drawn.right())
                                    .arg(shown.left())
                                    .arg(shown.right())));
        }
        QVERIFY(years >= 2);
    }

    void noCells() {
        WindowState state(model);
        state.setSelectedCamera("Leica M6");
        YearsView view(&state);
        QVERIFY(!view.placeholder()->isHidden());
        QCOMPARE(view.placeholder()->title(), "No Pictures");
        QCOMPARE(view.table()->model()->rowCount(), 0);
        QVERIFY(view.chart()->series()->barSets().isEmpty());
        state.setSelectedCamera("Fujifilm X-T4");
        QVERIFY(view.placeholder()->isHidden());
    }
};

QTEST_MAIN(YearsViewTest)
#include "YearsViewTest.moc"
