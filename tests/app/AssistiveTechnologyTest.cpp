// The controls as a screen reader drives them: through the accessible tree's actions, which
// check a button without clicking it.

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
#include "views/ContentView.h"
#include "views/YearsView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QButtonGroup>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace kestrana;

namespace {

// The actions a screen reader offers for a control that it may check: pressing and toggling.
QStringList checkingActions(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
    QStringList names;
    for (const QString& name : actions ? actions->actionNames() : QStringList()) {
        if (name == QAccessibleActionInterface::pressAction() ||
            name == QAccessibleActionInterface::toggleAction()) {
            names << name;
        }
    }
    return names;
}

void act(QWidget* control, const QString& action) {
    QAccessible::queryAccessibleInterface(control)->actionInterface()->doAction(action);
}

} // namespace

class AssistiveTechnologyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::prepareViewTests(settingsDir_.path()); }

    void init() { SettingsStore::shared().clear(); }

    void cleanup() { apply(AppearanceSetting::light); }

    // Every action that checks a segment applies it: the window switches its view.
    void aViewSegmentsActionSwitchesTheView() {
        testing::ShownWindow shown(testing::modelOf(testing::scanOf(5)));
        auto* families = testing::buttonTitled(shown.window().findChild<QToolBar*>(), "Families");
        const QStringList actions = checkingActions(families);
        QVERIFY(actions.contains(QAccessibleActionInterface::toggleAction()));
        for (const QString& action : actions) {
            shown.content()->state()->setViewMode(ViewMode::lenses);
            act(families, action);
            QVERIFY2(families->isChecked(), qPrintable(action));
            QCOMPARE(shown.content()->state()->viewMode(), ViewMode::families);
        }
    }

    void aStackBySegmentsActionStacksByIt() {
        testing::ShownWindow shown(testing::modelOf(testing::scanOf(5)));
        shown.content()->state()->setViewMode(ViewMode::years);
        auto* years = qobject_cast<YearsView*>(shown.content()->mainWidget());
        QVERIFY(years);
        QAbstractButton* families = years->stackButton(YearBreakdown::StackBy::families);
        for (const QString& action : checkingActions(families)) {
            SettingsStore::shared().setChoice(YearBreakdown::StackBy::cameras);
            act(families, action);
            QCOMPARE(WindowState::yearsStackBy(), YearBreakdown::StackBy::families);
        }
        // Showing the stored choice is no choice of the user's: nothing is written.
        SettingsStore::shared().clear();
        testing::ShownWindow other(testing::modelOf(testing::scanOf(5)));
        other.content()->state()->setViewMode(ViewMode::years);
        QVERIFY(!SettingsStore::shared().value(QStringLiteral("yearsStackBy")).isValid());
    }

    // In the settings window: the appearance and chart style segments, and the tabs.
    void settingsActionsApplyTheirChoice() {
        SettingsWindowController controller;
        controller.show();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        QAbstractButton* dark = controller.view()->general()->appearance()->buttons().at(2);
        QAbstractButton* donut = controller.view()->charts()->chartStyle()->buttons().at(2);
        for (const QString& action : checkingActions(dark)) {
            apply(AppearanceSetting::light);
            SettingsStore::shared().clear();
            act(dark, action);
            QCOMPARE(SettingsStore::shared().choice<AppearanceSetting>(), AppearanceSetting::dark);
            QVERIFY(qApp->palette().color(QPalette::Window).lightness() < 128);
        }
        for (const QString& action : checkingActions(donut)) {
            SettingsStore::shared().clear();
            act(donut, action);
            QCOMPARE(SettingsStore::shared().choice<ChartStyle>(), ChartStyle::donut);
        }
        QWidget* charts = controller.window()->findChild<QToolBar*>()->widgetForAction(
            controller.itemAction(SettingsTab::charts));
        QWidget* general = controller.window()->findChild<QToolBar*>()->widgetForAction(
            controller.itemAction(SettingsTab::general));
        const QStringList actions = checkingActions(charts);
        QVERIFY(!actions.isEmpty());
        for (const QString& action : actions) {
            act(charts, action);
            QCOMPARE(controller.view()->currentTab(), controller.view()->charts());
            act(general, action);
            QCOMPARE(controller.view()->currentTab(), controller.view()->general());
        }
    }

private:
    testing::SettingsFolder settingsDir_;
};

QTEST_MAIN(AssistiveTechnologyTest)
#include "AssistiveTechnologyTest.moc"
