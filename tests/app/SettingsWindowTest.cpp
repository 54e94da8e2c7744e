/*
 * Tests the settings window that SettingsWindowController builds, through its General and Charts
 * tabs. The controls must show the stored values, both when the window is made and after later
 * changes, and must write their keys through the shared SettingsStore. Appearance is applied to
 * the application palette at once. The tests also check the window's fixed size and flags, that
 * each tab's height matches its content, that switching tabs keeps the window's top-left corner,
 * and that closing only hides the window. The last test loads a translation, offers an update and
 * checks that every visible control and text fits whole inside the window and that the release
 * checksum copies as one word.
 */
#include "AppearanceSetting.h"
#include "AvailableReleaseRow.h"
#include "ChartsSettingsTab.h"
#include "GeneralSettingsTab.h"
#include "LibraryTestSupport.h"
#include "SettingsStore.h"
#include "SettingsView.h"
#include "SettingsWindowController.h"
#include "Translations.h"
#include "UpdateOfferSupport.h"
#include "ViewTestSupport.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <memory>

using namespace kestrana;

class SettingsWindowTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder dir_;
    // A new controller is made before each test and destroyed after it, so no window state carries
    // over between tests.
    std::unique_ptr<SettingsWindowController> controller_;

    GeneralSettingsTab* general() const { return controller_->view()->general(); }
    ChartsSettingsTab* charts() const { return controller_->view()->charts(); }
    // The height the view gives for each tab, compared with the controller's content height as
    // tabs are switched.
    int generalHeight() const { return controller_->view()->heightOf(SettingsTab::general); }
    int chartsHeight() const { return controller_->view()->heightOf(SettingsTab::charts); }

