// The document window as a user without a mouse meets it: where Tab goes, what shows the focus.

#include "LibraryTestSupport.h"
#include "ShellTestSupport.h"
#include "ViewTestSupport.h"
#include "model/LibraryModel.h"
#include "model/SettingsStore.h"
#include "model/ViewMode.h"
#include "model/WindowState.h"
#include "views/ContentView.h"
#include "views/SelectionTable.h"
#include "views/SidebarView.h"

#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

using namespace kestrana;

Q_DECLARE_METATYPE(kestrana::ViewMode)

namespace {

void activate(QWidget* window) {
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

bool inside(const QWidget* widget, const QWidget* container) {
    return widget && (widget == container || container->isAncestorOf(widget));
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::prepareViewTests(settingsDir_.path()); }
    void init() { SettingsStore::shared().clear(); }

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
        shown.content()->state()->setViewMode(mode);
        auto* table = shown.content()->mainWidget()->findChild<SelectionTable*>();
        QVERIFY(table);
        QTRY_VERIFY(table->isVisible());
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            testing::clickRow(table, 0);
            table->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(table->hasFocus());
            const int selected = table->selectedRow();
            QVERIFY(selected >= 0);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            QVERIFY2(!inside(QApplication::focusWidget(), table),
                     qPrintable(QString::number(modifiers)));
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
        for (int step = 0; step < 20 && !(sidebar && toolBar); ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            sidebar = sidebar || inside(QApplication::focusWidget(), shown.content()->sidebar());
            toolBar = toolBar ||
                      inside(QApplication::focusWidget(), shown.window().findChild<QToolBar*>());
        }
        QVERIFY(sidebar);
        QVERIFY(toolBar);
    }

private:
    testing::SettingsFolder settingsDir_;
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
