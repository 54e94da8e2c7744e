/*
 * Tests how LibraryModel chooses a library through a fake open panel, scans it in the background
 * and records each change as a command on a QUndoStack. They also cover failing bookmarks, the
 * notices and error texts, signals that fire only on a real change, the per-options aggregation
 * cache with its background recount, and export through a fake save panel. Settings are redirected
 * once for the whole run, while `init` rebuilds the fixture before every test. As a result, each
 * test starts with fresh panel answers and request lists, an empty undo stack and its own
 * temporary folder.
 */
#include "model/LibraryModel.h"

#include "LibraryTestSupport.h"
#include "document/Bookmark.h"
#include "document/ScanDocument.h"
#include "model/ScanThreads.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUndoStack>
#include <memory>

using namespace kestrana;

namespace {

// Every record shares the same make, lens, date and file name, so only the model and MIME type
// tell records apart; the tests count them under different aggregation options through these two
// values alone.
tarnvik::MediaRecord record(const char* model, const char* mimeType = "image/jpeg") {
    tarnvik::MediaRecord r;
    r.fileName = "IMG.JPG";
    r.mimeType = mimeType;
    r.make = "Canon";
    r.model = model;
    r.lensModel = "EF50mm f/1.8";
    r.dateTimeOriginal = "2021:06:01 10:00:00";
    return r;
}

// Returns the file's bytes as hex text, so comparisons show exact bytes such as a missing
// byte-order mark; a file that cannot be opened gives an empty string, just as an empty file does.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : QString();
}

} // namespace

class LibraryModelTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder settings;
    // Replaced in `init`, so panel answers, recorded requests and undo commands never leak from
    // one test into the next.
    testing::ModelFixture fixture;

    // The answer must be set before `chooseLibrary`, because that call asks the fake panel and
    // uses whatever it returns at that moment.
    void choose(LibraryModel& model, const QString& folder) {
        fixture.panels->openAnswer = folder;
        model.chooseLibrary();
    }

