// The document window as a user without a mouse meets it: where Tab goes, what shows the focus.

#include "LibraryTestSupport.h"
#include "ShellTestSupport.h"
#include "ViewTestSupport.h"
#include "model/AppearanceSetting.h"
#include "model/ChartStyle.h"
#include "model/LibraryModel.h"
#include "model/SettingsStore.h"
#include "model/ViewMode.h"
#include "model/WindowState.h"
#include "shell/ChartsSettingsTab.h"
#include "shell/GeneralSettingsTab.h"
#include "shell/SettingsView.h"
#include "shell/SettingsWindowController.h"
#include "views/AppStyle.h"
#include "views/ContentView.h"
#include "views/FamiliesChart.h"
#include "views/FamiliesView.h"
#include "views/LegendRow.h"
#include "views/PlaceholderView.h"
#include "views/SelectionTable.h"
#include "views/SidebarView.h"
#include "views/YearsChart.h"
#include "views/YearsView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QButtonGroup>
#include <QChartView>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace kestrana;

// Registers these two types with the meta-type system, so data rows can carry them through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(kestrana::ViewMode)
Q_DECLARE_METATYPE(kestrana::AppearanceSetting)

namespace {

// Keys and focus go only to the active window, so each test activates its window first. A failed
// wait ends only this helper, while the calling test goes on.
void activate(QWidget* window) {
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// A null widget, when nothing holds the focus, counts as outside.
bool inside(const QWidget* widget, const QWidget* container) {
    return widget && (widget == container || container->isAncestorOf(widget));
}

// How many pixels of a control plainly change as it takes the focus: by a third of the range
// in a colour channel at least.
int pixelsChangedByFocus(QWidget* control, QWidget* elsewhere) {
    // The focus moves to another control first so that the first grab shows the control without
    // focus. processEvents lets the repaint finish before each grab.
    elsewhere->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage unfocused = control->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    // -1 is below any count verifyFocusShows needs, even the 0 of a zero-sized control, so a
    // control that refuses the focus fails.
    if (!control->hasFocus()) {
        return -1;
    }
    const QImage focused = control->grab().toImage();
    int changed = 0;
    // Both grabs come from the same widget with no resize between them, so they have the same
    // size.
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            const QColor a = unfocused.pixelColor(x, y);
            const QColor b = focused.pixelColor(x, y);
            // The largest difference in any one channel counts. 85 is a third of 255. For example,
            // a pixel going from grey (200,200,200) to (0,120,215) differs by 200 in red and is
            // counted.
            const int apart =
                std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                          std::abs(a.blue() - b.blue())});
            changed += apart >= 85 ? 1 : 0;
        }
    }
    return changed;
}

