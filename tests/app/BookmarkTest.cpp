#include "document/Bookmark.h"

#include "LibraryTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrana;

class BookmarkTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp;
    QString path(const QString& name) const { return temp.filePath(name); }

private slots:
    void resolvesTheSameFolder() {
        const QString folder = testing::makeFolder(path("Library.photoslibrary"));
        const auto created = Bookmark::create(folder);
        QVERIFY(created.data);
        const auto resolved = Bookmark::resolve(*created.data);
        QCOMPARE(resolved.path, folder);
        QVERIFY(!resolved.isStale);
        QVERIFY(resolved.error.isEmpty());
    }

    // Another folder under the same path is the remembered path, but must be remembered anew.
    void replacedFolderIsStale() {
        const QString folder = testing::makeFolder(path("Replaced"));
        const QByteArray data = *Bookmark::create(folder).data;
        QVERIFY(QDir().rename(folder, path("Replaced-old")));
        testing::makeFolder(folder);
        const auto resolved = Bookmark::resolve(data);
        QCOMPARE(resolved.path, folder);
        QVERIFY(resolved.isStale);
        QVERIFY(!Bookmark::resolve(*Bookmark::create(folder).data).isStale);
    }

    void failures_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");
        const QString gone = testing::makeFolder(path("Gone"));
        const QByteArray goneData = *Bookmark::create(gone).data;
        QDir(gone).removeRecursively();
        QTest::newRow("folder gone") << goneData << "The folder “Gone” could not be found.";

        const QString becameFile = testing::makeFolder(path("Became"));
        const QByteArray becameData = *Bookmark::create(becameFile).data;
        QDir(becameFile).removeRecursively();
        testing::makeFolder(temp.path(), {"Became"});
        QTest::newRow("now a file") << becameData << "“Became” is not a folder.";

        const QString damaged = "The saved reference to the library is damaged.";
        QTest::newRow("empty") << QByteArray() << damaged;
        QTest::newRow("other bytes") << QByteArray("not a bookmark at all, really") << damaged;
        QTest::newRow("header only") << goneData.left(20) << damaged;
    }
    void failures() {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        const auto resolved = Bookmark::resolve(data);
        QVERIFY(!resolved.path);
        QCOMPARE(resolved.error, error);
    }

    void creationNeedsAFolder() {
        const auto missing = Bookmark::create(path("Missing"));
        QVERIFY(!missing.data);
        QCOMPARE(missing.error, QString("The folder “Missing” could not be found."));
        // A regular file where a parent folder is expected.
        testing::makeFolder(temp.path(), {"plain"});
        const auto underFile = Bookmark::create(path("plain/child"));
        QVERIFY(!underFile.data);
        QCOMPARE(underFile.error, QString("The folder “child” could not be found."));
    }
};

QTEST_GUILESS_MAIN(BookmarkTest)
#include "BookmarkTest.moc"
