#include "shell/DocumentController.h"

#include "LibraryTestSupport.h"
#include "ShellTestSupport.h"
#include "document/NativePath.h"
#include "document/ScanDocument.h"
#include "document/ScanPackage.h"
#include "model/LibraryModel.h"
#include "model/SettingsStore.h"
#include "model/WindowState.h"
#include "shell/DocumentWindow.h"
#include "shell/RecentDocuments.h"
#include "views/ContentView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <semaphore>
#include <sys/sysinfo.h>

using namespace kestrana;
using namespace kestrana::testing;

Q_DECLARE_METATYPE(kestrana::UnsavedChoice)

namespace {

// What a finished scan does to a document: an undoable swap of its scan file.
void scan(DocumentWindow& window, int pictures) {
    window.state()->library()->replaceFile(scanOf(pictures), QStringLiteral("Rescan"));
}

std::size_t recordCount(const DocumentWindow& window) {
    return window.state()->library()->file().records.size();
}

// The document windows shown now.
QList<DocumentWindow*> documentWindows() {
    QList<DocumentWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<DocumentWindow*>(widget); window && window->isVisible()) {
            windows << window;
        }
    }
    return windows;
}

std::size_t savedRecordCount(const QString& package) {
    return ScanPackage::read(nativePath(package)).records.size();
}

} // namespace

class DocumentControllerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareShellTests(settingsFolder_.path()); }

    void init() { fixture_ = std::make_unique<ShellFixture>(); }

    void cleanup() { flushDeletions(); }

    void newDocumentsAreUntitledWindows() {
        DocumentController controller(fixture_->panels);
        DocumentWindow* first = controller.newDocument();
        DocumentWindow* second = controller.newDocument();
        QCOMPARE(first->displayName(), QStringLiteral("Untitled"));
        QCOMPARE(second->displayName(), QStringLiteral("Untitled 2"));
        QCOMPARE(first->size(), DocumentWindow::defaultSize);
        QVERIFY(first->isVisible());
        QVERIFY(!first->isEdited());
        QCOMPARE(recordCount(*first), 0u);
        QCOMPARE(controller.activeWindow(), second);
        // A closed name is free again.
        first->close();
        QCOMPARE(controller.newDocument()->displayName(), QStringLiteral("Untitled"));
    }

    void editedStateFollowsTheUndoStack() {
        DocumentController controller(fixture_->panels);
        DocumentWindow* window = controller.newDocument();
        scan(*window, 2);
        QVERIFY(window->isEdited());
        QVERIFY(window->isWindowModified());
        window->undoStack()->undo();
        QVERIFY(!window->isEdited());
        QCOMPARE(recordCount(*window), 0u);
        window->undoStack()->redo();
        QVERIFY(window->isEdited());

        fixture_->panels->saveAnswer = fixture_->path(QStringLiteral("Trip"));
        QVERIFY(window->save());
        QVERIFY(!window->isEdited());
        window->undoStack()->undo();
        QVERIFY(window->isEdited());
    }

    void savesAPackageAndOpensItAgain() {
        DocumentController controller(fixture_->panels);
        DocumentWindow* window = controller.newDocument();
        scan(*window, 3);
        fixture_->panels->saveAnswer = fixture_->path(QStringLiteral("Trip"));
        QVERIFY(window->save()); // untitled: asks where
        const QString package = fixture_->path(QStringLiteral("Trip.kestrana"));
        QCOMPARE(fixture_->panels->proposedNames, QStringList{QStringLiteral("Untitled.kestrana")});
        QCOMPARE(window->path(), package);
        QCOMPARE(window->displayName(), QStringLiteral("Trip"));
        QVERIFY(window->windowTitle().startsWith(QStringLiteral("Trip")));
        QCOMPARE(QDir(package).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("document.json")});
        QCOMPARE(savedRecordCount(package), 3u);
        QCOMPARE(RecentDocuments::paths(), QStringList{package});
        // As an earlier version kept a single one: as text.
        SettingsStore::shared().setValue(QStringLiteral("recentDocuments"), package);
        QCOMPARE(RecentDocuments::paths(), QStringList{package});

        // Saved again in place, without asking.
        scan(*window, 5);
        QVERIFY(window->save());
        QCOMPARE(fixture_->panels->proposedNames.size(), 1);
        QCOMPARE(savedRecordCount(package), 5u);

        window->close();
        flushDeletions();
        DocumentWindow* reopened = controller.openDocument(package);
        QVERIFY(reopened);
        QCOMPARE(recordCount(*reopened), 5u);
        QVERIFY(!reopened->isEdited());
        // Opening it again brings the same window forward.
        QCOMPARE(controller.openDocument(package), reopened);
        QCOMPARE(controller.windows().size(), 1u);
    }

    void aPlainJSONFileOpensAndSavesAsAPackage() {
        const QString json = fixture_->path(QStringLiteral("Export.json"));
        QFile file(json);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(scanOf(2).encoded()));
        file.close();

        DocumentController controller(fixture_->panels);
        fixture_->panels->openAnswer = json;
        controller.openWithPanel();
        DocumentWindow* window = controller.activeWindow();
        QVERIFY(window);
        QCOMPARE(recordCount(*window), 2u);
        QCOMPARE(window->displayName(), QStringLiteral("Export"));

        fixture_->panels->saveAnswer = fixture_->path(QStringLiteral("Export.kestrana"));
        QVERIFY(window->save());
        QCOMPARE(fixture_->panels->proposedNames, QStringList{QStringLiteral("Export.kestrana")});
        QVERIFY(QFileInfo(json).isFile()); // the plain file is left as it was
        QCOMPARE(savedRecordCount(*fixture_->panels->saveAnswer), 2u);
    }

    void failuresAreReportedWithTheErrorText() {
        const QString corrupt = fixture_->path(QStringLiteral("Broken.kestrana"));
        QDir().mkpath(corrupt); // a package without its document
        DocumentController controller(fixture_->panels);
        QVERIFY(!controller.openDocument(corrupt));
        QCOMPARE(fixture_->panels->errors.size(), 1);
        QVERIFY(fixture_->panels->errors[0].startsWith(
            QStringLiteral("The document “Broken.kestrana” could not be opened.\n")));
        QVERIFY(fixture_->panels->errors[0].size() >
                fixture_->panels->errors[0].indexOf(u'\n') + 1);
        QVERIFY(controller.windows().empty());

        // A folder that is not a scan document is never replaced by a save.
        DocumentWindow* window = controller.newDocument();
        scan(*window, 1);
        const QString foreign = makeFolder(fixture_->path(QStringLiteral("Photos.kestrana")),
                                           {QStringLiteral("keep.jpg")});
        fixture_->panels->saveAnswer = foreign;
        QVERIFY(!window->save());
        QCOMPARE(fixture_->panels->errors.size(), 2);
        QVERIFY(fixture_->panels->errors[1].startsWith(
            QStringLiteral("The document “Photos” could not be saved.\n")));
        QVERIFY(window->isEdited());
        QVERIFY(window->path().isEmpty());
        QVERIFY(QFileInfo::exists(foreign + QStringLiteral("/keep.jpg")));
    }

    // Saving and opening run aside: the window's thread serves its events meanwhile (the timer
    // below fires in the middle), the window says it is busy and takes no second save.
    void saveAndOpenRunAsideOneAtATime() {
        DocumentController controller(fixture_->panels);
        DocumentWindow* window = controller.newDocument();
        scan(*window, 3);
        fixture_->panels->saveAnswer = fixture_->path(QStringLiteral("Trip"));
        int turns = 0;
        QTimer::singleShot(0, window, [&] {
            ++turns;
            QVERIFY(window->isBusy());
            QVERIFY(window->statusBar()->isVisible());
            QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("Saving…"));
            QVERIFY(!window->save());
            QVERIFY(!window->saveAs());
            QVERIFY(!window->close());
        });
        QVERIFY(window->save());
        QCOMPARE(turns, 1);
        QVERIFY(!window->isBusy());
        QVERIFY(!window->statusBar()->isVisible());
        QVERIFY(!window->isEdited());
        const QString package = fixture_->path(QStringLiteral("Trip.kestrana"));
        QCOMPARE(savedRecordCount(package), 3u);
        QCOMPARE(fixture_->panels->proposedNames.size(), 1);

        QVERIFY(window->close());
        flushDeletions();
        // Asked for again while it is read, the document still opens once.
        DocumentWindow* again = window;
        QTimer::singleShot(0, &controller, [&] { again = controller.openDocument(package); });
        DocumentWindow* opened = controller.openDocument(package);
        QVERIFY(opened);
        QCOMPARE(again, nullptr);
        QCOMPARE(controller.windows().size(), 1u);
        QCOMPARE(recordCount(*opened), 3u);
        QVERIFY(fixture_->panels->errors.isEmpty());
    }

    void aWindowShowsWhileItsDocumentIsRead_data() {
        QTest::addColumn<bool>("readable");
        QTest::newRow("read") << true;
        QTest::newRow("failed read") << false;
    }

    // The window of a document shows at once and says what it reads; the read is held here until
    // the window has been looked at. Then it shows the counts, or goes with the error.
    void aWindowShowsWhileItsDocumentIsRead() {
        QFETCH(bool, readable);
        const QString package = fixture_->path(QStringLiteral("Trip.kestrana"));
        ScanFile file = scanOf(3);
        file.scan = ScanFile::Scan{std::chrono::system_clock::now(), 1, QStringLiteral("files")};
        if (readable) {
            writePackage(package, file);
        } else {
            QVERIFY(QDir().mkpath(package)); // a package without its document
        }
        DocumentController controller(fixture_->panels);
        DocumentWindow* front = controller.newDocument();
        std::binary_semaphore held(0);
        controller.setBeforeRead([&] { held.acquire(); });
        QPointer<DocumentWindow> reading;
        QTimer::singleShot(0, &controller, [&] {
            const auto release = qScopeGuard([&] { held.release(); });
            const QList<DocumentWindow*> shown = documentWindows();
            QCOMPARE(shown.size(), 2);
            reading = shown.front() == front ? shown.back() : shown.front();
            QVERIFY(reading->isVisible());
            QCOMPARE(reading->windowTitle(), QStringLiteral("Trip[*]"));
            QCOMPARE(reading->statusBar()->currentMessage(),
                     QStringLiteral("Reading “Trip.kestrana”…"));
            QVERIFY(reading->isBusy());
            QVERIFY(!reading->close());
            // The menus act on no window until the document is there.
            QCOMPARE(controller.activeWindow(), nullptr);
            QCOMPARE(controller.windows().size(), 1u);
        });
        DocumentWindow* opened = controller.openDocument(package);
        QVERIFY(reading);
        if (!readable) {
            QCOMPARE(opened, nullptr);
            QCOMPARE(fixture_->panels->errors.size(), 1);
            QVERIFY(fixture_->panels->errors[0].startsWith(
                QStringLiteral("The document “Trip.kestrana” could not be opened.\n")));
            flushDeletions();
            QVERIFY(!reading);
            QCOMPARE(documentWindows(), QList<DocumentWindow*>{front});
            return;
        }
        QCOMPARE(opened, reading.data());
        QVERIFY(!opened->isBusy());
        QVERIFY(!opened->statusBar()->isVisible());
        QCOMPARE(controller.activeWindow(), opened);
        QVERIFY(opened->content()->statusText().startsWith(QStringLiteral("3 pictures")));
        QCOMPARE(controller.windows().size(), 2u);
    }

    // A file larger than the memory there is: an error for that document, and the application
    // goes on.
    void aDocumentTooLargeForMemoryIsAnError() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer ends the process where operator new would throw");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        QSKIP("AddressSanitizer ends the process where operator new would throw");
