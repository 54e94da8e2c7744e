#include "views/FamiliesView.h"

#include "../counting/RecordBuilder.h"
#include "AppearanceSetting.h"
#include "ChartStyle.h"
#include "ContentView.h"
#include "FamiliesChart.h"
#include "FamiliesTableModel.h"
#include "LegendRow.h"
#include "LibraryModel.h"
#include "LibraryTestSupport.h"
#include "PlaceholderView.h"
#include "SelectionTable.h"
#include "SettingsStore.h"
#include "ViewTestSupport.h"
#include "WindowState.h"

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGuiApplication>
#include <QHorizontalStackedBarSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QSettings>
#include <QTest>
#include <QTranslator>
#include <QValueAxis>

using namespace kestrana;
using tarnvik::Family;

namespace {

const std::string jpeg = "image/jpeg";

// 47 wide and 3 tele pictures on one camera, 471 normal and 29 super tele on another: the tele
// share of the first is exactly 0.06, the super tele share of the second just below.
std::vector<tarnvik::MediaRecord> library() {
    std::vector<tarnvik::MediaRecord> records;
    testing::append(records,
                    Rec(jpeg, "Canon", "Canon EOS R5").lens("RF24-105mm F4 L IS USM").f35(24), 47);
    testing::append(
        records, Rec(jpeg, "Canon", "Canon EOS R5").lens("RF100-500mm F4.5-7.1 L IS USM").f35(150),
        3);
    testing::append(records, Rec(jpeg, "FUJIFILM", "X-T4").lens("XF35mmF1.4 R").f35(53), 471);
    testing::append(records, Rec(jpeg, "FUJIFILM", "X-T4").lens("XF200mmF2 R LM OIS WR").f35(305),
                    29);
    return records;
}

QColor rgb(QRgb value) {
    return QColor::fromRgb(value | 0xFF000000u);
}

void setStyle(ChartStyle style) {
    SettingsStore::shared().setChoice(style);
}

// The families view of a window at the smallest size, 900 × 600, with the inspector open,
// once its chart has the narrow width that leaves it; null if the window shows another view.
FamiliesView* inTheSmallestWindow(testing::ShownWindow& window) {
    window.window().resize(900, 600);
    WindowState* state = window.content()->state();
    state->setShowInspector(true);
    state->setViewMode(ViewMode::families);
    auto* view = qobject_cast<FamiliesView*>(window.content()->mainWidget());
    if (view && QTest::qWaitFor([view] {
            return view->chart()->isVisible() && view->chart()->width() < 504;
        })) {
        QApplication::processEvents();
        return view;
    }
    return nullptr;
}

} // namespace

class FamiliesViewTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder settingsDir;
    std::shared_ptr<LibraryModel> model;

