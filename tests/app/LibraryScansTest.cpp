#include "LibraryTestSupport.h"
#include "document/ScanDocument.h"
#include "model/LibraryModel.h"
#include "model/ScanThreads.h"
#include "model/SettingsStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QUndoStack>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <sqlite3.h>

using namespace kestrana;

namespace {

std::set<std::string> fileNames(const ScanFile& file) {
    std::set<std::string> names;
    for (const auto& r : file.records) {
        names.emplace(r.fileName);
    }
    return names;
}

std::set<std::string> fileNamesUnder(const QString& folder) {
    std::set<std::string> names;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        names.insert(QFileInfo(it.next()).fileName().toStdString());
    }
    return names;
}

QStringList numberedFiles(int count, const QString& extension) {
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << QStringLiteral("f%1.%2").arg(i).arg(extension);
    }
    return files;
}

// A Photos library whose assets are the rows of `assets`, a query of the asset table's columns.
QString makePhotosLibrary(const QString& library, const QByteArray& assets) {
    const QString database = testing::makeFolder(library + "/database") + "/Photos.sqlite";
    QFile::remove(database);
    sqlite3* connection = nullptr;
    sqlite3_open(QFile::encodeName(database).constData(), &connection);
    const QByteArray schema =
        "CREATE TABLE ZEXTENDEDATTRIBUTES (Z_PK, ZCAMERAMAKE, ZCAMERAMODEL, ZLENSMODEL, ZAPERTURE,"
        " ZFOCALLENGTH, ZFOCALLENGTHIN35MM, ZTIMEZONEOFFSET);"
        "CREATE VIEW ZASSET (Z_PK, ZFILENAME, ZKIND, ZTRASHEDSTATE, ZHIDDEN, ZSAVEDASSETTYPE,"
        " ZDATECREATED, ZUNIFORMTYPEIDENTIFIER, ZEXTENDEDATTRIBUTES) AS " +
        assets;
    const int made = sqlite3_exec(connection, schema.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(connection);
    return made == SQLITE_OK ? library : QString();
}

// A Photos library whose assets never end, all in the trash so that a read going on keeps
// nothing: its database read ends only when it is stopped.
QString makeEndlessLibrary(const QString& library) {
    return makePhotosLibrary(
        library, "WITH RECURSIVE asset(id) AS (VALUES (1) UNION ALL SELECT id + 1 FROM asset)"
                 " SELECT id, 'a.heic', 0, 1, 0, 0, 0.0, 'public.heic', NULL FROM asset");
}

// A Photos library of one picture, named `name`.
QString makeLibraryOf(const QString& library, const QByteArray& name) {
    return makePhotosLibrary(library,
                             "SELECT 1, '" + name + "', 0, 0, 0, 0, 0.0, 'public.jpeg', NULL");
}

void setLibrarySource(const char* text) {
    SettingsStore::shared().setValue("librarySource", text);
}

} // namespace

class LibraryScansTest : public QObject {
    Q_OBJECT

    testing::SettingsFolder settings;
    QTemporaryDir tempRoot; // the process's temporary folder, to watch the database work folders
    testing::ModelFixture fixture;

    QString fixtureLibrary() const {
        const QString corpus = testing::corpusDir();
        const QString library = corpus + "/photos-libraries/osxphotos/Test-14.0.0.photoslibrary";
        return !corpus.isEmpty() && QFileInfo(library).isDir() ? library : QString();
    }

    QStringList workFolders() const {
        return QDir(tempRoot.path()).entryList({"kestrana-db-*"}, QDir::AllEntries | QDir::Hidden);
    }

private slots:
    void initTestCase() {
        testing::useSettingsIn(settings.path());
        qputenv("TMPDIR", QFile::encodeName(tempRoot.path()));
    }
    void init() {
        fixture = testing::ModelFixture();
        SettingsStore::shared().remove("librarySource");
    }