private slots:
    void initTestCase() {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
        QCoreApplication::setOrganizationName("zelmor-test");
        QCoreApplication::setApplicationName("KestranaSettingsWindowTest");
    }

    void init() {
        // The store is cleared before the window is made, so its controls start from the defaults.
        SettingsStore::shared().clear();
        controller_ = std::make_unique<SettingsWindowController>();
    }

    void cleanup() {
        controller_.reset();
        // Appearance changes the application palette, so it is reset to system to keep the next
        // test from starting in dark.
        apply(AppearanceSetting::system);
    }

    // Values match only with their exact case, and a missing, wrongly cased or unknown value shows
    // the first choice, index 0.
    void controlsShowTheStoredValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("no library source") << "librarySource" << QVariant() << 0;
        QTest::newRow("files") << "librarySource" << QVariant("files") << 2;
        QTest::newRow("Files") << "librarySource" << QVariant("Files") << 0;
        QTest::newRow("no appearance") << "appearance" << QVariant() << 0;
        QTest::newRow("dark") << "appearance" << QVariant("dark") << 2;
        QTest::newRow("Dark") << "appearance" << QVariant("Dark") << 0;
        QTest::newRow("sepia") << "appearance" << QVariant("sepia") << 0;
        QTest::newRow("donut") << "chartStyle" << QVariant("donut") << 2;
        QTest::newRow("line") << "chartStyle" << QVariant("line") << 0;
        QTest::newRow("not grouped") << "groupCamerasByVendor" << QVariant() << 0;
        QTest::newRow("grouped") << "groupCamerasByVendor" << QVariant(true) << 1;
    }

    // Whether the value was there when the window was made or arrives later (from the menu).
    void controlsShowTheStoredValues() {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(int, shown);
        // The first pass stores the value before the window exists, and the second stores it
        // after, so the window must follow the store's changed signal.
        for (const bool later : {false, true}) {
            SettingsStore::shared().clear();
            if (!later && stored.isValid()) {
                SettingsStore::shared().setValue(key, stored);
            }
            controller_ = std::make_unique<SettingsWindowController>();
            if (later && stored.isValid()) {
                SettingsStore::shared().setValue(key, stored);
            }
            // Picks the control that belongs to the key: the combo box's index, the checked id of
            // a button group, or the check box as 0 or 1.
            const int value = key == "librarySource" ? general()->librarySource()->currentIndex()
                              : key == "appearance"  ? general()->appearance()->checkedId()
                              : key == "chartStyle"  ? charts()->chartStyle()->checkedId()
                                                     : int(general()->groupByVendor()->isChecked());
            QCOMPARE(value, shown);
        }
    }

    void controlsWriteTheirKeys() {
        QSignalSpy changes(&SettingsStore::shared(), &SettingsStore::changed);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
        // choice would emit it.
        general()->librarySource()->setCurrentIndex(1);
        emit general()->librarySource()->activated(1);
        // Button 1 of the chart style group writes "pie", as the file shows below.
        charts()->chartStyle()->button(1)->click();
        general()->groupByVendor()->click();

        // What the window chose is in the settings file, not only in memory.
        SettingsStore::shared().flush();
        QSettings settings;
        QCOMPARE(settings.value("librarySource").toString(), QString("photosDatabase"));
        QCOMPARE(settings.value("chartStyle").toString(), QString("pie"));
        QCOMPARE(settings.value("groupCamerasByVendor").toBool(), true);
        // One change for each of the three controls.
        QCOMPARE(changes.count(), 3);

        // Choosing what is already chosen changes nothing.
        charts()->chartStyle()->button(1)->click();
        QCOMPARE(changes.count(), 3);
    }

    void appearanceIsAppliedAtOnce() {
        QVERIFY(!isDark(QApplication::palette()));
        // Button 2 stores "dark" and button 0 stores "system"; the palette follows each click with
        // no further event.
        general()->appearance()->button(2)->click();
        QCOMPARE(SettingsStore::shared().value("appearance").toString(), QString("dark"));
        QVERIFY(isDark(QApplication::palette()));
        general()->appearance()->button(0)->click();
        QCOMPARE(SettingsStore::shared().value("appearance").toString(), QString("system"));
        QVERIFY(!isDark(QApplication::palette()));
    }

    void theWindowStartsOnGeneral() {
        QCOMPARE(controller_->window()->windowTitle(), QString("Kestrana Settings"));
        QCOMPARE(SettingsWindowController::itemIdentifiers(), QStringList({"general", "charts"}));
        QCOMPARE(controller_->selection()->tab(), SettingsTab::general);
        QVERIFY(controller_->itemAction(SettingsTab::general)->isChecked());
        QCOMPARE(controller_->itemAction(SettingsTab::charts)->text(), QString("Charts"));
        QCOMPARE(controller_->contentHeight(), generalHeight());
        // The view's width is fixed at 440 pixels, whichever tab is shown.
        QCOMPARE(controller_->view()->width(), 440);
        QCOMPARE(controller_->view()->currentTab(), general());
        // This platform has no "System Settings" to refer to.
        for (const QLabel* label : general()->findChildren<QLabel*>()) {
            QVERIFY2(!label->text().contains("System Settings"), qPrintable(label->text()));
        }
        // Title and close only: the window can be neither minimised nor resized.
        const Qt::WindowFlags flags = controller_->window()->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    // Each tab takes the height of what it shows: its last section ends at the window's edge
    // but for the layout's margin, and every line of text is on screen.
    void noEmptyBandUnderEitherTab() {
        // The window is shown so that isVisible and the child geometry below are real.
        controller_->show();
        QVERIFY(QTest::qWaitForWindowExposed(controller_->window()));
        for (const SettingsTab tab : allSettingsTabs) {
            controller_->select(tab, false);
            QWidget* page = controller_->view()->currentTab();
            int bottom = 0;
            // The lowest visible child edge, mapped into the page's coordinates, is where the
            // tab's content ends.
            for (const QWidget* child : page->findChildren<QWidget*>()) {
                if (child->isVisible()) {
                    bottom = std::max(bottom, child->mapTo(page, QPoint(0, child->height())).y());
                }
            }
            const int margin = page->layout()->contentsMargins().bottom();
            // The content height must be that edge plus the layout's bottom margin, with no empty
            // band below it.
            QCOMPARE(controller_->contentHeight(), bottom + margin);
        }
    }

    void switchingTabsResizesAndKeepsTheTopLeft() {
        QMainWindow* window = controller_->window();
        controller_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QPoint topLeft = window->pos();
        const int windowHeight = window->height();

        controller_->select(SettingsTab::charts, false);
        QCOMPARE(controller_->contentHeight(), chartsHeight());
        // Charts is the shorter tab, so the window must shrink by the difference between the two
        // heights.
        QVERIFY(chartsHeight() < generalHeight());
        // The window resizes over later events, so the comparison retries until it holds.
        QTRY_COMPARE(window->height(), windowHeight - (generalHeight() - chartsHeight()));
        QCOMPARE(window->pos(), topLeft);
        QCOMPARE(controller_->view()->currentTab(), charts());
        QVERIFY(controller_->itemAction(SettingsTab::charts)->isChecked());

        // The toolbar animates back to the General height.
        QSignalSpy tabChanges(controller_->selection(), &SettingsSelection::tabChanged);
        controller_->itemAction(SettingsTab::general)->trigger();
        QTRY_COMPARE(controller_->contentHeight(), generalHeight());
        QTRY_COMPARE(window->height(), windowHeight);
        QCOMPARE(window->pos(), topLeft);

        // The item of the tab already shown changes nothing.
        controller_->itemAction(SettingsTab::general)->trigger();
        // The second trigger on General emits no tabChanged, so the count stays at 1.
        QCOMPARE(tabChanges.count(), 1);
        QCOMPARE(controller_->contentHeight(), generalHeight());
    }

    void updateSettingsSwitchToGeneralAtOnceWhenHidden() {
        controller_->select(SettingsTab::charts, false);
        controller_->window()->hide();
        // The window was hidden, so it switches to General at once, with no animation to wait for.
        controller_->showUpdateSettings();
        QCOMPARE(controller_->selection()->tab(), SettingsTab::general);
        QCOMPARE(controller_->contentHeight(), generalHeight());
        QVERIFY(controller_->window()->isVisible());
    }

    void closingOnlyHides() {
        controller_->select(SettingsTab::charts, false);
        controller_->show();
        // After close the controller keeps its tab, and show brings back Charts at the Charts
        // height.
        controller_->window()->close();
        QVERIFY(!controller_->window()->isVisible());
        controller_->show();
        QCOMPARE(controller_->selection()->tab(), SettingsTab::charts);
        QCOMPARE(controller_->contentHeight(), chartsHeight());
    }

    void anUpdateResultFitsTheWindow_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France);
    }

    // Last: French stays installed for the rest of the run. Help ▸ Check for Updates… that
    // finds an update: the window takes the section's new height, every control and every text
    // of it is whole inside the window, the release's long checksum too, and that copies as it is.
    void anUpdateResultFitsTheWindow() {
        QFETCH(QLocale, locale);
        // The default locale and translations are set before a new controller is made, so the new
        // window is built with French texts in the French row.
        QLocale::setDefault(locale);
        installTranslations(*qApp);
        controller_ = std::make_unique<SettingsWindowController>();
        controller_->showUpdateSettings();
        QVERIFY(QTest::qWaitForWindowExposed(controller_->window()));
        // Once the update is offered, the test waits for an AvailableReleaseRow to appear in the
        // window.
        testing::offerUpdate();
        QMainWindow* window = controller_->window();
        QTRY_VERIFY(window->findChild<brisolde::AvailableReleaseRow*>());
        // The window takes the section's new size once its layout has settled, a few events on.
        QTRY_COMPARE(firstCutWidget(*window), QString());
        copiesTheChecksum(*window);
    }