// A ring, or most of one: as many plainly changed pixels as the control's shorter side.
void verifyFocusShows(QWidget* control, QWidget* elsewhere, const char* name) {
    const int changed = pixelsChangedByFocus(control, elsewhere);
    // A 24×80 button needs 24 changed pixels, which is about one side of a ring.
    const int needed = std::min(control->width(), control->height());
    QVERIFY2(changed >= needed,
             qPrintable(QStringLiteral("%1: %2 of %3").arg(name).arg(changed).arg(needed)));
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Settings go to this run's folder, and AppStyle becomes the style of every window the
        // tests open. QApplication takes ownership of the style.
        testing::prepareViewTests(settingsDir_.path());
        QApplication::setStyle(new AppStyle);
    }
    // Each test starts from default settings, so choices such as the pie chart style do not carry
    // over to the next test.
    void init() { SettingsStore::shared().clear(); }
    // The appearance returns to light after each test, so a dark row of focusShows does not leak
    // into later tests.
    void cleanup() { apply(AppearanceSetting::light); }

    // Tab and Shift+Tab leave a table for the next control, the selected row staying as it
    // was; the arrows move within it.
    void tabLeavesEveryTable_data() {
        QTest::addColumn<ViewMode>("mode");
        QTest::newRow("lenses") << ViewMode::lenses;
        QTest::newRow("families") << ViewMode::families;
        QTest::newRow("years") << ViewMode::years;
    }

    void tabLeavesEveryTable() {
        QFETCH(ViewMode, mode);
        testing::ShownWindow shown(testing::modelOf(testing::scanOf(5)));
        activate(&shown.window());
        // Changing the view mode replaces the main widget, so the table is looked up afterwards
        // and waited on until it shows.
        shown.content()->state()->setViewMode(mode);
        auto* table = shown.content()->mainWidget()->findChild<SelectionTable*>();
        QVERIFY(table);
        QTRY_VERIFY(table->isVisible());
        // Both directions are checked in turn. Each pass clicks row 0 again, so there is always a
        // selection to keep.
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            testing::clickRow(table, 0);
            table->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(table->hasFocus());
            const int selected = table->selectedRow();
            QVERIFY(selected >= 0);
            // The key goes to whatever holds the focus, as a real key press would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            QVERIFY2(!inside(QApplication::focusWidget(), table),
                     qPrintable(QString::number(modifiers)));
            // Leaving the table must not change the selection.
            QCOMPARE(table->selectedRow(), selected);
        }
    }

    // From the lens table, Tab reaches the sidebar and the toolbar's view picker.
    void tabReachesTheSidebarAndTheToolbar() {
        testing::ShownWindow shown(testing::modelOf(testing::scanOf(5)));
        activate(&shown.window());
        auto* table = shown.content()->mainWidget()->findChild<SelectionTable*>();
        table->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(table->hasFocus());
        bool sidebar = false;
        bool toolBar = false;
        // The loop runs at most 20 presses and stops once both places are reached, in either
        // order.
        for (int step = 0; step < 20 && !(sidebar && toolBar); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            sidebar = sidebar || inside(QApplication::focusWidget(), shown.content()->sidebar());
            toolBar = toolBar ||
                      inside(QApplication::focusWidget(), shown.window().findChild<QToolBar*>());
        }
        QVERIFY(sidebar);
        QVERIFY(toolBar);
    }

    void focusShows_data() {
        QTest::addColumn<AppearanceSetting>("appearance");
        QTest::newRow("light") << AppearanceSetting::light;
        QTest::newRow("dark") << AppearanceSetting::dark;
    }

    // Every control that takes the focus shows it plainly, chosen or not, in either appearance.
    void focusShows() {
        QFETCH(AppearanceSetting, appearance);
        apply(appearance);
        testing::ShownWindow shown(testing::modelOf(testing::scanOf(5)));
        activate(&shown.window());
        auto* toolBar = shown.window().findChild<QToolBar*>();
        // The check uses the sidebar's list, which is the control that takes the focus.
        QWidget* sidebar = shown.content()->sidebar()->list();
        auto* table = shown.content()->mainWidget()->findChild<SelectionTable*>();
        // Each control receives the focus from another one, here the table, so the difference
        // between the two grabs is the focus alone.
        verifyFocusShows(testing::buttonTitled(toolBar, "Lenses"), table, "chosen segment");
        verifyFocusShows(testing::buttonTitled(toolBar, "Families"), table, "segment");
        verifyFocusShows(sidebar, table, "sidebar");
        verifyFocusShows(table, sidebar, "table");

        // A model with no scan shows the placeholder, whose action button is its only control
        // here.
        testing::ShownWindow empty(LibraryModel::create(ScanFile()));
        activate(&empty.window());
        auto* placeholder = qobject_cast<PlaceholderView*>(empty.content()->mainWidget());
        QVERIFY(placeholder && placeholder->actionButton());
        verifyFocusShows(placeholder->actionButton(), empty.content()->sidebar()->list(),
                         "Choose Library…");

        SettingsWindowController settings;
        settings.show();
        activate(settings.window());
        // The two appearance buttons hand the focus to each other, so each is grabbed both with
        // and without focus.
        QAbstractButton* light = settings.view()->general()->appearance()->buttons().at(1);
        QAbstractButton* chosen = settings.view()->general()->appearance()->checkedButton();
        verifyFocusShows(chosen, light, "chosen appearance");
        verifyFocusShows(light, chosen, "appearance");
    }

    // Tab, Ctrl+Tab and Ctrl+Page Down reach the settings window's tabs, as in any window of
    // tabs on this platform.
    void theSettingsTabsAnswerTheKeyboard() {
        SettingsWindowController settings;
        settings.show();
        activate(settings.window());
        QWidget* window = settings.window();
        const auto shown = [&settings] { return settings.view()->currentTab(); };
        QWidget* charts = settings.view()->charts();
        QWidget* general = settings.view()->general();
        // With two tabs, each of these key pairs switches away and back: first Ctrl+Tab and
        // Ctrl+Shift+Backtab, then Ctrl+Page Down and Ctrl+Page Up.
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(shown(), charts);
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(shown(), general);
        QTest::keyClick(window, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(shown(), charts);
        QTest::keyClick(window, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(shown(), general);

        // The charts tab is the toolbar button made for the charts item's action.
        QWidget* chartsTab = settings.window()->findChild<QToolBar*>()->widgetForAction(
            settings.itemAction(SettingsTab::charts));
        // The loop presses Tab at most 12 times. It presses on the window when nothing holds the
        // focus yet.
        for (int step = 0; step < 12 && QApplication::focusWidget() != chartsTab; ++step) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                            Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), chartsTab);
        // Space presses the focused tab button, which must show the charts tab again.
        QTest::keyClick(chartsTab, Qt::Key_Space);
        QCOMPARE(shown(), charts);
    }

    // The charts are no Tab stops; the families legend, which picks a family, is one, and Space
    // or a screen reader's press picks it too.
    void chartsLeaveTheKeyboardToTheirLegendAndTable() {
        // The pie style is set before the window is built, so the families view draws a chart with
        // legend rows.
        SettingsStore::shared().setChoice(ChartStyle::pie);
        testing::ShownWindow shown(testing::modelOf(testing::scanOf(5)));
        activate(&shown.window());
        WindowState* state = shown.content()->state();
        state->setViewMode(ViewMode::families);
        auto* families = qobject_cast<FamiliesView*>(shown.content()->mainWidget());
        QVERIFY(families);
        QTRY_VERIFY(!families->chart()->legendRows().isEmpty());
        LegendRow* row = families->chart()->legendRows().front();
        bool reached = false;
        // All 20 presses run even after the row is reached, so every stop is checked against
        // QChartView.
        for (int step = 0; step < 20; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(!qobject_cast<QChartView*>(QApplication::focusWidget()));
            reached = reached || QApplication::focusWidget() == row;
        }
        QVERIFY(reached);
        row->setFocus(Qt::TabFocusReason);
        // Space selects the family. The accessible press then acts as a toggle and clears it, and
        // QTRY waits in case the change arrives later.
        QTest::keyClick(row, Qt::Key_Space);
        QVERIFY(state->selectedFamily().has_value());
        QAccessible::queryAccessibleInterface(row)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!state->selectedFamily().has_value());

        state->setViewMode(ViewMode::years);
        auto* years = qobject_cast<YearsView*>(shown.content()->mainWidget());
        QVERIFY(years);
        // In the years view neither the chart nor any of its legend rows may take the focus.
        QCOMPARE(years->chart()->view()->focusPolicy(), Qt::NoFocus);
        for (LegendRow* entry : years->chart()->legendRows()) {
            QCOMPARE(entry->focusPolicy(), Qt::NoFocus);
        }
    }

private:
    // This folder holds the run's settings from initTestCase onward and lives as long as the test
    // object.
    testing::SettingsFolder settingsDir_;
};

// Builds the test's main function, which creates the QApplication the widgets need.
QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
