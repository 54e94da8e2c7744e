/*
 * Qt Test suite for the menu commands that LibraryCommands builds over a DocumentController: which
 * items are enabled or checked, their texts, their shortcuts, and which window they act on. Each
 * test gets a fresh ShellFixture, controller and command set from init(), and cleanup() tears them
 * down in reverse order. The tests open windows through the controller, change a window's
 * WindowState or the shared SettingsStore, and then read the actions. Some reads go through the
 * shared actions found by name on the command object. Others go through the per-window menu bar,
 * directly or through the accessible tree as a screen reader sees it. The French manual check is
 * declared last because it leaves translations installed for the rest of the run.
 */
#include "shell/LibraryCommands.h"

#include "LibraryTestSupport.h"
#include "ShellTestSupport.h"
#include "model/AppearanceSetting.h"
#include "model/ChartStyle.h"
#include "model/LibraryModel.h"
#include "model/SettingsStore.h"
#include "model/WindowState.h"
#include "shell/DocumentController.h"
#include "shell/DocumentWindow.h"
#include "shell/Translations.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace kestrana;
using namespace kestrana::testing;

namespace {

// Commands that need a front document window; the first test expects each to be disabled when none
// is in front.
const QStringList windowCommands{"close",         "save",          "saveAs",     "revert",
                                 "chooseLibrary", "rescan",        "exportCSV",  "exportJSON",
                                 "view.lenses",   "view.families", "view.years", "showInspector"};
// Commands that stay enabled with or without any document window.
const QStringList alwaysEnabled{"newDocument",
                                "about",
                                "open",
                                "quit",
                                "help",
                                "settings",
                                "chartStyle.bar",
                                "chartStyle.pie",
                                "chartStyle.donut",
                                "groupCamerasByVendor",
                                "includeFront",
                                "includeVideos",
                                "normalizeApple"};

// The items of a menu bar's menu, by title, without the mnemonic marks.
QStringList itemsOf(QMenuBar* bar, const QString& title) {
    // Matches a top-level menu by its text with '&' removed, so "&File" matches "File"; a title
    // found nowhere yields an empty list.
    for (QAction* menu : bar->actions()) {
        if (menu->text().remove(u'&') == title) {
            QStringList items;
            for (const QAction* item : menu->menu()->actions()) {
                // Unlike addItems(), separators are kept here, as "-", so that a test can check
                // where the groups of a menu break.
                items << (item->isSeparator() ? QStringLiteral("-") : item->text().remove(u'&'));
            }
            return items;
        }
    }
    return {};
}

// The items of `menu` and of its submenus as "Menu ▸ Item", separators left out.
void addItems(QStringList& items, const QString& path, const QList<QAction*>& actions) {
    for (const QAction* action : actions) {
        if (action->isSeparator()) {
            continue;
        }
        // The path carries every enclosing title, so an item of a submenu reads like "View ▸ Chart
        // Style ▸ Bar".
        const QString item = path + action->text().remove(u'&');
        items << item;
        if (action->menu()) {
            addItems(items, item + QStringLiteral(" ▸ "), action->menu()->actions());
        }
    }
}

// Starts at the menu bar with an empty path, so the top-level entries are the bare menu titles and
// their items follow as "File ▸ New".
QStringList menuItems(const QMainWindow* window) {
    QStringList items;
    addItems(items, {}, window->menuBar()->actions());
    return items;
}

// Walks up the QObject parent chain and is true only if `owner` is reached; a null object or
// reaching the root without meeting `owner` gives false.
bool ownedBy(const QObject* object, const QObject* owner) {
    while (object && object != owner) {
        object = object->parent();
    }
    return object;
}

// What a screen reader finds walking the accessible tree of `menu`, in the form of menuItems():
// an item that is gone, or whose accessible parent is not the menu of `window` it was reached
// from, is listed as such.
void addAccessibleItems(QStringList& items, const QString& path, QAccessibleInterface* menu,
                        const QWidget* window) {
    for (int index = 0; index < menu->childCount(); ++index) {
        QAccessibleInterface* child = menu->child(index);
        // A null or invalid child still takes a place in the list, so the comparison with
        // menuItems() fails at that position instead of skipping it.
        if (!child || !child->isValid()) {
            items << path + QStringLiteral("(gone)");
            continue;
        }
        if (child->role() == QAccessible::Separator) {
            continue;
        }
        const QString item = path + child->text(QAccessible::Name);
        const QAccessibleInterface* parent = child->parent();
        // The accessible parent must be the very menu this walk came from, and that menu must
        // belong to `window`; otherwise the item is marked and its submenu is not followed.
        if (!parent || parent->object() != menu->object() || !ownedBy(menu->object(), window)) {
            items << item + QStringLiteral(" (in another window)");
            continue;
        }
        items << item;
        if (child->childCount() > 0) {
            // An item with a submenu exposes the submenu as its first accessible child, so the
            // walk continues into child(0) as the new menu.
            addAccessibleItems(items, item + QStringLiteral(" ▸ "), child->child(0), window);
        }
    }
}

// Presses the item of a window's menu as a screen reader does: through the accessible tree,
// the window staying where it is.
void pressAccessibly(QMainWindow* window, const QString& menu, const QString& item) {
    for (QAction* title : window->menuBar()->actions()) {
        if (title->text().remove(u'&') != menu) {
            continue;
        }
        // Only the direct items of the matched top-level menu are searched; items inside submenus
        // cannot be pressed this way.
        QAccessibleInterface* items = QAccessible::queryAccessibleInterface(title->menu());
        for (int index = 0; index < items->childCount(); ++index) {
            if (items->child(index)->text(QAccessible::Name) == item) {
                // Pressing through the accessible action interface triggers the item without
                // making the window active, which is how the tests reach a window behind the front
                // one.
                items->child(index)->actionInterface()->doAction(
                    QAccessibleActionInterface::pressAction());
                return;
            }
        }
    }
    QFAIL(qPrintable(QStringLiteral("no item %1 ▸ %2").arg(menu, item)));
}

// findChild searches the menu bar recursively by object name, so this returns the window's own
// action for a command, or null if it has none.
QAction* itemOf(const QMainWindow* window, const QString& name) {
    return window->menuBar()->findChild<QAction*>(name);
}

QStringList accessibleMenuItems(QMainWindow* window) {
    QStringList items;
    // Produces the same "Menu ▸ Item" shape as menuItems(), so the two lists can be compared
    // directly.
    addAccessibleItems(items, {}, QAccessible::queryAccessibleInterface(window->menuBar()), window);
    return items;
}

// What the first column of a manual page's tables lists, commas apart, and its headings: the
// names of the menus and their items, or the keys.
QStringList namesOnHelpPage(const QString& page) {
    // Reads the page from the Qt resource tree; a missing page gives an empty list, which the
    // manual test rejects.
    QFile file(QStringLiteral(":/help/") + page);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Either alternative matches: an <h2> heading, or the first cell of a row. The lazy groups
    // stop at the nearest closing tag, and DotMatchesEverything lets a name run over a line break.
    static const QRegularExpression name(QStringLiteral("<h2>(.*?)</h2>|<tr><td>(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QStringList names;
    for (const auto& match : name.globalMatch(QString::fromUtf8(file.readAll()))) {
        // Only one group captures in a given match, so joining them gives that one. simplified()
        // folds whitespace and the split turns a cell such as "Lenses, Families" into "Lenses" and
        // "Families".
        names << (match.captured(1) + match.captured(2)).simplified().split(QStringLiteral(", "));
    }
    return names;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before and cleanup()
// after each test function.
class LibraryCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once for the whole suite, pointing the shell tests at the temporary settings folder
    // held by this object.
    void initTestCase() { prepareShellTests(settingsFolder_.path()); }

    void init() {
        fixture_ = std::make_unique<ShellFixture>();
        controller_ = std::make_unique<DocumentController>(fixture_->panels);
        // The callback counts how often LibraryCommands reports an update result;
        // everyWindowGetsTheWholeMenuBar reads the count.
        commands_ = std::make_unique<LibraryCommands>(*controller_, [this] { ++updateResults_; });
    }

    void cleanup() {
        // Commands go first, then the controller they were built on, because the constructor took
        // the controller by reference; flushDeletions() runs after so the windows closed during
        // the test are removed before the next one starts.
        commands_.reset();
        controller_.reset();
        flushDeletions();
    }

    void withoutAFrontDocumentWindowOnlyTheGlobalCommandsWork() {
        for (const QString& name : windowCommands) {
            QVERIFY2(!action(name)->isEnabled(), qPrintable(name));
        }
        for (const QString& name : alwaysEnabled) {
            QVERIFY2(action(name)->isEnabled(), qPrintable(name));
        }
        // With no front window the view name is absent from the export texts, which leaves two
        // spaces where it would stand.
        QCOMPARE(action("exportCSV")->text(), QStringLiteral("Export  as CSV…"));
        QCOMPARE(action("exportJSON")->text(), QStringLiteral("Export  as JSON…"));
        QVERIFY(action("view.lenses")->isChecked());
        QVERIFY(!action("showInspector")->isChecked());

        // The help window in front: no document window is.
        DocumentWindow* window = controller_->newDocument();
        QVERIFY(action("close")->isEnabled());
        // Clearing the focused window's active state stands in for a non-document window in front;
        // Close must then turn off although a document window still exists.
        controller_->focusedWindow().setActive(nullptr);
        QVERIFY(!action("close")->isEnabled());
        controller_->focusedWindow().setActive(window->state());
        window->close();
        flushDeletions();
        // Once the only window is closed and deleted, the window commands fall back to disabled.
        QVERIFY(!action("chooseLibrary")->isEnabled());
    }

    void aWindowWithoutLibraryCanChooseOneButNotRescan() {
        controller_->newDocument();
        QVERIFY(action("chooseLibrary")->isEnabled());
        QVERIFY(!action("rescan")->isEnabled());
        QVERIFY(!action("exportCSV")->isEnabled()); // no records
        QVERIFY(!action("exportJSON")->isEnabled());
        // The export text names the new window's view, Lenses, even while the export itself is
        // disabled.
        QCOMPARE(action("exportCSV")->text(), QStringLiteral("Export Lenses as CSV…"));
        // Save is enabled for an untitled window, while Revert needs a saved file with changes.
        QVERIFY(action("save")->isEnabled());
        QVERIFY(!action("revert")->isEnabled());
    }

    void rescanIsDisabledWhileAScanRuns() {
        const QString library = makeFolder(fixture_->path(QStringLiteral("Pictures")),
                                           {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        DocumentWindow* window = openSaved(QStringLiteral("Trip"), fileWithLibrary(library));
        QVERIFY(action("rescan")->isEnabled());
        // Triggering Rescan starts a scan at once; the library's progress is set while it runs,
        // and Rescan stays disabled until waitForScan() sees it finish.
        action("rescan")->trigger();
        QVERIFY(window->state()->library()->progress());
        QVERIFY(!action("rescan")->isEnabled());
        QVERIFY(waitForScan(*window->state()->library()));
        QVERIFY(action("rescan")->isEnabled());
        // The scan is an undoable change: the document is edited, and can be reverted.
        QVERIFY(action("revert")->isEnabled());
    }

    void theViewPickerActsOnTheFrontWindowOnly() {
        DocumentWindow* back = openSaved(QStringLiteral("Back"), scanOf(1));
        // The window opened last is the front one, so the shared actions below act on it and leave
        // the back window unchanged.
        DocumentWindow* front = openSaved(QStringLiteral("Front"), scanOf(2));
        QVERIFY(action("exportCSV")->isEnabled());
        action("view.families")->trigger();
        QCOMPARE(front->state()->viewMode(), ViewMode::families);
        QCOMPARE(back->state()->viewMode(), ViewMode::lenses);
        QCOMPARE(action("exportCSV")->text(), QStringLiteral("Export Families as CSV…"));
        QCOMPARE(action("exportJSON")->text(), QStringLiteral("Export Families as JSON…"));
        QVERIFY(action("view.families")->isChecked());

        // Making the back window active again moves the check mark and the export text over to its
        // Lenses view.
        controller_->focusedWindow().setActive(back->state());
        QVERIFY(action("view.lenses")->isChecked());
        QCOMPARE(action("exportCSV")->text(), QStringLiteral("Export Lenses as CSV…"));

        // The window's own toolbar switches it too; the menu follows.
        back->state()->setViewMode(ViewMode::years);
        QVERIFY(action("view.years")->isChecked());
        QCOMPARE(action("exportCSV")->text(), QStringLiteral("Export Years as CSV…"));
    }

    // A screen reader reaches the menus of a window behind the front one: their items act on
    // and show the state of their own window, whatever the front window shows.
    void eachWindowsItemsActOnTheirOwnWindow() {
        const QString library =
            makeFolder(fixture_->path(QStringLiteral("Pictures")), {QStringLiteral("a.jpg")});
        DocumentWindow* back = controller_->newDocument();
        DocumentWindow* front = openSaved(QStringLiteral("Front"), fileWithLibrary(library));
        front->state()->setViewMode(ViewMode::families);
        QCOMPARE(controller_->activeWindow(), front);
        // itemOf() reads each window's own action, so the back window reports its own state (no
        // library, Lenses) while the front one shows Families.
        QVERIFY(!itemOf(back, "rescan")->isEnabled());
        QVERIFY(itemOf(front, "rescan")->isEnabled());
        QVERIFY(itemOf(back, "view.lenses")->isChecked());
        QVERIFY(itemOf(front, "view.families")->isChecked());
        QVERIFY(!itemOf(back, "exportCSV")->isEnabled());
        QCOMPARE(itemOf(back, "exportCSV")->text(), QStringLiteral("Export Lenses as CSV…"));
        QCOMPARE(itemOf(front, "exportCSV")->text(), QStringLiteral("Export Families as CSV…"));

        pressAccessibly(back, "View", "Years");
        QCOMPARE(back->state()->viewMode(), ViewMode::years);
        QCOMPARE(front->state()->viewMode(), ViewMode::families);
        QVERIFY(itemOf(back, "view.years")->isChecked());
        QCOMPARE(itemOf(back, "exportCSV")->text(), QStringLiteral("Export Years as CSV…"));
        QVERIFY(itemOf(front, "view.families")->isChecked());
        pressAccessibly(back, "View", "Show Inspector");
        QVERIFY(back->state()->showInspector());
        QVERIFY(!front->state()->showInspector());
        QVERIFY(itemOf(back, "showInspector")->isChecked());
        QVERIFY(!itemOf(front, "showInspector")->isChecked());
        // Pressing items of the back window through the accessible tree never changed which window
        // is active.
        QCOMPARE(controller_->activeWindow(), front);

        // A window read again keeps its items bound to it.
        front->state()->library()->replaceFile(scanOf(2), QStringLiteral("Rescan"));
        // The spy is set up before revert() so that a reload signalled during the call is counted
        // as well.
        QSignalSpy readAgain(front, &DocumentWindow::contentChanged);
        QVERIFY(front->revert());
        // The reload may finish within revert() or afterwards, so either one signal already seen
        // or one arriving while waiting will do.
        QVERIFY(readAgain.count() == 1 || readAgain.wait());
        pressAccessibly(front, "View", "Lenses");
        QCOMPARE(front->state()->viewMode(), ViewMode::lenses);
        QCOMPARE(back->state()->viewMode(), ViewMode::years);
        QVERIFY(itemOf(front, "view.lenses")->isChecked());
    }

    // The shared Show Inspector item turns the inspector on in the front window and follows it
    // when the window's state changes by other means.
    void showInspectorFollowsTheFrontWindow() {
        DocumentWindow* window = controller_->newDocument();
        action("showInspector")->trigger();
        QVERIFY(window->state()->showInspector());
        QVERIFY(action("showInspector")->isChecked());
        window->state()->setShowInspector(false);
        QVERIFY(!action("showInspector")->isChecked());
    }

    void shortcutsReachTheWindowWithTheFocus() {
        // A key that two enabled items of a window share reaches neither.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
        const auto press = [](DocumentWindow* window, Qt::Key key,
                              Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
            // Each key press first makes its target window active and waits for it, so the key
            // goes to that window's own actions.
            QApplication::setActiveWindow(window);
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, key, modifiers);
        };
        DocumentWindow* back = controller_->newDocument();
        DocumentWindow* front = controller_->newDocument();
        press(front, Qt::Key_2);
        QCOMPARE(front->state()->viewMode(), ViewMode::families);
        QCOMPARE(back->state()->viewMode(), ViewMode::lenses);
        press(front, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(front->state()->showInspector());
        press(back, Qt::Key_3);
        QCOMPARE(back->state()->viewMode(), ViewMode::years);
        QCOMPARE(front->state()->viewMode(), ViewMode::families);

        // A window opened once another has gone has keys of its own.
        back->close();
        flushDeletions();
        // A window made after another has closed must still get working shortcuts of its own.
        DocumentWindow* later = controller_->newDocument();
        press(later, Qt::Key_3);
        QCOMPARE(later->state()->viewMode(), ViewMode::years);
        QCOMPARE(front->state()->viewMode(), ViewMode::families);
    }

    void settingsItemsAreBoundToTheSettings() {
        // These are the default states of the two settings in the fresh settings folder.
        QVERIFY(action("includeVideos")->isChecked());
        QVERIFY(!action("groupCamerasByVendor")->isChecked());
        action("includeVideos")->trigger();
        QCOMPARE(SettingsStore::shared().value(QStringLiteral("includeVideos")).toBool(), false);
        // Changed elsewhere (the settings window): the menu follows.
        SettingsStore::shared().setValue(QStringLiteral("groupCamerasByVendor"), true);
        QVERIFY(action("groupCamerasByVendor")->isChecked());

        QVERIFY(action("chartStyle.bar")->isChecked());
        action("chartStyle.pie")->trigger();
        QCOMPARE(SettingsStore::shared().choice<ChartStyle>(), ChartStyle::pie);
        // A choice set in the store moves the check among the chart-style items, so that pie loses
        // it and donut gains it.
        SettingsStore::shared().setChoice(ChartStyle::donut);
        QVERIFY(action("chartStyle.donut")->isChecked());
        QVERIFY(!action("chartStyle.pie")->isChecked());
    }

    // The chosen chart style carries the menu's check mark, as plain to see as the item's text,
    // in both appearances.
    // Views are one of several, so the menu marks the shown one with a radio mark, not a box.
    void viewMenuShowsTheViewAsAChoice() {
        DocumentWindow* window = controller_->newDocument();
        controller_->focusedWindow().setActive(window->state());
        window->state()->setViewMode(ViewMode::years);
        QList<QAction*> views;
        // Every item of every menu whose object name starts with "view." is collected; exactly
        // three views are expected.
        for (QAction* menu : window->menuBar()->actions()) {
            for (QAction* item : menu->menu()->actions()) {
                if (item->objectName().startsWith(QStringLiteral("view."))) {
                    views.append(item);
                }
            }
        }
        QCOMPARE(views.size(), 3);
        for (QAction* item : views) {
            QVERIFY(item->isCheckable());
            QVERIFY(item->actionGroup() && item->actionGroup()->isExclusive());
            // All three share one exclusive group, which is what makes them show as a
            // one-of-several choice, and only Years, set above, is checked.
            QCOMPARE(item->actionGroup(), views.front()->actionGroup());
            QCOMPARE(item->isChecked(), item->objectName() == QStringLiteral("view.years"));
        }
    }

    void chartStyleMenuShowsTheChosenStyleChecked() {
        DocumentWindow* window = controller_->newDocument();
        QMenu* styles = nullptr;
        for (QAction* menu : window->menuBar()->actions()) {
            for (QAction* item : menu->menu()->actions()) {
                // Keeps the submenu of the last item called "Chart Style"; the pointer stays null
                // if no menu has one.
                styles = item->text() == QStringLiteral("Chart Style") ? item->menu() : styles;
            }
        }
        QVERIFY(styles);
        for (const AppearanceSetting appearance :
             {AppearanceSetting::light, AppearanceSetting::dark}) {
            apply(appearance);
            // Setting Bar before counting means exactly one style must be checked in each
            // appearance.
            SettingsStore::shared().setChoice(ChartStyle::bar);
            int checked = 0;
            for (QAction* item : styles->actions()) {
                QVERIFY(item->isCheckable());
                QVERIFY(item->actionGroup() && item->actionGroup()->isExclusive());
                checked += item->isChecked() ? 1 : 0;
            }
            QCOMPARE(checked, 1);
            // The menu has to be shown and exposed before grab() renders the Bar item's real look.
            styles->popup(QPoint(0, 0));
            QVERIFY(QTest::qWaitForWindowExposed(styles));
            QAction* barItem = styles->findChild<QAction*>("chartStyle.bar");
            QVERIFY(barItem && styles->actions().contains(barItem));
            const QRect bar = styles->actionGeometry(barItem);
            // The same rectangle is grabbed with Bar checked and then unchecked, so that only the
            // check mark differs between the two images.
            const QImage on = styles->grab(bar).toImage();
            SettingsStore::shared().setChoice(ChartStyle::pie);
            QVERIFY(!barItem->isChecked());
            const QImage off = styles->grab(bar).toImage();
            styles->hide();
            // What the check adds to the item stands out from the menu as its text does.
            const int ground = QColor(off.pixel(1, 1)).lightness();
            const int text = styles->palette().color(QPalette::Text).lightness();
            int strongest = 0;
            for (int y = 0; y < on.height(); ++y) {
                for (int x = 0; x < on.width(); ++x) {
                    // Only pixels that the check mark changes count, and the greatest lightness
                    // gap between any of them and the background is kept.
                    if (on.pixel(x, y) != off.pixel(x, y)) {
                        strongest = std::max(strongest,
                                             std::abs(QColor(on.pixel(x, y)).lightness() - ground));
                    }
                }
            }
            // The mark must have at least half the text's contrast with the background: with a
            // background of 240 and text of 20 the gap is 220, so the strongest changed pixel must
            // be at least 110 from 240.
            QVERIFY2(strongest * 2 >= std::abs(text - ground),
                     qPrintable(QStringLiteral("%1: %2 of %3")
                                    .arg(storedText(appearance))
                                    .arg(strongest)
                                    .arg(std::abs(text - ground))));
        }
        // Puts the light appearance back so that later tests render as they would in a fresh run.
        apply(AppearanceSetting::light);
    }

    void revertNeedsASavedDocumentWithChanges() {
        DocumentWindow* untitled = controller_->newDocument();
        // An untitled window has no saved file to go back to, so even an edit leaves Revert off.
        untitled->state()->library()->replaceFile(scanOf(1), QStringLiteral("Rescan"));
        QVERIFY(!action("revert")->isEnabled());
        DocumentWindow* saved = openSaved(QStringLiteral("Trip"), scanOf(1));
        QVERIFY(!action("revert")->isEnabled());
        saved->state()->library()->replaceFile(scanOf(2), QStringLiteral("Rescan"));
        QVERIFY(action("revert")->isEnabled());
        // Undoing the only change brings the document back to its saved state, and Revert turns
        // off again.
        saved->undoStack()->undo();
        QVERIFY(!action("revert")->isEnabled());
    }

    void everyWindowGetsTheWholeMenuBar() {
        DocumentWindow* window = controller_->newDocument();
        QMenuBar* bar = window->menuBar();
        QCOMPARE(itemsOf(bar, "File"),
                 (QStringList{"New", "Open…", "Open Recent", "-", "Close", "Choose Library…",
                              "Rescan", "-", "Save", "Save As…", "Revert", "-",
                              "Export Lenses as CSV…", "Export Lenses as JSON…", "-", "Quit"}));
        QCOMPARE(
            itemsOf(bar, "View"),
            (QStringList{"Lenses", "Families", "Years", "-", "Chart Style", "-", "Show Toolbar",
                         "-", "Group Cameras by Vendor", "-", "Show Front Cameras", "Show Videos",
                         "Group iPhone Lenses", "-", "Show Inspector"}));
        QCOMPARE(itemsOf(bar, "Help"),
                 (QStringList{"Kestrana Help", "-", "About Kestrana", "Check for Updates…"}));
        // Searches every action under the menu bar, submenus included, and triggers each one
        // titled "Check for Updates…".
        for (QAction* item : bar->findChildren<QAction*>()) {
            if (item->text() == QStringLiteral("Check for Updates…")) {
                item->trigger();
            }
        }
        // The callback given to LibraryCommands in init() ran once for the single trigger.
        QCOMPARE(updateResults_, 1); // the settings window would come forward
        QStringList edit = itemsOf(bar, "Edit");
        QCOMPARE(edit.size(), 6);
        QCOMPARE(edit[3], QStringLiteral("Copy"));
        QCOMPARE(edit[5], QStringLiteral("Settings…"));

        // Undo names the action it undoes.
        window->state()->library()->replaceFile(scanOf(1), QStringLiteral("Choose Library"));
        QCOMPARE(itemsOf(bar, "Edit")[0], QStringLiteral("Undo Choose Library"));
    }

    // A screen reader finds each window's own menus, whatever windows came and went before.
    void everyWindowsMenusAreItsOwnForScreenReaders() {
        DocumentWindow* first = controller_->newDocument();
        DocumentWindow* second = controller_->newDocument();
        const QStringList items = menuItems(second);
        QVERIFY(items.contains(QStringLiteral("File ▸ New")));
        QVERIFY(items.contains(QStringLiteral("Help ▸ Check for Updates…")));
        for (DocumentWindow* window : {first, second}) {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // Each window's accessible menus must list exactly what its own menu bar holds, with
            // nothing gone and nothing reached in another window.
            QCOMPARE(accessibleMenuItems(window), menuItems(window));
        }

        first->close();
        flushDeletions();
        // Closing the first window must not disturb what the second exposes, and a window opened
        // afterwards must expose the same items.
        QCOMPARE(accessibleMenuItems(second), items);
        DocumentWindow* third = controller_->newDocument();
        QVERIFY(QTest::qWaitForWindowExposed(third));
        QCOMPARE(accessibleMenuItems(third), items);
        QCOMPARE(accessibleMenuItems(second), items);
    }

    // Edit ▸ Copy copies the selected row of the front window's view, and only while it has one.
    void copyTakesTheSelectedRow() {
        DocumentWindow* window = openSaved(QStringLiteral("Copy"), scanOf(3));
        WindowState* state = window->state();
        // The clipboard is first set to "before", so a Copy that copies nothing returns "before"
        // rather than text left over from an earlier run.
        const auto copied = [this] {
            QGuiApplication::clipboard()->setText(QStringLiteral("before"));
            action("copy")->trigger();
            return QGuiApplication::clipboard()->text();
        };
        QVERIFY(!action("copy")->isEnabled());
        state->setSelectedLens(state->lensRows().front().id());
        QVERIFY(action("copy")->isEnabled());
        // A lens row is copied as tab-separated fields: camera, lens and two counts.
        QCOMPARE(copied(), QStringLiteral("Canon EOS R5\tRF50mm F1.8 STM\t3\t0"));

        state->setViewMode(ViewMode::families);
        QVERIFY(!action("copy")->isEnabled());
        // Switching views drops the copy target until a family is chosen; the Unknown family row
        // copies as its name and count.
        state->setSelectedFamily(tarnvik::Family::unknown);
        QVERIFY(action("copy")->isEnabled());
        QCOMPARE(copied(), QStringLiteral("Unknown\t3"));
        state->setSelectedFamily(tarnvik::Family::tele); // no such pictures
        QVERIFY(!action("copy")->isEnabled());

        state->setViewMode(ViewMode::years);
        // Year -1 selects the row shown as "Unknown"; 2020, like the tele family, is expected to
        // have no row, so Copy stays off.
        state->setSelectedYear(-1);
        QVERIFY(action("copy")->isEnabled());
        QCOMPARE(copied(), QStringLiteral("Unknown\t3\t0"));
        state->setSelectedYear(2020);
        QVERIFY(!action("copy")->isEnabled());
    }

    // Each row names a command and the key sequence it must carry; shortcuts() runs once for each
    // row.
    void shortcuts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("new") << "newDocument" << QKeySequence(Qt::CTRL | Qt::Key_N);
        QTest::newRow("open") << "open" << QKeySequence(Qt::CTRL | Qt::Key_O);
        QTest::newRow("close") << "close" << QKeySequence(Qt::CTRL | Qt::Key_W);
        QTest::newRow("save") << "save" << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("save as") << "saveAs" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
        QTest::newRow("copy") << "copy" << QKeySequence(Qt::CTRL | Qt::Key_C);
        QTest::newRow("quit") << "quit" << QKeySequence(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("help") << "help" << QKeySequence(Qt::CTRL | Qt::Key_Question);
        QTest::newRow("settings") << "settings" << QKeySequence(Qt::CTRL | Qt::Key_Comma);
        QTest::newRow("choose") << "chooseLibrary"
                                << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
        QTest::newRow("rescan") << "rescan" << QKeySequence(Qt::CTRL | Qt::Key_R);
        QTest::newRow("csv") << "exportCSV" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
        QTest::newRow("json") << "exportJSON"
                              << QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E);
        QTest::newRow("lenses") << "view.lenses" << QKeySequence(Qt::CTRL | Qt::Key_1);
        QTest::newRow("families") << "view.families" << QKeySequence(Qt::CTRL | Qt::Key_2);
        QTest::newRow("years") << "view.years" << QKeySequence(Qt::CTRL | Qt::Key_3);
        QTest::newRow("inspector")
            << "showInspector" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I);
    }

    void shortcuts() {
        QFETCH(QString, name);
        QFETCH(QKeySequence, shortcut);
        // shortcut() gives the action's primary key sequence, so a further key bound to the same
        // action is not checked here.
        QCOMPARE(action(name)->shortcut(), shortcut);
    }

    // The manual names every menu, item and key of the program, in each language. Last: the
    // French translations stay installed.
    void theManualNamesEveryMenuItemAndKey() {
        for (const QString& edition : {QStringLiteral("help-"), QStringLiteral("help-fr-")}) {
            // The French pass sets the locale and installs translations first, then rebuilds the
            // controller and commands so the new window's items take the French texts.
            if (edition == QStringLiteral("help-fr-")) {
                QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
                QVERIFY(installTranslations(*qApp));
                cleanup();
                init();
            }
            const QStringList names = namesOnHelpPage(edition + QStringLiteral("menus.html"));
            const QStringList keys = namesOnHelpPage(edition + QStringLiteral("shortcuts.html"));
            QVERIFY(!names.isEmpty() && !keys.isEmpty());
            const DocumentWindow* window = controller_->newDocument();
            for (const QAction* menu : window->menuBar()->actions()) {
                const QString title = menu->text().remove(u'&');
                QVERIFY2(names.contains(title), qPrintable(edition + title));
                for (const QAction* item : menu->menu()->actions()) {
                    QString text = item->text().remove(u'&');
                    // The page stands for any view where the export items name the front one.
                    if (item->objectName().startsWith(QStringLiteral("export"))) {
                        // The export items name the front view, Lenses in a new window, so that
                        // name is replaced with "…" to match the manual's one entry for every
                        // view.
                        text.replace(kestrana::title(ViewMode::lenses), QStringLiteral("…"));
                    }
                    QVERIFY2(item->isSeparator() || names.contains(text),
                             qPrintable(edition + text));
                    for (const QKeySequence& shortcut : item->shortcuts()) {
                        // Keys are compared in the platform's native text, the form the shortcuts
                        // page is expected to list them in.
                        const QString key = shortcut.toString(QKeySequence::NativeText);
                        QVERIFY2(keys.contains(key), qPrintable(edition + text + " " + key));
                    }
                }
            }
        }
    }

private:
    QAction* action(const QString& name) const {
        // Searches recursively among the children of the command object, which hold the shared
        // actions rather than any window's own copies.
        auto* found = commands_->findChild<QAction*>(name);
        if (!found) {
            // qFatal ends the whole test run, not just the current test, when a command name is
            // wrong.
            qFatal("no action %s", qPrintable(name));
        }
        return found;
    }

    DocumentWindow* openSaved(const QString& name, const ScanFile& file) {
        // Writes the scan as a package named after `name` in the fixture's folder, then opens it,
        // so that the window has a saved file behind it.
        return controller_->openDocument(
            writePackage(fixture_->path(name + QStringLiteral(".kestrana")), file));
    }

    testing::SettingsFolder settingsFolder_;
    std::unique_ptr<ShellFixture> fixture_;
    std::unique_ptr<DocumentController> controller_;
    std::unique_ptr<LibraryCommands> commands_;
    // It is set only here, when the test object is built, so calls from every test function add up
    // in one count.
    int updateResults_ = 0;
};

// Builds the application object that the widget tests need and runs every slot of the test class.
QTEST_MAIN(LibraryCommandsTest)
#include "LibraryCommandsTest.moc"