private slots:
    void initTestCase() {
        testing::prepareViewTests(settingsDir.path());
        model = testing::modelOf(library());
    }

    void init() {
        setStyle(ChartStyle::bar);
        apply(AppearanceSetting::light);
    }

    // One bar per family, first family at the top, on a scale to 1.15 times the largest.
    void barChart() {
        WindowState state(model);
        state.setSelectedCamera("Canon EOS R5");
        FamiliesView view(&state);
        QChart* chart = view.chart()->chart();
        auto* series = qobject_cast<QHorizontalStackedBarSeries*>(chart->series().value(0));
        QVERIFY(series);
        const QList<QBarSet*> sets = series->barSets();
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets[0]->label(), "Wide");
        QCOMPARE(sets[1]->label(), "Tele");
        // Categories count from the bottom: the first family's bar is the top one.
        QCOMPARE(sets[0]->at(1), 47.0);
        QCOMPARE(sets[0]->at(0), 0.0);
        QCOMPARE(sets[1]->at(0), 3.0);
        auto* counts = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
        QVERIFY(counts);
        QCOMPARE(counts->max(), 47 * 1.15);
        QCOMPARE(view.findChild<QChartView*>()->height(), 2 * 36 + 24);
        QCOMPARE(sets[0]->color(), rgb(0xEB6834));
        QCOMPARE(sets[1]->color(), rgb(0xEDA100));
    }

    void sectorCharts_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<double>("hole");
        QTest::addColumn<bool>("centre");
        QTest::newRow("pie") << int(ChartStyle::pie) << 0.0 << false;
        QTest::newRow("donut") << int(ChartStyle::donut) << 0.6 << true;
    }
    // A sector per family labelled with its share from 6% up; the legend gives each share with
    // one fraction digit; the donut holds the total.
    void sectorCharts() {
        QFETCH(int, style);
        QFETCH(double, hole);
        QFETCH(bool, centre);
        setStyle(ChartStyle(style));
        WindowState state(model);
        state.setSelectedCamera("Canon EOS R5");
        FamiliesView view(&state);
        auto* series = qobject_cast<QPieSeries*>(view.chart()->chart()->series().value(0));
        QVERIFY(series);
        QCOMPARE(series->holeSize(), hole);
        const QList<QPieSlice*> slices = series->slices();
        QCOMPARE(slices.size(), 2);
        QCOMPARE(slices[0]->value(), 47.0);
        QCOMPARE(slices[1]->label(), "6%");
        QVERIFY(slices[1]->isLabelVisible());
        QCOMPARE(slices[1]->color(), rgb(0xEDA100));
        QCOMPARE(view.chart()->centre()->isVisibleTo(&view), centre);
        QCOMPARE(view.chart()->centreText(), "50");
        const QList<LegendRow*> legend = view.chart()->legendRows();
        QCOMPARE(legend.size(), 2);
        QCOMPARE(legend[0]->name(), "Wide");
        QCOMPARE(legend[0]->value(), "94.0%");

        state.setSelectedCamera("Fujifilm X-T4");
        const QList<QPieSlice*> fuji =
            qobject_cast<QPieSeries*>(view.chart()->chart()->series().value(0))->slices();
        QCOMPARE(fuji[1]->label(), "6%");
        QVERIFY(!fuji[1]->isLabelVisible());
    }

    void styleFollowsTheSetting() {
        WindowState state(model);
        FamiliesView view(&state);
        QVERIFY(qobject_cast<QHorizontalStackedBarSeries*>(view.chart()->chart()->series()[0]));
        setStyle(ChartStyle::donut);
        QVERIFY(qobject_cast<QPieSeries*>(view.chart()->chart()->series()[0]));
        SettingsStore::shared().setValue("chartStyle", "line");
        QVERIFY(qobject_cast<QHorizontalStackedBarSeries*>(view.chart()->chart()->series()[0]));
    }

    void table() {
        WindowState state(model);
        FamiliesView view(&state);
        const QAbstractItemModel* shown = view.table()->model();
        QCOMPARE(testing::column(view.table(), FamiliesTableModel::family),
                 (QStringList{"Wide", "Normal", "Tele", "Super Tele"}));
        QCOMPARE(testing::column(view.table(), FamiliesTableModel::range),
                 (QStringList{"21 to 35 mm", "36 to 69 mm", "70 to 199 mm", "200 mm and more"}));
        QCOMPARE(testing::column(view.table(), FamiliesTableModel::pictures),
                 (QStringList{"47", "471", "3", "29"}));
        QCOMPARE(testing::column(view.table(), FamiliesTableModel::share),
                 (QStringList{"8.5%", "85.6%", "0.5%", "5.3%"}));
        QCOMPARE(shown->headerData(FamiliesTableModel::range, Qt::Horizontal).toString(),
                 "35 mm equivalent");
        QVERIFY(!shown->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    }

    // The table and the legend select; other families fade in the chart, not in the table.
    void selection() {
        setStyle(ChartStyle::pie);
        WindowState state(model);
        FamiliesView view(&state);
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        testing::clickRow(view.table(), 1);
        QCOMPARE(state.selectedFamily(), Family::normal);
        const QList<LegendRow*> legend = view.chart()->legendRows();
        QCOMPARE(legend[1]->opacity(), 1.0);
        QCOMPARE(legend[0]->opacity(), 0.45);
        const QList<QPieSlice*> slices =
            qobject_cast<QPieSeries*>(view.chart()->chart()->series()[0])->slices();
        QCOMPARE(slices[0]->color().alphaF(), 0.45f);
        QCOMPARE(slices[1]->color().alphaF(), 1.0f);

        QTest::mouseClick(legend[2], Qt::LeftButton, {}, QPoint(legend[2]->width() - 2, 2));
        QCOMPARE(state.selectedFamily(), Family::tele);
        QCOMPARE(view.table()->selectedRow(), 2);
        QTest::mouseClick(legend[2], Qt::LeftButton);
        QCOMPARE(state.selectedFamily(), std::nullopt);
        QCOMPARE(view.table()->selectedRow(), -1);
        QCOMPARE(legend[0]->opacity(), 1.0);

        // A family the selection does not hold fades everything and selects no row.
        state.setSelectedFamily(Family::selfie);
        QCOMPARE(view.table()->selectedRow(), -1);
        for (const LegendRow* row : legend) {
            QCOMPARE(row->opacity(), 0.45);
        }
    }

    void copy() {
        WindowState state(model);
        FamiliesView view(&state);
        QGuiApplication::clipboard()->setText("before");
        view.copySelection();
        state.setSelectedFamily(Family::selfie);
        view.copySelection();
        QCOMPARE(QGuiApplication::clipboard()->text(), "before");
        state.setSelectedFamily(Family::tele);
        view.table()->setFocus();
        QTest::keySequence(view.table(), QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), "Tele\t3");
    }

    // Colours follow the appearance in force; the marks stay the same objects.
    void recolourOnAppearanceChange() {
        WindowState state(model);
        FamiliesView view(&state);
        QBarSet* wide =
            qobject_cast<QHorizontalStackedBarSeries*>(view.chart()->chart()->series()[0])
                ->barSets()[0];
        QCOMPARE(wide->color(), rgb(0xEB6834));
        apply(AppearanceSetting::dark);
        QTRY_COMPARE(wide->color(), rgb(0xD95926));
        QCOMPARE(qobject_cast<QHorizontalStackedBarSeries*>(view.chart()->chart()->series()[0])
                     ->barSets()[0],
                 wide);
        apply(AppearanceSetting::light);
        QTRY_COMPARE(wide->color(), rgb(0xEB6834));
    }

    // In the narrowest window with the inspector open, the name of a single family stays
    // whole beside its bar.
    void singleFamilyNameStaysWhole() {
        testing::ShownWindow window(testing::modelOf(
            testing::copies(Rec(jpeg, "FUJIFILM", "X100V").lens("FUJINON 23mm F2").f35(35), 12)));
        const FamiliesView* view = inTheSmallestWindow(window);
        QVERIFY(view);
        QCOMPARE(view->table()->model()->rowCount(), 1);
        const QString name = testing::column(view->table(), 0).value(0);
        QChart* chart = view->chart()->chart();
        const QStringList texts = testing::chartTexts(chart);
        QVERIFY2(texts.contains(name), qPrintable(texts.join(" | ")));
        // All of it inside the chart, before the bar.
        for (QGraphicsItem* item : chart->scene()->items()) {
            if (auto* label = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item);
                label && label->text() == name) {
                const QRectF drawn = label->sceneBoundingRect();
                QVERIFY(drawn.left() >= 0);
                QVERIFY(drawn.right() <=
                        chart->mapToScene(chart->plotArea()).boundingRect().left());
            }
        }
    }

    // In the narrowest window with the inspector open, the legend of the pie and donut stays
    // beside the chart, not on it, and inside the window.
    void legendBesideTheChartInTheSmallestWindow_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("pie") << int(ChartStyle::pie);
        QTest::newRow("donut") << int(ChartStyle::donut);
    }

    void legendBesideTheChartInTheSmallestWindow() {
        QFETCH(int, style);
        setStyle(ChartStyle(style));
        testing::ShownWindow window(model);
        const FamiliesView* view = inTheSmallestWindow(window);
        QVERIFY(view);
        FamiliesChart* families = view->chart();
        QChart* chart = families->chart();
        auto* chartView = qobject_cast<QChartView*>(chart->scene()->views().value(0));
        QVERIFY(chartView);
        const QRect plot =
            chartView->mapFromScene(chart->mapToScene(chart->plotArea())).boundingRect();
        const QRect plotArea(chartView->viewport()->mapTo(families, plot.topLeft()), plot.size());
        QRect legend;
        for (const LegendRow* row : families->legendRows()) {
            legend |= QRect(row->mapTo(families, QPoint()), row->size());
            QVERIFY2(row->width() >= row->sizeHint().width(), qPrintable(row->name()));
        }
        QVERIFY2(!legend.intersects(plotArea),
                 qPrintable(QStringLiteral("legend %1,%2 %3x%4 over the chart %5,%6 %7x%8")
                                .arg(legend.x())
                                .arg(legend.y())
                                .arg(legend.width())
                                .arg(legend.height())
                                .arg(plotArea.x())
                                .arg(plotArea.y())
                                .arg(plotArea.width())
                                .arg(plotArea.height())));
        QVERIFY(legend.right() < families->width());
    }

    // In French, in the narrowest window with the inspector open, a single family's legend
    // keeps its whole name and share beside the pie and the donut.
    void singleFamilyLegendWholeInFrench_data() { legendBesideTheChartInTheSmallestWindow_data(); }

    void singleFamilyLegendWholeInFrench() {
        QFETCH(int, style);
        setStyle(ChartStyle(style));
        QTranslator french;
        QVERIFY(french.load(QStringLiteral("kestrana_fr"), QStringLiteral(":/i18n")));
        QCoreApplication::installTranslator(&french);
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        testing::ShownWindow window(testing::modelOf(testing::copies(
            Rec(jpeg, "Canon", "Canon EOS R5").lens("RF600mm F11 IS STM").f35(600), 12)));
        const FamiliesView* view = inTheSmallestWindow(window);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCoreApplication::removeTranslator(&french);
        QVERIFY(view);
        const QList<LegendRow*> legend = view->chart()->legendRows();
        QCOMPARE(legend.size(), 1);
        QCOMPARE(legend[0]->name(), "Super téléobjectif");
        QCOMPARE(legend[0]->value(), "100,0\u00a0%");
        QVERIFY2(legend[0]->width() >= legend[0]->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 of %2")
                                .arg(legend[0]->width())
                                .arg(legend[0]->sizeHint().width())));
        QVERIFY(testing::wholeOnScreen(legend[0]));
    }

    void noFamilies() {
        WindowState state(model);
        state.setSelectedCamera("Leica M6");
        setStyle(ChartStyle::donut);
        FamiliesView view(&state);
        QVERIFY(!view.placeholder()->isHidden());
        QCOMPARE(view.placeholder()->title(), "No Pictures");
        QCOMPARE(view.table()->model()->rowCount(), 0);
        QCOMPARE(view.chart()->centreText(), "0");
        setStyle(ChartStyle::bar);
        QCOMPARE(view.findChild<QChartView*>()->height(), 60);
        auto* counts =
            qobject_cast<QValueAxis*>(view.chart()->chart()->axes(Qt::Horizontal).value(0));
        QCOMPARE(counts->max(), 1.15);
    }
};

QTEST_MAIN(FamiliesViewTest)
#include "FamiliesViewTest.moc"
