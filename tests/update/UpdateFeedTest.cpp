// Reading the update feed (all or nothing, schema first), its accessors, and the choice of
// the release to offer.
#include "UpdateFeed.h"

#include "UpdateDecision.h"

#include <QTest>

using namespace brisolde;

namespace {

Release release(qint64 build, const QString& minimum) {
    return Release{QStringLiteral("v%1").arg(build),
                   build,
                   minimum,
                   QStringLiteral("2025-03-14"),
                   QUrl(QStringLiteral("https://updates.example/%1.tar.gz").arg(build)),
                   std::nullopt,
                   std::nullopt};
}

// JSON written with single quotes, which read better here.
QByteArray json(const char* text) {
    return QByteArray(text).replace('\'', '"');
}

// A feed document around release objects given as JSON text.
QByteArray withRelease(const char* releaseJson) {
    return json("{'schema':1,'app':'Kestrana','releases':[") + json(releaseJson) + "]}";
}

const char* const goodRelease =
    "{'version':'2.1','build':12,'minimumSystemVersion':'26','date':'2025-03-14',"
    "'url':'https://updates.example/k.tar.gz'}";

// "ok", "malformed" or "unsupported N".
QString verdict(const std::variant<UpdateFeed, UpdateFeedError>& result) {
    if (std::holds_alternative<UpdateFeed>(result)) {
        return QStringLiteral("ok");
    }
    const auto& error = std::get<UpdateFeedError>(result);
    if (error.kind == UpdateFeedError::Kind::malformed) {
        return error.description.isEmpty() ? QStringLiteral("malformed without description")
                                           : QStringLiteral("malformed");
    }
    return QStringLiteral("unsupported %1").arg(error.schema);
}

} // namespace

class UpdateFeedTest : public QObject {
    Q_OBJECT

private slots:
    void decodesAllOrNothing_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("expected");

