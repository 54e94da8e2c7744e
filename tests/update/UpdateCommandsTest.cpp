// "Check for Updates…": where it goes in the menu, and what choosing it does during a check.
#include "UpdateCommands.h"

#include "UpdateTestSupport.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace updatetest;

class UpdateCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(dir.isValid());
        settingsFile = dir.filePath(QStringLiteral("settings-%1.ini").arg(++run));
    }

    void goesRightAfterAbout() {
        Launch launch(settingsFile);
        QMenu menu;
        menu.addAction(QStringLiteral("About Kestrana"))->setMenuRole(QAction::AboutRole);
        menu.addSeparator();
        menu.addAction(QStringLiteral("Quit"));
        QAction* action = UpdateCommands::install(&menu, &launch.checker, [] {});
        QCOMPARE(menu.actions().indexOf(action), 1);
        QCOMPARE(action->text(), QStringLiteral("Check for Updates…"));
        QVERIFY(action->shortcut().isEmpty());

        QMenu plain;
        plain.addAction(QStringLiteral("Quit"));
        action = UpdateCommands::install(&plain, &launch.checker);
        QCOMPARE(plain.actions().indexOf(action), 1);
    }

    void checksOnceAndShowsTheResultEachTime() {
        Launch launch(settingsFile);
        QMenu menu;
        int shown = 0;
        QAction* action = UpdateCommands::install(&menu, &launch.checker, [&] {
            QCOMPARE(launch.checker.state().kind, UpdateChecker::State::Kind::checking);
            ++shown;
        });

        action->trigger();
        QTRY_COMPARE(launch.transport->requests.size(), 1);
        QVERIFY(action->isEnabled()); // stays available while the check runs
        action->trigger();
        QTest::qWait(10);
        QCOMPARE(launch.transport->requests.size(), 1);
        QCOMPARE(shown, 2);

        launch.transport->answer(http(200, feedOf({})));
        QVERIFY(action->isEnabled());
        action->trigger();
        QTRY_COMPARE(launch.transport->requests.size(), 2);
        QCOMPARE(shown, 3);
    }

    void opensTheSettingsWithoutAShowResult() {
        Launch launch(settingsFile);
        QMainWindow window;
        QMenu* appMenu = window.menuBar()->addMenu(QStringLiteral("Kestrana"));
        QMenu* editMenu = window.menuBar()->addMenu(QStringLiteral("Edit"));
        QAction* settings = editMenu->addAction(QStringLiteral("Settings…"));
        settings->setMenuRole(QAction::PreferencesRole);
        QSignalSpy opened(settings, &QAction::triggered);

        UpdateCommands::install(appMenu, &launch.checker)->trigger();
        QCOMPARE(launch.checker.state().kind, UpdateChecker::State::Kind::checking);
        QCOMPARE(opened.size(), 1);
    }

private:
    QTemporaryDir dir;
    QString settingsFile;
    int run = 0;
};

QTEST_MAIN(UpdateCommandsTest)
#include "UpdateCommandsTest.moc"
