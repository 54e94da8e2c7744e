#include "shell/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kestrana;

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        name_ = folder_->filePath(QStringLiteral("instance"));
    }

    void aSecondLaunchHandsItsDocumentsOver_data() {
        QTest::addColumn<QStringList>("documents");
        QTest::newRow("documents") << QStringList{QStringLiteral("/photos/Trip.kestrana"),
                                                  QStringLiteral("/tmp/été 2024.json")};
        QTest::newRow("none: a window") << QStringList{};
    }

    void aSecondLaunchHandsItsDocumentsOver() {
        QFETCH(QStringList, documents);
        SingleInstance running(name_);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::documentsReceived);

        SingleInstance second(name_);
        QVERIFY(second.handOver(documents));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), documents);
    }

    void withNoInstanceRunningTheLaunchRunsItself() {
        SingleInstance first(name_);
        QVERIFY(!first.handOver({QStringLiteral("/photos/Trip.kestrana")}, 200));
        QVERIFY(first.listen());
    }

    // A crashed instance leaves its socket file behind.
    void aNameLeftBehindIsTakenOver() {
        QFile stale(name_);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance instance(name_);
        QVERIFY(!instance.handOver({}, 200));
        QVERIFY(instance.listen());
        SingleInstance later(name_);
        QVERIFY(later.handOver({}));
    }

    void aRunningInstanceIsNotDisplaced() {
        SingleInstance running(name_);
        QVERIFY(running.listen());
        SingleInstance other(name_);
        QVERIFY(!other.listen());
        QSignalSpy received(&running, &SingleInstance::documentsReceived);
        QVERIFY(SingleInstance(name_).handOver({QStringLiteral("/a.json")}));
        QVERIFY(received.wait(5000));
    }

    void messagesThatAreNotOursAreIgnored_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("open /etc/passwd\n");
        QTest::newRow("too long") << QByteArray(SingleInstance::maximumMessageSize + 10, 'x');
    }

    void messagesThatAreNotOursAreIgnored() {
        QFETCH(QByteArray, message);
        SingleInstance running(name_);
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::documentsReceived);
        QLocalSocket peer;
        peer.connectToServer(name_);
        QVERIFY(peer.waitForConnected(2000));
        peer.write(message);
        peer.flush();
        QTest::qWait(100);
        peer.disconnectFromServer();
        // A proper launch after it still gets through.
        QVERIFY(SingleInstance(name_).handOver({QStringLiteral("/a.json")}));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0][0].toStringList(), QStringList{QStringLiteral("/a.json")});
    }

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QString name_;
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
