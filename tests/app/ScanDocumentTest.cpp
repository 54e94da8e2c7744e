#include "document/ScanDocument.h"

#include "Aggregator.h"
#include "LibraryTestSupport.h"
#include "document/Bookmark.h"
#include "model/LibraryModel.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <atomic>
#include <thread>

using namespace kestrana;

namespace {

ScanFile withRecords(std::size_t count) {
    ScanFile file;
    std::vector<tarnvik::MediaRecord> records(count);
    for (std::size_t i = 0; i < count; ++i) {
        records[i].fileName = "IMG_" + std::to_string(i) + ".JPG";
    }
    file.records = std::move(records);
    return file;
}

} // namespace

class ScanDocumentTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder settings;
    QTemporaryDir temp;

private slots:
    void initTestCase() { testing::useSettingsIn(settings.path()); }

    void snapshotBeforeTheModel() {
        const ScanDocument untitled;
        QVERIFY(untitled.snapshot() == ScanFile{});
        QCOMPARE(untitled.snapshot().formatVersion, 1);
        const ScanFile saved = withRecords(3);
        QVERIFY(ScanDocument(saved).snapshot() == saved);
    }

    void followsTheModelAfterTheTurn() {
        ScanDocument document;
        auto model = document.model();
        QCOMPARE(document.model(), model);
        model->replaceFile(withRecords(1), "Rescan");
        model->replaceFile(withRecords(2), "Rescan");
        // Copied by a task of the event loop, once, as the file then stands.
        QVERIFY(document.snapshot().records.empty());
        QTRY_COMPARE(document.snapshot().records.size(), std::size_t{2});
        QVERIFY(document.snapshot() == model->file());
    }

    void followsAScan() {
        const QString folder = testing::makeFolder(temp.filePath("Scanned"), {"a.mov", "b.mov"});
        ScanDocument document(testing::fileWithLibrary(folder));
        auto model = document.model();
        model->rescan();
        QVERIFY(testing::waitForScan(*model));
        QTRY_COMPARE(document.snapshot().records.size(), std::size_t{2});
        QCOMPARE(document.snapshot().scan->source, QString("files"));
    }

    // One block of records for the file that was read, the model, the document's copy and both
    // sides of every undo step: nothing copies records, however many a scan holds.
    void recordsAreSharedNotCopied() {
        ScanDocument document(withRecords(3));
        auto model = document.model();
        QUndoStack stack;
        model->setUndoStack(&stack);
        const RecordList opened = document.snapshot().records;
        QVERIFY(model->file().records.sharesBlockWith(opened));
        model->replaceFile(withRecords(5), "Rescan");
        const RecordList rescanned = model->file().records;
        QTRY_VERIFY(document.snapshot().records.sharesBlockWith(rescanned));
        stack.undo();
        QVERIFY(model->file().records.sharesBlockWith(opened));
        stack.redo();
        QVERIFY(model->file().records.sharesBlockWith(rescanned));
        QTRY_VERIFY(document.snapshot().records.sharesBlockWith(rescanned));
    }

    // A rescan whose records all changed but kept their names holds the earlier scan's names,
    // so its list keeps that scan's block once every other list of it has gone.
    void aListKeepsTheTextsItBorrows() {
        RecordList lender = withRecords(3).records;
        tarnvik::RecordBlock rescan;
        for (const tarnvik::MediaRecord& before : lender) {
            tarnvik::MediaRecord changed = before;
            changed.model = "Canon EOS R6";
            rescan.add(changed, before);
        }
        const RecordList rescanned(std::move(rescan), lender);
        lender = RecordList();
        QCOMPARE(rescanned[2].fileName.view(), std::string_view("IMG_2.JPG"));
        QCOMPARE(rescanned[2].model.view(), std::string_view("Canon EOS R6"));
    }

    // What was counted from a block stays with it: every copy finds it, whichever thread
    // counted first; other options count apart.
    void countsAreKeptWithTheBlock() {
        const RecordList records = withRecords(40).records;
        const tarnvik::AggregationOptions noVideos{true, false, true};
        std::vector<std::shared_ptr<const tarnvik::Aggregation>> counted(4);
        std::vector<std::thread> threads;
        for (auto& count : counted) {
            threads.emplace_back([&] { count = RecordList(records).aggregation({}); });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (const auto& count : counted) {
            QCOMPARE(count, records.aggregation({}));
        }
        QVERIFY(*records.aggregation({}) == tarnvik::Aggregator::aggregate(records.block()));
        QVERIFY(records.aggregation(noVideos) != records.aggregation({}));
        QCOMPARE(records.aggregation(noVideos), records.aggregation(noVideos));
        QCOMPARE(RecordList().aggregation({})->total(), 0);
        // An equal list in a block of its own is counted on its own.
        QVERIFY(withRecords(40).records.aggregation({}) != records.aggregation({}));
    }

    void refreshedBookmarkIsThereAtOnce() {
        const QString folder = testing::makeFolder(temp.filePath("Replaced"));
        const ScanFile saved = testing::fileWithLibrary(folder);
        QVERIFY(QDir().rename(folder, temp.filePath("Replaced-old")));
        testing::makeFolder(folder);
        ScanDocument document(saved);
        auto model = document.model();
        QVERIFY(document.snapshot().library->bookmark != saved.library->bookmark);
        QVERIFY(document.snapshot() == model->file());
    }

    void pendingCopyAfterTheDocumentWentIsDropped() {
        auto document = std::make_unique<ScanDocument>();
        auto model = document->model();
        model->replaceFile(withRecords(1), "Rescan");
        document.reset();
        QCoreApplication::processEvents();
        model->replaceFile(withRecords(2), "Rescan"); // nobody follows any more
        QCoreApplication::processEvents();
        QCOMPARE(model->file().records.size(), std::size_t{2});
    }

    // Saving takes snapshots on its own thread while the model keeps changing.
    void snapshotsFromAnotherThread() {
        ScanDocument document;
        auto model = document.model();
        std::atomic<bool> done = false;
        std::thread saver([&] {
            while (!done) {
                const ScanFile copy = document.snapshot();
                QVERIFY(copy.records.empty() || copy.records.size() == 50 ||
                        copy.records.size() == 60);
            }
        });
        for (int i = 0; i < 200; ++i) {
            model->replaceFile(withRecords(i % 2 ? 50 : 60), "Rescan");
            QCoreApplication::processEvents();
        }
        done = true;
        saver.join();
    }

    void savesAndOpensAPackage() {
        const QString package = temp.filePath("Scan.kestrana");
        ScanDocument(withRecords(4)).save(package.toStdString());
        const auto reopened = ScanDocument::open(package.toStdString());
        QVERIFY(reopened->snapshot() == withRecords(4));
    }
};

QTEST_GUILESS_MAIN(ScanDocumentTest)
#include "ScanDocumentTest.moc"