#endif
#endif
        if (QFile overcommit(QStringLiteral("/proc/sys/vm/overcommit_memory"));
            overcommit.open(QIODevice::ReadOnly) && overcommit.readAll().trimmed() == "1") {
            QSKIP("this system grants any allocation, so the test cannot run out of memory");
        }
        const QString package = fixture_->path(QStringLiteral("Huge.kestrana"));
        QVERIFY(QDir().mkpath(package));
        QFile huge(package + QStringLiteral("/document.json"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Holes only, four times what the machine has, and short of ext4's largest file.
        struct sysinfo memory {};
        QCOMPARE(sysinfo(&memory), 0);
        const qint64 machine = qint64(memory.totalram + memory.totalswap) * memory.mem_unit;
        QVERIFY(huge.resize(std::min(4 * machine, qint64(15) << 40)));
        huge.close();

        DocumentController controller(fixture_->panels);
        QVERIFY(!controller.openDocument(package));
        QCOMPARE(fixture_->panels->errors.size(), 1);
        QVERIFY(fixture_->panels->errors[0].startsWith(
            QStringLiteral("The document “Huge.kestrana” could not be opened.\n")));
        QVERIFY(controller.windows().empty());
        DocumentWindow* window = controller.newDocument();
        scan(*window, 1);
        QCOMPARE(recordCount(*window), 1u);
    }

    void revertReturnsToTheSavedDocument() {
        const QString package =
            writePackage(fixture_->path(QStringLiteral("Trip.kestrana")), scanOf(2));
        DocumentController controller(fixture_->panels);
        DocumentWindow* window = controller.openDocument(package);
        window->state()->setViewMode(ViewMode::years);
        scan(*window, 7);

        fixture_->panels->revertAnswer = false;
        QVERIFY(!window->revert());
        QCOMPARE(recordCount(*window), 7u);

        fixture_->panels->revertAnswer = true;
        QVERIFY(window->revert());
        QCOMPARE(recordCount(*window), 2u);
        QVERIFY(!window->isEdited());
        QCOMPARE(window->undoStack()->count(), 0);
        QCOMPARE(window->state()->viewMode(), ViewMode::years);
        QCOMPARE(controller.activeWindow(), window);
        QVERIFY(!window->canRevert());
    }

    void closingAsksAboutUnsavedChanges_data() {
        QTest::addColumn<UnsavedChoice>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<std::size_t>("saved");
        QTest::newRow("cancel") << UnsavedChoice::cancel << false << std::size_t(2);
        QTest::newRow("don't save") << UnsavedChoice::discard << true << std::size_t(2);
        QTest::newRow("save") << UnsavedChoice::save << true << std::size_t(4);
    }

    void closingAsksAboutUnsavedChanges() {
        QFETCH(UnsavedChoice, answer);
        QFETCH(bool, closes);
        QFETCH(std::size_t, saved);
        const QString package =
            writePackage(fixture_->path(QStringLiteral("Trip.kestrana")), scanOf(2));
        DocumentController controller(fixture_->panels);
        DocumentWindow* window = controller.openDocument(package);
        scan(*window, 4);
        fixture_->panels->unsavedAnswer = answer;
        QCOMPARE(window->close(), closes);
        QCOMPARE(fixture_->panels->askedToSave, QStringList{QStringLiteral("Trip")});
        QCOMPARE(controller.windows().size(), closes ? 0u : 1u);
        QCOMPARE(savedRecordCount(package), saved);

        // A window without changes closes without asking.
        fixture_->panels->askedToSave.clear();
        QVERIFY(controller.newDocument()->close());
        QVERIFY(fixture_->panels->askedToSave.isEmpty());
    }

    void restoresTheWindowsOpenAtQuit() {
        const QString trip =
            writePackage(fixture_->path(QStringLiteral("Trip.kestrana")), scanOf(1));
        const QString home =
            writePackage(fixture_->path(QStringLiteral("Home.kestrana")), scanOf(2));
        {
            DocumentController controller(fixture_->panels);
            controller.openDocument(trip)->state()->setViewMode(ViewMode::families);
            DocumentWindow* second = controller.openDocument(home);
            second->state()->setShowInspector(true);
            second->state()->setSelectedCamera(QStringLiteral("Canon EOS R5"));
            controller.newDocument(); // untitled: nothing to reopen it from
            controller.quit();
            QVERIFY(controller.windows().empty());
        }
        flushDeletions();

        DocumentController controller(fixture_->panels);
        controller.launch({});
        const std::vector<DocumentWindow*> windows = controller.windows();
        QCOMPARE(windows.size(), 2u);
        QCOMPARE(windows[0]->path(), trip);
        QCOMPARE(windows[0]->state()->viewMode(), ViewMode::families);
        QVERIFY(!windows[0]->state()->showInspector());
        QCOMPARE(windows[1]->path(), home);
        QCOMPARE(windows[1]->state()->viewMode(), ViewMode::lenses);
        QVERIFY(windows[1]->state()->showInspector());
        QCOMPARE(windows[1]->state()->selectedCamera(), QStringLiteral("Canon EOS R5"));
        QCOMPARE(recordCount(*windows[1]), 2u);
        QCOMPARE(controller.activeWindow(), windows[1]);
        QVERIFY(fixture_->panels->errors.isEmpty());
    }

    // The settings file keeps such a name as bytes: the next run reopens the window, and the
    // recent documents list the document, under the name it has on disk.
    void aDocumentWhoseNameIsNotUtf8ComesBackAtTheNextLaunch() {
        const QString cafe = writePackage(
            pathFromNative(nativeBytes(fixture_->path(QStringLiteral("caf"))) + "\xE9.kestrana"),
            scanOf(2));
        {
            DocumentController controller(fixture_->panels);
            QVERIFY(controller.openDocument(cafe));
            QCOMPARE(RecentDocuments::paths(), QStringList{cafe}); // Open Recent lists it
            controller.quit();
        }
        flushDeletions();
        SettingsStore::shared().flush();

        // The next run reads the file afresh, where this one still holds what it wrote.
        testing::SettingsFolder nextRun;
        const QString written = QSettings().fileName();
        const QString copy =
            nextRun.filePath(QDir(settingsFolder_.path()).relativeFilePath(written));
        QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
        QVERIFY(QFile::copy(written, copy));
        useSettingsIn(nextRun.path());
        const auto restore = qScopeGuard([this] { useSettingsIn(settingsFolder_.path()); });

        const QVariantList recent = QSettings().value(QStringLiteral("recentDocuments")).toList();
        QCOMPARE(recent.size(), 1);
        QCOMPARE(nativeBytes(pathFromStored(recent.first())), nativeBytes(cafe));
        DocumentController controller(fixture_->panels);
        controller.launch({});
        QCOMPARE(controller.windows().size(), 1u);
        QCOMPARE(nativeBytes(controller.windows().front()->path()), nativeBytes(cafe));
        QCOMPARE(recordCount(*controller.windows().front()), 2u);
    }

    void aQuitThatIsCancelledKeepsTheWindows() {
        DocumentController controller(fixture_->panels);
        scan(*controller.newDocument(), 1);
        fixture_->panels->unsavedAnswer = UnsavedChoice::cancel;
        controller.quit();
        QCOMPARE(controller.windows().size(), 1u);
    }

    void launchOpensAnUntitledWindowWhenNothingComesBack() {
        // A recorded document that has gone since is left out.
        const QString gone =
            writePackage(fixture_->path(QStringLiteral("Gone.kestrana")), scanOf(1));
        {
            DocumentController controller(fixture_->panels);
            controller.openDocument(gone);
            controller.quit();
        }
        flushDeletions();
        QVERIFY(QDir(gone).removeRecursively());

        DocumentController controller(fixture_->panels);
        controller.launch({});
        QCOMPARE(controller.windows().size(), 1u);
        QVERIFY(controller.windows()[0]->path().isEmpty());
        QVERIFY(fixture_->panels->errors.isEmpty());
    }

    void launchDocumentsOpenBesideTheRestoredOnes() {
        const QString trip =
            writePackage(fixture_->path(QStringLiteral("Trip.kestrana")), scanOf(1));
        DocumentController controller(fixture_->panels);
        controller.launch({trip});
        QCOMPARE(controller.windows().size(), 1u);
        QCOMPARE(controller.windows()[0]->path(), trip);

        // A later launch without documents brings the front window forward, not a new one.
        controller.openLaunchDocuments({});
        QCOMPARE(controller.windows().size(), 1u);
        controller.windows()[0]->close();
        controller.openLaunchDocuments({});
        QCOMPARE(controller.windows().size(), 1u);
        QVERIFY(controller.windows()[0]->path().isEmpty());
    }

private:
    testing::SettingsFolder settingsFolder_;
    std::unique_ptr<ShellFixture> fixture_;
};

QTEST_MAIN(DocumentControllerTest)
#include "DocumentControllerTest.moc"