private:
    // Names the first visible widget outside the window or not shown whole, or gives an empty text.
    static QString firstCutWidget(const QMainWindow& window) {
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            // Widgets inside a toolbar are skipped; only the window's content is checked.
            if (!widget->isVisible() || qobject_cast<QToolBar*>(widget->parentWidget())) {
                continue;
            }
            if (!isWholeIn(window, *widget)) {
                auto* label = qobject_cast<QLabel*>(widget);
                auto* button = qobject_cast<QAbstractButton*>(widget);
                // The message names the widget's class and its label or button text, so a failure
                // shows which control was cut.
                return QStringLiteral("%1 \"%2\"")
                    .arg(widget->metaObject()->className(), label    ? label->text()
                                                            : button ? button->text()
                                                                     : QString());
            }
        }
        return {};
    }

    static bool isWholeIn(const QMainWindow& window, QWidget& widget) {
        // The widget's rectangle, mapped into window coordinates, must lie inside the window.
        if (!window.rect().contains(QRect(widget.mapTo(&window, QPoint()), widget.size()))) {
            return false;
        }
        const bool control = qobject_cast<QLabel*>(&widget) ||
                             qobject_cast<QAbstractButton*>(&widget) ||
                             qobject_cast<QComboBox*>(&widget);
        // Labels, buttons and combo boxes must also pass testing::wholeOnScreen.
        if (control && !testing::wholeOnScreen(&widget)) {
            return false;
        }
        if (auto* label = qobject_cast<QLabel*>(&widget)) {
            // A wrapping label needs the height it asks for at its current width; any other label
            // needs its preferred width.
            return label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                     : label->sizeHint().width() <= label->width();
        }
        if (auto* area = qobject_cast<QAbstractScrollArea*>(&widget)) {
            // A scroll area fits only when neither scroll bar has any range, meaning nothing in it
            // is scrolled out of view.
            return area->horizontalScrollBar()->maximum() == 0 &&
                   area->verticalScrollBar()->maximum() == 0;
        }
        // Buttons and combo boxes need their preferred width; a widget that is not a control
        // passes once it lies inside the window.
        return !control || widget.sizeHint().width() <= widget.width();
    }

    // The checksum, whatever lines it takes, is one word: a double click and Copy give it whole.
    static void copiesTheChecksum(const QWidget& window) {
        auto* checksum = window.findChild<QTextEdit*>();
        QVERIFY(checksum);
        // The cursor goes one character back from the end, so the double click lands inside the
        // checksum's last line.
        QTextCursor end(checksum->document());
        end.movePosition(QTextCursor::End);
        end.movePosition(QTextCursor::Left);
        // A double click selects the word under the cursor; if the checksum split into several
        // words, only part of it would be selected.
        QTest::mouseDClick(checksum->viewport(), Qt::LeftButton, {},
                           checksum->cursorRect(end).center());
        QTest::keySequence(checksum, QKeySequence::Copy);
        // The clipboard must hold the offered checksum exactly, with no line breaks added where
        // the text wraps.
        QCOMPARE(QGuiApplication::clipboard()->text(), testing::offeredChecksum);
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
