#include "Aggregator.h"
#include "LibraryScanner.h"
#include "LibraryTestSupport.h"
#include "model/LibraryModel.h"
#include "model/WindowState.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QUndoStack>
#include <unistd.h>
#include <vector>

using namespace kestrana;

namespace {

// Every byte of every record, in order.
std::vector<std::string> lines(const tarnvik::RecordBlock& records) {
    std::vector<std::string> all;
    for (const tarnvik::MediaRecord& record : records) {
        all.push_back(record.tabSeparatedLine());
    }
    return all;
}

// What a first scan of the folder reads and counts.
struct FreshScan {
    std::vector<std::string> records;
    tarnvik::Aggregation aggregation;
};

FreshScan freshScan(const QString& folder) {
    const auto result =
        tarnvik::LibraryScanner::scanFolder(QFile::encodeName(folder).toStdString(), 4);
    return {lines(result.records),
            tarnvik::Aggregator::aggregate(result.records, readAggregationOptions())};
}

// Pictures of several cameras, with and without lens texts, and a Live Photo: a still and the
// clip that carries its content identifier.
const char* const sampleFiles[] = {
    "media/osxphotos-test-images/media_types/IMG_4580.HEIC",
    "media/osxphotos-test-images/media_types/IMG_4580.mov",
    "media/exiftool-t-images/Apple.jpg",
    "media/metadata-extractor-images/jpg/Issue 508.jpg",
    "media/exiftool-t-images/Canon.jpg",
    "media/exiftool-t-images/NikonD70.jpg",
    "media/exiftool-t-images/Pentax.jpg",
    "media/exiftool-t-images/Sony.jpg",
    "media/exiftool-t-images/GoPro.jpg",
    "media/exiftool-t-images/Panasonic.jpg",
};

} // namespace

class RescanChainTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder settings;
    testing::ModelFixture fixture;
    QString samples;
    QString library;
    QRandomGenerator random{20261217};
    int made = 0;

    // A new file of the library, a hard link to a sample; a Live Photo comes as its two files.
    void add(const QString& folder) {
        const int sample = random.bounded(int(std::size(sampleFiles)));
        const QString name = QStringLiteral("%1/n%2").arg(folder).arg(made++);
        if (sample <= 1) {
            link(0, name + ".HEIC");
            link(1, name + ".mov");
        } else {
            link(sample, name + ".jpg");
        }
    }

    void link(int sample, const QString& name) {
        const QString from = QDir(samples).filePath(QString::number(sample));
        if (::link(QFile::encodeName(from).constData(),
                   QFile::encodeName(QDir(library).filePath(name)).constData()) != 0) {
            qFatal("cannot link %s", qPrintable(name));
        }
    }

    QStringList filesOf(const QString& folder) const {
        QStringList files;
        for (const QString& name : QDir(QDir(library).filePath(folder)).entryList(QDir::Files)) {
            files << folder + "/" + name;
        }
        return files;
    }

    // Renames, overwrites, adds and deletes a few files here and there; Live Photo clips are
    // among them.
    void change() {
        QDir dir(library);
        const QStringList folders = {"a", "b", "c"};
        for (int edit = 0; edit < 12; ++edit) {
            const QString folder = folders[random.bounded(int(folders.size()))];
            const QStringList files = filesOf(folder);
            const QString file = files[random.bounded(int(files.size()))];
            switch (edit % 4) {
            case 0:
                QVERIFY(dir.rename(
                    file,
                    QStringLiteral("%1/r%2-%3").arg(folder).arg(made++).arg(file.section('/', 1))));
                break;
            case 1:
                QVERIFY(dir.remove(file));
                link(2 + random.bounded(int(std::size(sampleFiles)) - 2), file);
                break;
            case 2:
                add(folder);
                break;
            default:
                QVERIFY(dir.remove(file));
            }
        }
    }

private slots:
    void initTestCase() {
        testing::useSettingsIn(settings.path());
        const QString corpus = testing::corpusDir();
        if (corpus.isEmpty()) {
            QSKIP("the real-world fixtures are not here (KESTRANA_CORPUS_DIR)");
        }
        samples = fixture.path("samples");
        library = fixture.path("Library");
        QVERIFY(QDir().mkpath(samples));
        for (std::size_t i = 0; i < std::size(sampleFiles); ++i) {
            QVERIFY(QFile::copy(QDir(corpus).filePath(sampleFiles[i]),
                                QDir(samples).filePath(QString::number(i))));
        }
        for (const char* folder : {"a", "b", "c"}) {
            QVERIFY(QDir().mkpath(QDir(library).filePath(folder)));
            for (int i = 0; i < 150; ++i) {
                add(folder);
            }
        }
    }

    // Each rescan refers to the unchanged records of the one before and holds only what
    // changed; as the chain grows long its records are copied into a block of their own. After
    // every rescan, and back and forth through the steps, the model holds what a first scan of
    // the folder reads, counted as a first scan counts it.
    void aLongChainOfRescansOfAChangingLibrary() {
        auto model = fixture.makeModel(testing::fileWithLibrary(library));
        const tarnvik::AggregationOptions options = readAggregationOptions();
        std::vector<FreshScan> rounds;
        for (int round = 0; round <= 20; ++round) {
            if (round > 0) {
                change();
            }
            model->rescan();
            QVERIFY(testing::waitForScan(*model));
            rounds.push_back(freshScan(library));
            const auto counted = model->file().records.counted(options);
            QVERIFY2(counted, "counted while the scan read");
            QCOMPARE(lines(model->file().records.block()), rounds.back().records);
            QCOMPARE(*counted, rounds.back().aggregation);
            QCOMPARE(testing::countedAggregation(*model, options), rounds.back().aggregation);
        }
        QVERIFY(rounds.back().aggregation.livePhotoClips > 0);
        QCOMPARE(fixture.stack->count(), 21);
        for (int round = 19; round >= 0; --round) {
            fixture.stack->undo();
            QCOMPARE(lines(model->file().records.block()), rounds[round].records);
            QCOMPARE(testing::countedAggregation(*model, options), rounds[round].aggregation);
        }
        for (int round = 1; round <= 20; ++round) {
            fixture.stack->redo();
            QCOMPARE(lines(model->file().records.block()), rounds[round].records);
        }
        // The earlier steps gone, the latest list still holds all it refers to.
        fixture.stack->clear();
        QCOMPARE(lines(model->file().records.block()), rounds.back().records);
    }
};

QTEST_GUILESS_MAIN(RescanChainTest)
#include "RescanChainTest.moc"