        QTest::newRow("full release") << withRelease(goodRelease) << "ok";
        QTest::newRow("no releases") << json("{'schema':1,'app':'','releases':[]}") << "ok";
        QTest::newRow("unknown keys ignored")
            << json("{'schema':1,'app':'K','releases':[],'extra':{'a':[1]}}") << "ok";
        QTest::newRow("whole number written with a fraction")
            << json("{'schema':1.0,'app':'K','releases':[]}") << "ok";
        QTest::newRow("schema 2 is unsupported even when unreadable otherwise")
            << json("{'schema':2}") << "unsupported 2";
        QTest::newRow("negative schema")
            << json("{'schema':-1,'app':'K','releases':[]}") << "unsupported -1";
        QTest::newRow("no schema") << json("{'app':'K','releases':[]}") << "malformed";
        QTest::newRow("schema as text")
            << json("{'schema':'1','app':'K','releases':[]}") << "malformed";
        QTest::newRow("schema with a fraction")
            << json("{'schema':1.5,'app':'K','releases':[]}") << "malformed";
        QTest::newRow("no app") << json("{'schema':1,'releases':[]}") << "malformed";
        QTest::newRow("null app") << json("{'schema':1,'app':null,'releases':[]}") << "malformed";
        QTest::newRow("no releases key") << json("{'schema':1,'app':'K'}") << "malformed";
        QTest::newRow("releases not a list")
            << json("{'schema':1,'app':'K','releases':{}}") << "malformed";
        QTest::newRow("release not an object") << withRelease("12") << "malformed";
        QTest::newRow("build with a fraction")
            << withRelease("{'version':'2','build':12.5,'minimumSystemVersion':'26',"
                           "'date':'d','url':'https://a.example/'}")
            << "malformed";
        QTest::newRow("build as text")
            << withRelease("{'version':'2','build':'12','minimumSystemVersion':'26',"
                           "'date':'d','url':'https://a.example/'}")
            << "malformed";
        QTest::newRow("build beyond 64 bits")
            << withRelease("{'version':'2','build':1e30,'minimumSystemVersion':'26',"
                           "'date':'d','url':'https://a.example/'}")
            << "malformed";
        QTest::newRow("missing date")
            << withRelease("{'version':'2','build':12,'minimumSystemVersion':'26',"
                           "'url':'https://a.example/'}")
            << "malformed";
        QTest::newRow("url that does not parse")
            << withRelease("{'version':'2','build':12,'minimumSystemVersion':'26',"
                           "'date':'d','url':'https://a.example/a b'}")
            << "malformed";
        QTest::newRow("empty url")
            << withRelease(
                   "{'version':'2','build':12,'minimumSystemVersion':'26','date':'d','url':''}")
            << "malformed";
        QTest::newRow("notes that do not parse")
            << withRelease("{'version':'2','build':12,'minimumSystemVersion':'26','date':'d',"
                           "'url':'https://a.example/','notes':'https://a.example/%zz'}")
            << "malformed";
        QTest::newRow("url with a lone surrogate")
            << withRelease("{'version':'2','build':12,'minimumSystemVersion':'26','date':'d',"
                           "'url':'https://a.example/\\ud800'}")
            << "malformed";
        QTest::newRow("notes of the wrong type")
            << withRelease("{'version':'2','build':12,'minimumSystemVersion':'26','date':'d',"
                           "'url':'https://a.example/','notes':5}")
            << "malformed";
        QTest::newRow("sha256 of the wrong type")
            << withRelease("{'version':'2','build':12,'minimumSystemVersion':'26','date':'d',"
                           "'url':'https://a.example/','sha256':false}")
            << "malformed";
        QTest::newRow("unparseable minimum and date are accepted")
            << withRelease("{'version':'2','build':12,'minimumSystemVersion':'later',"
                           "'date':'soon','url':'https://a.example/'}")
            << "ok";
        QTest::newRow("not JSON") << QByteArray("schema: 1") << "malformed";
        QTest::newRow("empty") << QByteArray() << "malformed";
        QTest::newRow("top level list") << json("[{'schema':1}]") << "malformed";
        QTest::newRow("text after the document")
            << json("{'schema':1,'app':'K','releases':[]} x") << "malformed";
        QTest::newRow("invalid UTF-8")
            << QByteArray("{\"schema\":1,\"app\":\"\xff\",\"releases\":[]}") << "malformed";
    }

    void decodesAllOrNothing() {
        QFETCH(QByteArray, document);
        QTEST(verdict(UpdateFeed::decode(document)), "expected");
    }

    void readsEveryField() {
        const QByteArray document = withRelease(
            "{'version':'2.1','build':12,'minimumSystemVersion':'26.1','date':'2025-03-14',"
            "'url':'https://updates.example/k.tar.gz','notes':'https://updates.example/n',"
            "'sha256':'abc'},"
            "{'version':'2.0','build':11,'minimumSystemVersion':'26','date':'2025-01-02',"
            "'url':'https://updates.example/j.tar.gz','notes':null,'sha256':null}");
        const auto decoded = UpdateFeed::decode(document);
        QCOMPARE(verdict(decoded), QStringLiteral("ok"));
        const UpdateFeed expected{
            1,
            QStringLiteral("Kestrana"),
            {Release{"2.1", 12, "26.1", "2025-03-14", QUrl("https://updates.example/k.tar.gz"),
                     QUrl("https://updates.example/n"), QStringLiteral("abc")},
             Release{"2.0", 11, "26", "2025-01-02", QUrl("https://updates.example/j.tar.gz"),
                     std::nullopt, std::nullopt}}};
        QVERIFY(std::get<UpdateFeed>(decoded) == expected);
    }

    void writesKeysInFieldOrder() {
        UpdateFeed feed{1, QStringLiteral("K\"\\\n"), {release(12, "26")}};
        feed.releases.first().notes = QUrl("https://updates.example/n");
        const QByteArray expected =
            "{\"schema\":1,\"app\":\"K\\\"\\\\\\u000a\",\"releases\":["
            "{\"version\":\"v12\",\"build\":12,\"minimumSystemVersion\":\"26\","
            "\"date\":\"2025-03-14\",\"url\":\"https://updates.example/12.tar.gz\","
            "\"notes\":\"https://updates.example/n\"}]}";
        QCOMPARE(feed.toJson(), expected);
    }

    void readsBackWhatItWrites() {
        const QByteArray document =
            withRelease("{'version':'\\ud800 lone','build':-7,'minimumSystemVersion':'\\u0007',"
                        "'date':'\\ud83d\\ude00','url':'https://updates.example/a#b#c',"
                        "'notes':'https://updates.example/%C3%A9/%2F?q=%26#x','sha256':'\u00e9'}");
        const auto decoded = UpdateFeed::decode(document);
        QCOMPARE(verdict(decoded), QStringLiteral("ok"));
        const UpdateFeed& feed = std::get<UpdateFeed>(decoded);
        QCOMPARE(feed.releases.first().version, QString(QChar(0xd800)) + " lone");
        const auto again = UpdateFeed::decode(feed.toJson());
        QCOMPARE(verdict(again), QStringLiteral("ok"));
        QVERIFY(std::get<UpdateFeed>(again) == feed);
    }

    void findsReleases() {
        const UpdateFeed feed{1, "K", {release(5, "26"), release(9, "26"), release(9, "27")}};
        QCOMPARE(feed.latest()->minimumSystemVersion, QStringLiteral("26"));
        QCOMPARE(feed.release(9)->minimumSystemVersion, QStringLiteral("26"));
        QVERIFY(!feed.release(7));
        QVERIFY(!UpdateFeed{}.latest());
        const QList<Release> sorted = feed.sortedReleases();
        QCOMPARE(sorted.size(), 3);
        QCOMPARE(sorted[0].minimumSystemVersion, QStringLiteral("26"));
        QCOMPARE(sorted[1].minimumSystemVersion, QStringLiteral("27"));
        QCOMPARE(sorted[2].build, qint64(5));
    }

    void readsReleaseDatesAndMinimums() {
        Release r = release(1, "26");
        QCOMPARE(r.releaseDate(),
                 std::optional(QDateTime(QDate(2025, 3, 14), QTime(0, 0), Qt::UTC)));
        for (const char* text :
             {"14/03/2025", "2025-3-14", "2025-02-30", "2025-03-14T10:00:00Z", ""}) {
            r.date = QString::fromLatin1(text);
            QVERIFY2(!r.releaseDate(), text);
        }
        QVERIFY(release(1, "26").isSupported(SystemVersion{26, 0, 0}));
        QVERIFY(!release(1, "26.0.1").isSupported(SystemVersion{26, 0, 0}));
        QVERIFY(!release(1, "x").isSupported(SystemVersion{99, 0, 0}));
    }

    void decidesTheOutcome_data() {
        QTest::addColumn<QList<Release>>("releases");
        QTest::addColumn<qint64>("skipped"); // 0: none
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("build"); // of the outcome's release; 0: none

        using Kind = UpdateOutcome::Kind;
        // Running build 10 on system 26.0 throughout.
        QTest::newRow("no releases")
            << QList<Release>{} << qint64(0) << int(Kind::upToDate) << qint64(0);
        QTest::newRow("same build is not newer")
            << QList{release(10, "26")} << qint64(0) << int(Kind::upToDate) << qint64(0);
        QTest::newRow("newest runnable") << QList{release(11, "26"), release(12, "26")} << qint64(0)
                                         << int(Kind::available) << qint64(12);
        QTest::newRow("skipped newest hides the older")
            << QList{release(12, "26"), release(11, "26")} << qint64(12) << int(Kind::skipped)
            << qint64(12);
        QTest::newRow("skipping an older one changes nothing")
            << QList{release(12, "26"), release(11, "26")} << qint64(11) << int(Kind::available)
            << qint64(12);
        QTest::newRow("unrunnable: the lowest minimum")
            << QList{release(12, "28"), release(11, "27")} << qint64(0)
            << int(Kind::availableButUnsupported) << qint64(11);
        QTest::newRow("unrunnable, equal minimums: the higher build")
            << QList{release(11, "27"), release(12, "27.0")} << qint64(0)
            << int(Kind::availableButUnsupported) << qint64(12);
        QTest::newRow("skip plays no part when nothing runs")
            << QList{release(12, "27")} << qint64(12) << int(Kind::availableButUnsupported)
            << qint64(12);
        QTest::newRow("no minimum parses: the highest build")
            << QList{release(11, "x"), release(12, "later")} << qint64(0)
            << int(Kind::availableButUnsupported) << qint64(12);
        QTest::newRow("unparseable minimum passed over")
            << QList{release(12, "x"), release(11, "26")} << qint64(0) << int(Kind::available)
            << qint64(11);
        QTest::newRow("parseable minimum preferred when nothing runs")
            << QList{release(13, "x"), release(12, "30"), release(11, "29")} << qint64(0)
            << int(Kind::availableButUnsupported) << qint64(11);
        QTest::newRow("minimum with a patch above the system")
            << QList{release(12, "26.0.1")} << qint64(0) << int(Kind::availableButUnsupported)
            << qint64(12);
    }

    void decidesTheOutcome() {
        QFETCH(QList<Release>, releases);
        QFETCH(qint64, skipped);
        QFETCH(int, kind);
        QFETCH(qint64, build);
        const UpdateOutcome outcome =
            UpdateDecision::decide(UpdateFeed{1, "K", releases}, 10, SystemVersion{26, 0, 0},
                                   skipped ? std::optional(skipped) : std::nullopt);
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.release ? outcome.release->build : 0, build);
    }

    void equalBuildsKeepDocumentOrder() {
        Release first = release(12, "26");
        Release second = release(12, "26");
        second.version = QStringLiteral("second");
        const UpdateOutcome outcome =
            UpdateDecision::decide(UpdateFeed{1, "K", {first, second}}, 10, {26, 0, 0}, {});
        QVERIFY(outcome == UpdateOutcome::available(first));
    }
};

QTEST_GUILESS_MAIN(UpdateFeedTest)
#include "UpdateFeedTest.moc"