private slots:
    // Settings go to a private folder for the whole test case, so no test reads or writes the
    // user's real settings.
    void initTestCase() { testing::useSettingsIn(settings.path()); }
    void init() { fixture = testing::ModelFixture(); }

    // With no library there is no root, so `rescan` has nothing to scan and starts no progress.
    void newDocumentHasNoLibrary() {
        auto model = fixture.makeModel();
        QVERIFY(model->rootURL().isEmpty());
        QCOMPARE(model->libraryName(), QString());
        QVERIFY(!model->savedScanNotice());
        QVERIFY(!model->errorMessage());
        model->rescan();
        QVERIFY(!model->progress());
    }

    // A fresh choice pushes two commands: "Choose Library", and then "Rescan" once the background
    // scan ends, giving a stack count of 2.
    void chooseScanUndoRedo() {
        const QString trip =
            testing::makeFolder(fixture.path("Trip.photos"), {"a.mov", "sub/b.mov"});
        auto model = fixture.makeModel();
        choose(*model, trip);
        QCOMPARE(fixture.panels->openRequests.size(), std::size_t{1});
        const OpenPanelRequest& request = fixture.panels->openRequests.front();
        QCOMPARE(request.message, QString("Choose your Photos library, or any folder of photos"));
        QCOMPARE(request.prompt, QString("Choose"));
        QCOMPARE(request.startFolder,
                 QStandardPaths::standardLocations(QStandardPaths::PicturesLocation).value(0));
        // Progress is set before `chooseLibrary` returns, while the records arrive only later
        // through the event loop.
        QVERIFY(model->progress()); // the scan runs in the background
        QVERIFY(testing::waitForScan(*model));

        QCOMPARE(model->file().records.size(), std::size_t{2});
        QCOMPARE(model->file().scan->source, QString("files"));
        QCOMPARE(model->file().library->name, QString("Trip"));
        QCOMPARE(model->file().library->path, trip);
        QCOMPARE(model->libraryName(), QString("Trip"));
        QCOMPARE(fixture.stack->count(), 2);
        QCOMPARE(fixture.stack->undoText(), QString("Rescan"));

        QSignalSpy rootChanges(model.get(), &LibraryModel::rootURLChanged);
        fixture.stack->undo(); // the new library before its scan; same path, so not reopened
        QVERIFY(model->file().records.empty());
        QVERIFY(!model->file().scan);
        QCOMPARE(model->rootURL().toLocalFile(), trip);
        QCOMPARE(rootChanges.count(), 0);
        QCOMPARE(fixture.stack->undoText(), QString("Choose Library"));

        // The second undo takes the library away altogether, so both the root and the name become
        // empty again.
        fixture.stack->undo();
        QVERIFY(!model->file().library);
        QVERIFY(model->rootURL().isEmpty());
        QCOMPARE(model->libraryName(), QString());

        // Redo replays the steps in order: first the choice with no records, then the scan with
        // its two records.
        fixture.stack->redo();
        QCOMPARE(model->rootURL().toLocalFile(), trip);
        QVERIFY(model->file().records.empty());
        fixture.stack->redo();
        QCOMPARE(model->file().records.size(), std::size_t{2});
        QCOMPARE(fixture.stack->undoText(), QString("Rescan"));
    }

    // Choosing the folder that is already open pushes no "Choose Library", only a "Rescan".
    void choosingTheOpenFolderOnlyRescans() {
        const QString folder = testing::makeFolder(fixture.path("Folder"), {"a.mov"});
        auto model = fixture.makeModel(testing::fileWithLibrary(folder));
        choose(*model, folder);
        QVERIFY(testing::waitForScan(*model));
        QCOMPARE(fixture.stack->count(), 1);
        QCOMPARE(fixture.stack->undoText(), QString("Rescan"));

        // The same folder under another path text is another library.
        QVERIFY(QFile::link(folder, fixture.path("Alias")));
        choose(*model, fixture.path("Alias"));
        QVERIFY(testing::waitForScan(*model));
        // The alias counts as a different library, so three commands are on the stack: the first
        // Rescan, Choose Library at index 1, and its Rescan.
        QCOMPARE(fixture.stack->count(), 3);
        QCOMPARE(fixture.stack->command(1)->text(), QString("Choose Library"));
        QCOMPARE(model->file().library->path, fixture.path("Alias"));
    }

    // The saved library, away when the document opened and chosen again once back: opened and
    // scanned, with the saved records one undo step away.
    void choosingTheSavedFolderBackFromAwayScansIt() {
        const QString folder = testing::makeFolder(fixture.path("Trip"), {"a.mov", "b.mov"});
        ScanFile saved = testing::fileWithLibrary(folder);
        saved.records = {record("EOS R5")};
        // Moving the folder away makes the saved bookmark fail to resolve when the model is built,
        // so the model starts with no root.
        QVERIFY(QDir().rename(folder, fixture.path("Trip away")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^bookmark resolution failed: "));
        auto model = fixture.makeModel(saved);
        QVERIFY(model->rootURL().isEmpty());

        QVERIFY(QDir().rename(fixture.path("Trip away"), folder));
        choose(*model, folder);
        QCOMPARE(model->rootURL().toLocalFile(), folder);
        QVERIFY(!model->errorMessage());
        QVERIFY(testing::waitForScan(*model));
        QCOMPARE(model->file().records.size(), std::size_t{2});
        // The path matches the saved library, so no "Choose Library" is pushed; the single Rescan
        // is the only step between the new scan and the saved record.
        QCOMPARE(fixture.stack->count(), 1);
        QCOMPARE(fixture.stack->undoText(), QString("Rescan"));

        fixture.stack->undo();
        QVERIFY(model->file().records == saved.records);
        QCOMPARE(model->rootURL().toLocalFile(), folder);
    }

    // The folder is deleted before the model is built, so there is an error message to check for
    // change.
    void cancelledPanelChangesNothing() {
        const QString gone = testing::makeFolder(fixture.path("Gone"));
        ScanFile saved = testing::fileWithLibrary(gone);
        QDir(gone).removeRecursively();
        QTest::ignoreMessage(QtWarningMsg,
                             "bookmark resolution failed: The folder “Gone” could not be found.");
        auto model = fixture.makeModel(saved);
        const auto error = model->errorMessage();
        // An empty answer stands for a cancelled panel: the request is still made, but the error,
        // the file and the stack stay as they were, and no signal fires.
        fixture.panels->openAnswer.reset();
        QSignalSpy changes(model.get(), &LibraryModel::errorMessageChanged);
        model->chooseLibrary();
        QCOMPARE(fixture.panels->openRequests.size(), std::size_t{1});
        QCOMPARE(model->errorMessage(), error);
        QCOMPARE(changes.count(), 0);
        QVERIFY(model->file() == saved);
        QCOMPARE(fixture.stack->count(), 0);
    }

    // "Missing" is never created, so the bookmark cannot be made; the model shows an error and
    // keeps no library, pushes no command and starts no scan.
    void choiceThatCannotBeRemembered() {
        auto model = fixture.makeModel();
        QTest::ignoreMessage(QtWarningMsg,
                             "bookmark creation failed: The folder “Missing” could not be found.");
        choose(*model, fixture.path("Missing"));
        QCOMPARE(
            model->errorMessage(),
            QString("Could not remember the library: The folder “Missing” could not be found."));
        QVERIFY(!model->file().library);
        QCOMPARE(fixture.stack->count(), 0);
        QVERIFY(!model->progress());
    }

    // The library name drops the ".photoslibrary" extension, so this folder is named "Gone" even
    // though it cannot be opened.
    void libraryThatHasGone() {
        const QString gone = testing::makeFolder(fixture.path("Gone.photoslibrary"));
        ScanFile saved = testing::fileWithLibrary(gone);
        QDir(gone).removeRecursively();

        QTest::ignoreMessage(QtWarningMsg,
                             "bookmark resolution failed: The folder “Gone.photoslibrary” could "
                             "not be found.");
        auto empty = fixture.makeModel(saved);
        QCOMPARE(empty->errorMessage(), QString("The library could not be opened: The folder "
                                                "“Gone.photoslibrary” could not be found."));
        QVERIFY(!empty->savedScanNotice()); // nothing saved to show
        QCOMPARE(empty->libraryName(), QString("Gone"));

        saved.records = {record("EOS R5")};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^bookmark resolution failed: "));
        auto withRecords = fixture.makeModel(saved);
        QCOMPARE(withRecords->savedScanNotice(),
                 QString("The library “Gone” is not available (%1); showing the saved scan. "
                         "Choose Library… to scan again.")
                     .arg(gone));
        // Without a root, `rescan` does nothing, even though saved records are shown.
        withRecords->rescan(); // no root: ignored
        QVERIFY(!withRecords->progress());
    }

    // A file with records but no library gets the detached notice instead of the one that names an
    // unavailable library.
    void savedScanNotices() {
        ScanFile detached;
        detached.records = {record("EOS R5")};
        QCOMPARE(fixture.makeModel(detached)->savedScanNotice(),
                 QString("This scan has no library attached; showing the saved results."));

        // An open folder hides the notice and names the library itself.
        const QString folder = testing::makeFolder(fixture.path("Holidays.photoslibrary"));
        // While the folder is open, the name comes from the folder ("Holidays"), not from the name
        // saved in the file.
        ScanFile open = testing::fileWithLibrary(folder);
        open.library->name = "Saved Name";
        open.records = detached.records;
        auto model = fixture.makeModel(open);
        QVERIFY(!model->savedScanNotice());
        QCOMPARE(model->libraryName(), QString("Holidays"));
    }

    void staleBookmarkIsRefreshedWithoutUndo() {
        // The saved bookmark is made for the original folder, which is then moved aside while a
        // new folder takes its old path; the model is expected to end up at that path with a
        // bookmark that differs from the saved one and resolves as not stale.
        const QString folder = testing::makeFolder(fixture.path("Moved"));
        const ScanFile saved = testing::fileWithLibrary(folder);
        QVERIFY(QDir().rename(folder, fixture.path("Moved-old")));
        testing::makeFolder(folder);

        auto model = fixture.makeModel();
        QSignalSpy fileChanges(model.get(), &LibraryModel::fileChanged);
        model->replaceFile(saved, "Choose Library");
        // The swap, then the refresh in place; one undo action only.
        QCOMPARE(fileChanges.count(), 2);
        QCOMPARE(fixture.stack->count(), 1);
        QVERIFY(model->file().library->bookmark != saved.library->bookmark);
        QVERIFY(!Bookmark::resolve(model->file().library->bookmark).isStale);
        QCOMPARE(model->rootURL().toLocalFile(), folder);
    }

    // Every signal is watched after the model is built, so only changes caused by the calls below
    // are counted.
    void notificationsOnlyOnChange() {
        const QString gone = testing::makeFolder(fixture.path("Gone"));
        ScanFile saved = testing::fileWithLibrary(gone);
        saved.records = {record("EOS R5")};
        QDir(gone).removeRecursively();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^bookmark resolution failed: "));
        auto model = fixture.makeModel(saved);

        QSignalSpy files(model.get(), &LibraryModel::fileChanged);
        QSignalSpy roots(model.get(), &LibraryModel::rootURLChanged);
        QSignalSpy errors(model.get(), &LibraryModel::errorMessageChanged);
        QSignalSpy stacks(model.get(), &LibraryModel::undoStackChanged);
        QSignalSpy options(model.get(), &LibraryModel::cachedOptionsChanged);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^bookmark resolution failed: "));
        // Repeating the same failure gives an equal error and root, so neither signal fires.
        model->reopenLibrary(); // the same failure again
        QCOMPARE(errors.count(), 0);
        QCOMPARE(roots.count(), 0);

        // Setting the stack the model already has is not a change; only a different stack fires
        // `undoStackChanged`.
        model->setUndoStack(fixture.stack.get());
        QCOMPARE(stacks.count(), 0);
        QUndoStack other;
        model->setUndoStack(&other);
        QCOMPARE(stacks.count(), 1);

        // The counted aggregation fills the cache once, which is the single options change counted
        // here.
        testing::countedAggregation(*model);
        QCOMPARE(options.count(), 1);
        model->replaceFile(model->file(), "Rescan"); // an equal file
        QCOMPARE(files.count(), 0);
        QCOMPARE(options.count(), 2); // but the cache is dropped
        QVERIFY(!model->cachedOptions());
    }

    // The two records differ only in MIME type, so the default options count 2 of them while
    // `noVideos` counts 1.
    void aggregationIsCachedPerOptions() {
        ScanFile file;
        file.records = {record("EOS R5"), record("EOS R5", "video/quicktime")};
        auto model = fixture.makeModel(file);
        QSignalSpy options(model.get(), &LibraryModel::cachedOptionsChanged);
        QSignalSpy results(model.get(), &LibraryModel::cachedAggregationChanged);

        QCOMPARE(testing::countedAggregation(*model).total(), 2);
        // Asking again with the same options uses the cache, so neither count goes up.
        model->aggregation({});
        QCOMPARE(options.count(), 1);
        QCOMPARE(results.count(), 1);

        const tarnvik::AggregationOptions noVideos{true, false, true};
        QCOMPARE(testing::countedAggregation(*model, noVideos).total(), 1);
        // Going back to the default options changes both the options and the result from the
        // `noVideos` count, which takes both counts from 2 to 3.
        model->aggregation({});
        QCOMPARE(options.count(), 3);
        QCOMPARE(results.count(), 3);

        // A swap drops the cache; an equal result then notifies only through the options.
        ScanFile rescanned = model->file();
        rescanned.scan = ScanFile::Scan{std::chrono::system_clock::now(), 1.5, "files"};
        model->replaceFile(rescanned, "Rescan");
        QVERIFY(!model->cachedOptions());
        model->aggregation({});
        // The swap drops the cache (options change 4), the new request fills it (5), and the
        // result equals the cached one, so `results` stays at 3.
        QCOMPARE(options.count(), 5);
        QCOMPARE(results.count(), 3);
    }

    // Undo and Redo find the counts of the file they bring back where they were left.
    void undoAndRedoCountNothingAgain() {
        // The pointers show that each file keeps its own counts: undo and redo give back the very
        // same Aggregation objects rather than new counts.
        ScanFile first;
        first.records = {record("EOS R5")};
        auto model = fixture.makeModel(first);
        const tarnvik::Aggregation* firstCounts = &testing::countedAggregation(*model);
        ScanFile second;
        second.records = {record("EOS R6"), record("EOS R6")};
        model->replaceFile(second, "Rescan");
        const tarnvik::Aggregation* secondCounts = &testing::countedAggregation(*model);
        QCOMPARE(secondCounts->total(), 2);
        QVERIFY(secondCounts != firstCounts);
        fixture.stack->undo();
        QCOMPARE(&model->aggregation({}), firstCounts);
        fixture.stack->redo();
        QCOMPARE(&model->aggregation({}), secondCounts);
    }

    // A count the records do not hold yet is made aside: meanwhile the last counts stay and the
    // model says it is recounting. A newer request supersedes an older one, whose count never
    // reaches the cache nor the records; what was counted stays with the records for later.
    void aRecountIsMadeAsideAndTheLastRequestWins() {
        // One Apple front-camera record among three Canon records, two of them videos, so
        // `noFront` leaves 3 of the 4.
        tarnvik::MediaRecord front = record("iPhone 12");
        front.make = "Apple";
        front.lensModel = "iPhone 12 front TrueDepth camera 2.71mm f/2.2";
        ScanFile file;
        file.records = {record("EOS R5"), record("EOS R5", "video/quicktime"),
                        record("EOS R5", "video/mp4"), front};
        auto model = fixture.makeModel(file);
        const tarnvik::AggregationOptions noVideos{true, false, true};
        const tarnvik::AggregationOptions noFront{false, true, true};
        QCOMPARE(model->aggregation({}).total(), 4);
        QSignalSpy busy(model.get(), &LibraryModel::recountingChanged);
        QSignalSpy results(model.get(), &LibraryModel::cachedAggregationChanged);

        // Counts that the records do not hold yet are started aside, and the call returns the last
        // counts (4) at once.
        QCOMPARE(model->aggregation(noVideos).total(), 4); // the last counts, for now
        QVERIFY(model->recounting());
        QCOMPARE(model->aggregation(noFront).total(), 4);
        QVERIFY(model->recounting());
        // Recounting went on only once, even though two requests were made while it was running.
        QCOMPARE(busy.count(), 1);
        QTRY_VERIFY(!model->recounting());
        // Delivers results that were posted but not yet handled, so the cache checks below see
        // everything that arrived.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(model->cachedOptions(), noFront);
        QCOMPARE(model->cachedAggregation().total(), 3);
        QCOMPARE(results.count(), 1);
        QCOMPARE(busy.count(), 2);
        // The superseded `noVideos` request left nothing in the records, so asking for it again
        // would mean a new count.
        QVERIFY(!model->file().records.counted(noVideos));

        // Back and forth between counts the records hold: at once, nothing counted aside.
        QCOMPARE(model->aggregation({}).total(), 4);
        QCOMPARE(model->aggregation(noFront).total(), 3);
        QVERIFY(!model->recounting());
        QCOMPARE(busy.count(), 2);
    }

    // A recount whose document has gone (its window closed) or that runs when the application
    // quits stops, and nothing of it reaches the model.
    void aRecountStopsWithItsDocumentAndAtQuit_data() {
        // Each test runs twice: once with the window closed, once with the application quitting.
        QTest::addColumn<bool>("quit");
        QTest::newRow("window closed") << false;
        QTest::newRow("quit") << true;
    }
    void aRecountStopsWithItsDocumentAndAtQuit() {
        QFETCH(bool, quit);
        ScanFile file;
        // 50,000 records keep the count running long enough for it to still be under way when it
        // is stopped.
        file.records = std::vector<tarnvik::MediaRecord>(50'000, record("EOS R5"));
        auto document = std::make_unique<ScanDocument>(file);
        auto model = document->model();
        // QPointer becomes null once the model is destroyed, which shows when the stopped recount
        // has let go of it.
        QPointer<LibraryModel> watch(model.get());
        QSignalSpy results(model.get(), &LibraryModel::cachedAggregationChanged);
        QSignalSpy options(model.get(), &LibraryModel::cachedOptionsChanged);
        model->aggregation({});
        QVERIFY(model->recounting());
        if (quit) {
            ScanThreads::shared().stopAll();      // what the application runs as it quits
            QCoreApplication::sendPostedEvents(); // the count, had it arrived
            QVERIFY(model->recounting());
            QVERIFY(!model->cachedOptions());
        } else {
            // Dropping both owners may not destroy the model at once, since a running recount can
            // still hold it, so the check below waits.
            document.reset();
            model.reset();
            // Gone once its count, stopped, lets go (which may have happened already).
            QTRY_VERIFY(watch.isNull());
        }
        QCOMPARE(results.count(), 0);
        QCOMPARE(options.count(), 0);
    }

    // The payload holds a name, the CSV text and the JSON bytes; an empty name makes the proposed
    // JSON file name "Kestrana.json".
    void exportWritesTheChosenFile() {
        auto model = fixture.makeModel();
        const ExportPayload payload{"", "Objectif,Café\r\n", R"({"lenses":[]})"};

        fixture.panels->saveAnswer = fixture.path("out.json");
        model->exportPayload(payload, true);
        QCOMPARE(fixture.panels->saveRequests.back().proposedName, QString("Kestrana.json"));
        QVERIFY(fixture.panels->saveRequests.back().asJSON);
        QCOMPARE(readAll(fixture.path("out.json")), QString::fromLatin1(payload.json.toHex()));

        // A file named Lenses.csv already exists, so this export must replace it.
        testing::makeFolder(fixture.temp->path(), {"Lenses.csv"}); // replaced
        fixture.panels->saveAnswer = fixture.path("Lenses.csv");
        model->exportPayload({"Lenses", payload.csv, payload.json}, false);
        QCOMPARE(fixture.panels->saveRequests.back().proposedName, QString("Lenses.csv"));
        QVERIFY(!fixture.panels->saveRequests.back().asJSON);
        // UTF-8 without a byte-order mark.
        QCOMPARE(readAll(fixture.path("Lenses.csv")), QString("4f626a65637469662c436166c3a90d0a"));
        QVERIFY(!model->errorMessage());
    }

    // Names that the file system would read as folders or cannot hold are proposed without
    // the characters in the way.
    void exportProposesAValidFileName() {
        // "/" and the NUL character are each replaced by "-": "Photos SM-G960F/DS lenses" followed
        // by NUL becomes "Photos SM-G960F-DS lenses-.csv".
        auto model = fixture.makeModel();
        fixture.panels->saveAnswer.reset();
        model->exportPayload({QString("Photos SM-G960F/DS lenses") + QChar(u'\0'), "a\n", "[]"},
                             false);
        QCOMPARE(fixture.panels->saveRequests.back().proposedName,
                 QString("Photos SM-G960F-DS lenses-.csv"));
    }

    // A cancelled save panel leaves the temporary folder empty and sets no error.
    void cancelledExportWritesNothing() {
        auto model = fixture.makeModel();
        fixture.panels->saveAnswer.reset();
        model->exportPayload({"Years", "a\n", "[]"}, false);
        QCOMPARE(fixture.panels->saveRequests.size(), std::size_t{1});
        QVERIFY(QDir(fixture.temp->path()).isEmpty());
        QVERIFY(!model->errorMessage());
    }

    void failedExportKeepsTheOldFile() {
        auto model = fixture.makeModel();
        // "plain" is a regular file, so a path that goes through it as if it were a folder cannot
        // be written, and the error text comes after the fixed prefix.
        testing::makeFolder(fixture.temp->path(), {"plain"});
        fixture.panels->saveAnswer =
            fixture.path("plain/out.csv"); // a regular file where a folder should be
        model->exportPayload({"Years", "a\n", "[]"}, false);
        QVERIFY(model->errorMessage());
        QVERIFY(model->errorMessage()->startsWith("Export failed: "));
        QVERIFY(model->errorMessage()->size() > QString("Export failed: ").size());

        // JSON that its builder could not make is refused before any panel.
        QFile previous(fixture.path("previous.json"));
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("{\"kept\":true}");
        previous.close();
        fixture.panels->saveAnswer = fixture.path("previous.json");
        // An empty JSON payload is refused before the panel opens, so the request count stays at 1
        // and previous.json keeps its contents.
        model->exportPayload({"Years", "a\n", QByteArray()}, true);
        QCOMPARE(model->errorMessage(),
                 QString("Export failed: the JSON of this view could not be made."));
        QCOMPARE(fixture.panels->saveRequests.size(), std::size_t{1});
        QCOMPARE(readAll(fixture.path("previous.json")),
                 QString::fromLatin1(QByteArray("{\"kept\":true}").toHex()));
    }
};

// The tests need no windows, only an event loop for the background scans and posted results.
QTEST_GUILESS_MAIN(LibraryModelTest)
#include "LibraryModelTest.moc"