    void progressSteps_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<QList<qint64>>("updates"); // the `done` values after (0, total)
        QTest::newRow("250") << 250 << QList<qint64>{100, 200, 250};
        QTest::newRow("99") << 99 << QList<qint64>{99};
        QTest::newRow("0") << 0 << QList<qint64>{};
    }
    void progressSteps() {
        QFETCH(int, files);
        QFETCH(QList<qint64>, updates);
        const QString folder =
            testing::makeFolder(fixture.path("Notes"), numberedFiles(files, "txt"));
        auto model = fixture.makeModel(testing::fileWithLibrary(folder));
        std::vector<std::optional<ScanProgress>> seen;
        connect(model.get(), &LibraryModel::progressChanged, this,
                [&] { seen.push_back(model->progress()); });
        model->rescan();
        QCOMPARE(model->phase(), QString("Listing files…"));
        QVERIFY(testing::waitForScan(*model));

        QCOMPARE(seen.size(), std::size_t(updates.size() + 3));
        QVERIFY(seen[0] == (ScanProgress{0, 0}));
        QVERIFY(seen[1] == (ScanProgress{0, files}));
        QVERIFY(!seen.back());
        // The workers race, so the updates may come in any order, but all before the end.
        QList<qint64> done;
        for (std::size_t i = 2; i + 1 < seen.size(); ++i) {
            QVERIFY(seen[i] && seen[i]->total == files);
            done << seen[i]->done;
        }
        std::sort(done.begin(), done.end());
        QCOMPARE(done, updates);

        QVERIFY(model->file().records.empty());
        QCOMPARE(model->file().scan->source, QString("files"));
        QCOMPARE(fixture.stack->count(), 1);
        fixture.stack->undo();
        QVERIFY(!model->file().scan);
    }

    void photosLibraryFromDatabaseOrFiles() {
        const QString library = fixtureLibrary();
        if (library.isEmpty()) {
            QSKIP("the Photos library fixtures are not here (KESTRANA_CORPUS_DIR)");
        }
        auto model = fixture.makeModel(testing::fileWithLibrary(library));
        QVERIFY(model->usesPhotosDatabase());
        model->rescan();
        QCOMPARE(model->phase(), QString("Reading the Photos database…"));
        QVERIFY(testing::waitForScan(*model));
        // 16 assets, of which 2 trashed and 1 hidden.
        QCOMPARE(model->file().scan->source, QString("photosDatabase"));
        QCOMPARE(model->file().records.size(), std::size_t{13});
        QVERIFY(fileNames(model->file()).count("7783E8E6-9CAC-40F3-BE22-81FB7051C266.heic"));
        QVERIFY(!model->sourceNotice());
        QVERIFY(workFolders().isEmpty());

        setLibrarySource("files");
        QVERIFY(!model->usesPhotosDatabase());
        QCOMPARE(model->scanRoot(), library + "/originals");
        model->rescan();
        QVERIFY(testing::waitForScan(*model));
        QCOMPARE(model->file().scan->source, QString("files"));
        QCOMPARE(fileNames(model->file()), fileNamesUnder(library + "/originals"));
    }

    void theWindowIsNotBlockedByAScan() {
        const QString library = fixtureLibrary();
        if (library.isEmpty()) {
            QSKIP("the Photos library fixtures are not here (KESTRANA_CORPUS_DIR)");
        }
        setLibrarySource("files");
        auto model = fixture.makeModel(testing::fileWithLibrary(library));
        int updatesBeforeEnd = 0;
        connect(model.get(), &LibraryModel::progressChanged, this,
                [&] { updatesBeforeEnd += model->progress() ? 1 : 0; });
        model->rescan();
        // rescan() has returned; the listing, the reading and the results are still to come,
        // each through the event loop.
        QVERIFY(model->progress() == (ScanProgress{0, 0}));
        QVERIFY(model->file().records.empty());
        QVERIFY(testing::waitForScan(*model));
        QVERIFY(updatesBeforeEnd >= 3); // start, listed total, last file
        QVERIFY(!model->file().records.empty());
    }

    void unusableDatabaseFallsBackToFiles() {
        const QString library = testing::makeFolder(fixture.path("Broken.photoslibrary"),
                                                    {"database/Photos.sqlite", "originals/A/a.mov",
                                                     "originals/B/b.mov", "resources/c.mov"});
        QFile database(library + "/database/Photos.sqlite");
        QVERIFY(database.open(QIODevice::WriteOnly));
        database.write(QByteArray(4096, 'x'));
        database.close();

        auto model = fixture.makeModel(testing::fileWithLibrary(library));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^photos database unusable: .+"));
        model->rescan();
        QVERIFY(testing::waitForScan(*model));
        QVERIFY(model->sourceNotice());
        QVERIFY(QRegularExpression("^The Photos database could not be used \\(.+\\); files were "
                                   "scanned instead\\.$")
                    .match(*model->sourceNotice())
                    .hasMatch());
        QCOMPARE(model->file().scan->source, QString("files"));
        QCOMPARE(fileNames(model->file()), (std::set<std::string>{"a.mov", "b.mov"}));
        QVERIFY(workFolders().isEmpty());
        QCOMPARE(fixture.stack->count(), 1);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^photos database unusable: .+"));
        model->rescan();
        QVERIFY(!model->sourceNotice()); // cleared as the next scan starts
        QVERIFY(testing::waitForScan(*model));
    }

    void plainFolderIsReadAsFiles() {
        setLibrarySource("photosDatabase");
        const QString folder = testing::makeFolder(fixture.path("Plain"), {"a.mov", "sub/b.mov"});
        auto model = fixture.makeModel(testing::fileWithLibrary(folder));
        QVERIFY(!model->usesPhotosDatabase());
        QCOMPARE(model->scanRoot(), folder); // no "originals": the whole folder
        model->rescan();
        QVERIFY(testing::waitForScan(*model));
        QCOMPARE(fileNames(model->file()), (std::set<std::string>{"a.mov", "b.mov"}));
        QVERIFY(!model->sourceNotice());
    }

    // Rescanning an unchanged library must not add a block of records per undo step; a rescan
    // that finds a change gives the new records, refers to the unchanged ones where they are,
    // and Undo and Redo switch between the blocks.
    void aRescanOfAnUnchangedLibraryKeepsItsBlock() {
        const QString folder =
            testing::makeFolder(fixture.path("Same"), {"a.mov", "sub/b.mov", "c.mov"});
        auto model = fixture.makeModel(testing::fileWithLibrary(folder));
        model->rescan();
        QVERIFY(testing::waitForScan(*model));
        RecordList first = model->file().records;

        model->rescan();
        QVERIFY(testing::waitForScan(*model));
        QVERIFY(model->file().records.sharesBlockWith(first));
        QCOMPARE(fixture.stack->count(), 2);

        QVERIFY(QDir(folder).rename("sub/b.mov", "sub/b0.mov"));
        model->rescan();
        QVERIFY(testing::waitForScan(*model));
        RecordList changed = model->file().records;
        QVERIFY(!changed.sharesBlockWith(first));
        QCOMPARE(fileNames(model->file()), (std::set<std::string>{"a.mov", "b0.mov", "c.mov"}));
        // Only the renamed file's record differs, where it stands; the others are the first
        // scan's records themselves.
        QCOMPARE(changed.size(), first.size());
        for (std::size_t i = 0; i < changed.size(); ++i) {
            QCOMPARE(&changed[i] == &first[i], first[i].fileName != "b.mov");
        }

        fixture.stack->undo();
        QVERIFY(model->file().records.sharesBlockWith(first));
        fixture.stack->redo();
        QVERIFY(model->file().records.sharesBlockWith(changed));

        // Many rescans, each referring to the one before, keep what they refer to after every
        // earlier list has gone.
        for (int i = 1; i <= 12; ++i) {
            QVERIFY(QDir(folder).rename(QStringLiteral("sub/b%1.mov").arg(i - 1),
                                        QStringLiteral("sub/b%1.mov").arg(i)));
            model->rescan();
            QVERIFY(testing::waitForScan(*model));
        }
        fixture.stack->clear();
        first = changed = RecordList();
        QCOMPARE(fileNames(model->file()), (std::set<std::string>{"a.mov", "b12.mov", "c.mov"}));
    }

    // A name spelled in another Unicode form names another file: the rescan gives its record the
    // new bytes, where the record read before would name a file that is no longer there.
    void aRenameToAnotherUnicodeFormIsARename_data() {
        QTest::addColumn<bool>("fromDatabase");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray composed = "caf\xC3\xA9.jpg";
        const QByteArray decomposed = "cafe\xCC\x81.jpg";
        for (const bool fromDatabase : {false, true}) {
            const char* source = fromDatabase ? "Photos database" : "files";
            QTest::addRow("%s, composed to decomposed", source)
                << fromDatabase << composed << decomposed;
            QTest::addRow("%s, decomposed to composed", source)
                << fromDatabase << decomposed << composed;
        }
    }
    void aRenameToAnotherUnicodeFormIsARename() {
        QFETCH(bool, fromDatabase);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        const QString library = fixture.path("Cafe.photoslibrary");
        const QByteArray originals = QFile::encodeName(testing::makeFolder(library + "/originals"));
        const auto name = [&](const QByteArray& fileName) {
            if (fromDatabase) {
                QVERIFY(!makeLibraryOf(library, fileName).isEmpty());
            } else {
                QFile picture(QFile::decodeName(originals + "/" + fileName));
                QVERIFY(picture.open(QIODevice::WriteOnly));
                picture.write("\xFF\xD8\xFF\xD9"); // a JPEG without metadata
            }
        };
        name(before);
        if (!fromDatabase) {
            setLibrarySource("files");
        }
        auto model = fixture.makeModel(testing::fileWithLibrary(library));
        model->rescan();
        QVERIFY(testing::waitForScan(*model));
        QCOMPARE(fileNames(model->file()), std::set<std::string>{before.toStdString()});

        if (fromDatabase) {
            name(after);
        } else {
            QCOMPARE(std::rename((originals + "/" + before).constData(),
                                 (originals + "/" + after).constData()),
                     0);
        }
        model->rescan();
        QVERIFY(testing::waitForScan(*model));
        QCOMPARE(model->file().scan->source, QString(fromDatabase ? "photosDatabase" : "files"));
        QCOMPARE(fileNames(model->file()), std::set<std::string>{after.toStdString()});
        QCOMPARE(fixture.stack->count(), 2);
    }

    // A library that cannot be read when its scan starts says why in the user's language, not in
    // the system's words.
    void anUnreadableLibrarySaysWhyInTheUsersLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("message");
        struct Reason {
            const char* name;
            const char* problem;
            QString english;
            QString french;
        };
        const Reason reasons[] = {
            {"gone", "gone", "The folder “Photos” could not be found.",
             "Le dossier «\u00a0Photos\u00a0» est introuvable."},
            {"now a file", "file", "“Photos” is not a folder.",
             "«\u00a0Photos\u00a0» n’est pas un dossier."},
            {"no permission", "denied", "You do not have permission to open the folder “Photos”.",
             "Vous n’avez pas l’autorisation d’ouvrir le dossier «\u00a0Photos\u00a0»."},
        };
        for (const Reason& reason : reasons) {
            QTest::addRow("%s, English", reason.name)
                << "en" << reason.problem << "The library could not be opened: " + reason.english;
            QTest::addRow("%s, French", reason.name)
                << "fr" << reason.problem
                << "La bibliothèque n’a pas pu être ouverte\u00a0: " + reason.french;
        }
    }
    void anUnreadableLibrarySaysWhyInTheUsersLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, problem);
        QFETCH(QString, message);
        QTranslator translator;
        QVERIFY(translator.load("kestrana_" + language, ":/i18n"));
        QCoreApplication::installTranslator(&translator);
        const QString folder = testing::makeFolder(fixture.path("Photos"), {"a.mov"});
        auto model = fixture.makeModel(testing::fileWithLibrary(folder));
        QVERIFY(QDir(folder).removeRecursively());
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        if (problem == "file") {
            testing::makeFolder(fixture.temp->path(), {"Photos"});
        } else if (problem == "denied") {
            testing::makeFolder(folder);
            QVERIFY(QFile::setPermissions(folder, {}));
            if (QDir(folder).isReadable()) {
                QSKIP("this user reads every folder, whatever its permissions");
            }
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^library unreadable: "));
        model->rescan();
        QVERIFY(testing::waitForScan(*model));
        QCOMPARE(model->errorMessage().value_or(QString()), message);
        QVERIFY(!model->file().scan);
    }

    // Records read from one folder never land in the scan file of another.
    void libraryChangedDuringAScan() {
        const QString first = testing::makeFolder(fixture.path("First"), numberedFiles(300, "mov"));
        const QString second = testing::makeFolder(fixture.path("Second"), {"second.mov"});
        auto model = fixture.makeModel();
        fixture.panels->openAnswer = first;
        model->chooseLibrary();
        fixture.panels->openAnswer = second; // in the same turn: the first scan has not ended
        model->chooseLibrary();
        QVERIFY(testing::waitForScan(*model));
        QCOMPARE(model->file().library->path, second);
        QCOMPARE(fileNames(model->file()), (std::set<std::string>{"second.mov"}));
        QCOMPARE(fixture.stack->count(), 3); // two choices and the second folder's scan

        // Back to the first folder while the second is scanned again.
        model->rescan();
        fixture.stack->undo();
        fixture.stack->undo();
        QCOMPARE(model->file().library->path, first);
        QVERIFY(testing::waitForScan(*model));
        QCOMPARE(model->file().library->path, first);
        QCOMPARE(model->file().records.size(), std::size_t{300});
    }

    // A scan whose document has gone (its window closed) or that runs when the application
    // quits stops, and nothing of it reaches the model.
    void aScanStopsWithItsDocumentAndAtQuit_data() {
        QTest::addColumn<bool>("quit");
        QTest::newRow("window closed") << false;
        QTest::newRow("quit") << true;
    }

    void aScanStopsWithItsDocumentAndAtQuit() {
        QFETCH(bool, quit);
        const QString folder = testing::makeFolder(fixture.path("Big"), numberedFiles(300, "mov"));
        auto document = std::make_unique<ScanDocument>(testing::fileWithLibrary(folder));
        auto model = document->model();
        model->setUndoStack(fixture.stack.get());
        QPointer<LibraryModel> watch(model.get());
        int changes = 0;
        QObject receiver;
        connect(model.get(), &LibraryModel::fileChanged, &receiver, [&] { ++changes; });
        model->rescan();
        if (quit) {
            ScanThreads::shared().stopAll(); // what the application runs as it quits
            QVERIFY(!watch.isNull());
            QCoreApplication::sendPostedEvents(); // the scan's completion, had it any
            QVERIFY(model->file().records.empty());
        } else {
            fixture.stack.reset();
            document.reset();
            model.reset();
            QVERIFY(watch); // held by its scan until the scan lets go
            QTRY_VERIFY(watch.isNull());
        }
        QCOMPARE(changes, 0);
        QVERIFY(!fixture.stack || fixture.stack->count() == 0);
    }

    // The same for a read of the Photos database, stopped in the middle: the quit or the
    // window's end does not wait for the read to finish, and its work folder is gone.
    void aDatabaseReadStopsWithItsDocumentAndAtQuit_data() {
        aScanStopsWithItsDocumentAndAtQuit_data();
    }

    void aDatabaseReadStopsWithItsDocumentAndAtQuit() {
        QFETCH(bool, quit);
        const QString library = makeEndlessLibrary(fixture.path("Endless.photoslibrary"));
        QVERIFY(!library.isEmpty());
        auto document = std::make_unique<ScanDocument>(testing::fileWithLibrary(library));
        auto model = document->model();
        model->setUndoStack(fixture.stack.get());
        QVERIFY(model->usesPhotosDatabase());
        QPointer<LibraryModel> watch(model.get());
        int changes = 0;
        QObject receiver;
        connect(model.get(), &LibraryModel::fileChanged, &receiver, [&] { ++changes; });
        QTest::ignoreMessage(QtInfoMsg, "photos database read stopped");
        model->rescan();
        QTRY_VERIFY(!workFolders().isEmpty()); // the read is under way
        if (quit) {
            ScanThreads::shared().stopAll();
            QCoreApplication::sendPostedEvents();
            QVERIFY(model->file().records.empty());
            QVERIFY(!model->sourceNotice()); // no fallback to the files either
        } else {
            fixture.stack.reset();
            document.reset();
            model.reset();
            QTRY_VERIFY_WITH_TIMEOUT(watch.isNull(), 60000);
        }
        QCOMPARE(changes, 0);
        QVERIFY(workFolders().isEmpty());
    }
};

QTEST_GUILESS_MAIN(LibraryScansTest)
#include "LibraryScansTest.moc"
