/*
 * Tests how a ScanFile is turned into JSON text and read back. encoded() must match the golden
 * bytes in sampleBytes exactly, and a round trip must keep every value except the fraction of a
 * second. The tests also pin down what decode accepts, and which DocumentError code and
 * description it throws for what it refuses. A record read inside a document must decode the same
 * as MediaRecord::fromJson on that record's own object, and ScanFileParser must keep only what
 * decoding reads. decodeError turns a thrown error into a value, so the data-driven slots can
 * check its code and text row by row.
 */
#include "document/ScanFile.h"

#include "JsonFields.h"
#include "document/DocumentError.h"
#include "document/ScanFileParser.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace kestrana;
using namespace std::chrono;

// Registers DocumentError::Code as a meta-type so that Qt can carry it in a QVariant.
Q_DECLARE_METATYPE(DocumentError::Code)

namespace {

// Sets every text member and each numeric member, so the golden bytes cover the encoding of each
// kind of field.
tarnvik::MediaRecord iphoneRecord() {
    tarnvik::MediaRecord r;
    r.fileName = "IMG_0001.HEIC";
    r.mimeType = "image/heic";
    r.make = "Apple";
    r.model = "iPhone 15 Pro";
    r.lensMake = "Apple";
    r.lensModel = "iPhone 15 Pro back triple camera 6.765mm f/1.78";
    r.lensInfo = "2.22-9mm f/1.78-2.8";
    r.focalLength = 6.765;
    r.focalLength35 = 24;
    r.fNumber = 1.78;
    r.dateTimeOriginal = "2024:05:01 18:22:05";
    r.contentIdentifier = "5A3F0C1E-7B2D-4E9A-9C1B-2F6D8E4A1B3C";
    return r;
}

// The file behind sampleBytes: encoded() of this must give exactly those bytes.
ScanFile sampleFile() {
    ScanFile file;
    // The explicit length of 6 keeps the leading zero byte, which a C-string constructor would
    // read as the end of the text.
    file.library = ScanFile::Library{"Photos Library", "/home/ana/Pictures/Photos Library",
                                     QByteArray("\x00\x01\xfe\xff"
                                                "bm",
                                                6)};
    // The 750 ms are not written: sampleBytes holds 09:30:00Z, so decoding it gives a date 750 ms
    // earlier than this file's.
    file.scan =
        ScanFile::Scan{sys_days(2024y / May / 1) + 9h + 30min + 750ms, 12.5, "photosDatabase"};
    // Only two texts are set here. In sampleBytes this record has no keys at all for its unset
    // numbers, but writes "" for each unset text.
    tarnvik::MediaRecord movie;
    movie.fileName = "clip.mov";
    movie.mimeType = "video/quicktime";
    file.records = {iphoneRecord(), movie};
    return file;
}

// The expected bytes: slashes are escaped as \/, the bookmark is Base64, and the date is UTC to
// whole seconds.
const char* const sampleBytes =
    R"({"formatVersion":1,"library":{"bookmark":"AAH+\/2Jt","name":"Photos Library",)"
    R"("path":"\/home\/ana\/Pictures\/Photos Library"},"records":[)"
    R"({"contentIdentifier":"5A3F0C1E-7B2D-4E9A-9C1B-2F6D8E4A1B3C",)"
    R"("dateTimeOriginal":"2024:05:01 18:22:05","fileName":"IMG_0001.HEIC","fNumber":1.78,)"
    R"("focalLength":6.765,"focalLength35":24,"lens":"","lensID":"",)"
    R"("lensInfo":"2.22-9mm f\/1.78-2.8","lensMake":"Apple",)"
    R"("lensModel":"iPhone 15 Pro back triple camera 6.765mm f\/1.78","lensSpec":"",)"
    R"("make":"Apple","mimeType":"image\/heic","model":"iPhone 15 Pro"},)"
    R"({"contentIdentifier":"","dateTimeOriginal":"","fileName":"clip.mov","lens":"",)"
    R"("lensID":"","lensInfo":"","lensMake":"","lensModel":"","lensSpec":"","make":"",)"
    R"("mimeType":"video\/quicktime","model":""}],)"
    R"("scan":{"date":"2024-05-01T09:30:00Z","duration":12.5,"source":"photosDatabase"}})";

// If decode succeeds, this returns a fileReadFailed error, so a caller's check of the code or
// description fails visibly.
DocumentError decodeError(const QByteArray& bytes) {
    try {
        ScanFile::decode(bytes.toStdString());
    } catch (const DocumentError& error) {
        return error;
    }
    return DocumentError(DocumentError::Code::fileReadFailed, "decoded without an error");
}

// The scan date as the encoder wrote it.
QString writtenDate(const ScanFile& file) {
    const QByteArray bytes = QByteArray::fromStdString(file.encoded());
    // The 8 skips the characters of "date":" and the 20 that follow are the length of a stamp such
    // as 2024-05-01T09:30:00Z.
    const qsizetype at = bytes.indexOf("\"date\":\"") + 8;
    return QString::fromUtf8(bytes.mid(at, 20));
}

} // namespace

// Each _data slot fills the rows that its namesake without the suffix runs once per row.
class ScanFileTest : public QObject {
    Q_OBJECT

private slots:
    void encodesTheExactBytes();
    void roundTripKeepsEverythingButTheFractionOfASecond();
    void decodesWhatTheFormatAllows_data();
    void decodesWhatTheFormatAllows();
    void refusesNewerVersionsBeforeReadingTheRest_data();
    void refusesNewerVersionsBeforeReadingTheRest();
    void rejectsMalformedDocuments_data();
    void rejectsMalformedDocuments();
    void reportsTheFirstRecordThatFails();
    void readsARecordAsItsObjectDecodes_data();
    void readsARecordAsItsObjectDecodes();
    void keepsOnlyWhatDecodingReads();
    void comparesTextsCanonicallyAndNaNAsUnequal();
    void aValueJsonCannotHoldFailsTheEncoding();
};

void ScanFileTest::encodesTheExactBytes() {
    QCOMPARE(QByteArray::fromStdString(sampleFile().encoded()), QByteArray(sampleBytes));
    // An empty file still writes formatVersion 1 and an empty records array, and it leaves out
    // library and scan entirely.
    QCOMPARE(QByteArray::fromStdString(ScanFile().encoded()),
             QByteArray(R"({"formatVersion":1,"records":[]})"));
}

void ScanFileTest::roundTripKeepsEverythingButTheFractionOfASecond() {
    ScanFile file = sampleFile();
    file.library->name = "Bibliothèque \"été\"\t\\ 写真 😀";
    // One second before the epoch plus about 0.123 s is 23:59:59.123 on the last day of 1969. The
    // encoder floors this to 23:59:59 rather than rounding toward zero to 00:00:00.
    file.scan->date = system_clock::from_time_t(-1) + 123456789ns; // before 1970
    // The sum is not exactly 0.3, so equality after the round trip shows doubles are written with
    // enough digits to read back the same bits.
    file.scan->duration = 0.1 + 0.2;
    tarnvik::MediaRecord odd = iphoneRecord();
    odd.fileName = std::string("control\x01\x1f/\n.jpg");
    // The smallest subnormal double, the largest double and the lowest int64 test the ends of each
    // numeric range.
    odd.focalLength = 5e-324;
    odd.fNumber = std::numeric_limits<double>::max();
    odd.focalLength35 = std::numeric_limits<std::int64_t>::min();
    file.records = {iphoneRecord(), file.records[1], odd};

    const ScanFile read = ScanFile::decode(file.encoded());
    QCOMPARE(writtenDate(read), QString("1969-12-31T23:59:59Z"));
    // The decoded file differs only by the dropped fraction. Flooring the original to seconds
    // makes the two equal and gives identical bytes.
    QVERIFY(!(read == file));
    file.scan->date = floor<seconds>(file.scan->date);
    QVERIFY(read == file);
    QCOMPARE(read.encoded(), file.encoded());
}

void ScanFileTest::decodesWhatTheFormatAllows_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("version");
    QTest::addColumn<bool>("hasLibrary");
    QTest::addColumn<bool>("hasScan");
    QTest::addColumn<int>("records");
    QTest::newRow("golden") << QByteArray(sampleBytes) << qint64(1) << true << true << 2;
    QTest::newRow("empty, no library or scan")
        << QByteArray(R"({"formatVersion":1,"records":[]})") << qint64(1) << false << false << 0;
    // A version of 0 is read rather than refused. Null library and scan count as absent, and
    // unknown members are skipped even when they hold a records key of their own.
    QTest::newRow("version 0, nulls, unknown keys")
        << QByteArray(R"({"records":[],"scan":null,"library":null,"formatVersion":0,)"
                      R"("extra":{"records":[1,{"x":[]}]}})")
        << qint64(0) << false << false << 0;
    // A UTF-8 byte-order mark before the object is skipped.
    QTest::newRow("byte-order mark, unknown values of every kind")
        << QByteArray("\xEF\xBB\xBF"
                      R"({"formatVersion":1,"extra":[[{"a":[1,"x"]}],{}],"more":"x",)"
                      R"("records":[],"library":{"bookmark":"","name":"L","path":"/",)"
                      R"("icon":{"png":[1,2]}},"last":null})")
        << qint64(1) << true << false << 0;
    QTest::newRow("unknown members in records")
        << QByteArray(sampleBytes).replace(R"("lens":"",)", R"("lens":"","x":{"y":[1]},"z":2,)")
        << qint64(1) << true << true << 2;
    // -7e0 is a whole number written with an exponent, so it is accepted, whereas 1.5 is refused
    // below.
    QTest::newRow("negative version written as -7e0")
        << QByteArray(R"( {"formatVersion":-7e0,"records":[]} )") << qint64(-7) << false << false
        << 0;
    QTest::newRow("zero written oddly")
        << QByteArray(R"({"formatVersion":0.000000000000000000000000e100,"records":[]})")
        << qint64(0) << false << false << 0;
    // 11:30 at +02:00 is 09:30 UTC, the date every row with a scan must decode to.
    QTest::newRow("unescaped slashes, offset date, integer duration")
        << QByteArray(R"({"formatVersion":1,"library":{"bookmark":"","name":"L",)"
                      R"("path":"/a/b"},"scan":{"date":"2024-05-01T11:30:00+02:00",)"
                      R"("duration":3,"source":"files"},"records":[]})")
        << qint64(1) << true << true << 0;
}

void ScanFileTest::decodesWhatTheFormatAllows() {
    QFETCH(QByteArray, json);
    const ScanFile file = ScanFile::decode(json.toStdString());
    QTEST(qint64(file.formatVersion), "version");
    QTEST(file.library.has_value(), "hasLibrary");
    QTEST(file.scan.has_value(), "hasScan");
    QTEST(int(file.records.size()), "records");
    // Every row that has a scan uses 09:30 UTC on this day, so one check covers all of them.
    if (file.scan) {
        QCOMPARE(file.scan->date, sys_days(2024y / May / 1) + 9h + 30min);
    }
    // A file keeps its version when it is written back.
    QCOMPARE(ScanFile::decode(file.encoded()).formatVersion, file.formatVersion);
}

void ScanFileTest::refusesNewerVersionsBeforeReadingTheRest_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("description");
    QTest::newRow("2") << QByteArray(R"({"formatVersion":2})")
                       << "This scan was saved by a newer version of Kestrana (format 2).";
    // The record and the library here are both invalid, yet the error is about the version, so the
    // version is checked before anything else is read.
    QTest::newRow("bad records first")
        << QByteArray(R"({"records":[{"lens":5}],"library":7,"formatVersion":40})")
        << "This scan was saved by a newer version of Kestrana (format 40).";
}

void ScanFileTest::refusesNewerVersionsBeforeReadingTheRest() {
    QFETCH(QByteArray, json);
    const DocumentError error = decodeError(json);
    // A newer format is reported with this code, not with dataCorrupted.
    QCOMPARE(error.code(), DocumentError::Code::fileReadUnknownStringEncoding);
    QTEST(error.localizedDescription(), "description");
}

void ScanFileTest::rejectsMalformedDocuments_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("complaint");
    // complaint is a part of the description that the row expects to see, not the whole text.
    const auto row = [](const char* name, QByteArray json, const char* complaint) {
        QTest::newRow(name) << json << QString(complaint);
    };
    row("empty", "", "not valid JSON");
    row("text", "document", "not valid JSON");
    row("trailing bytes", R"({"formatVersion":1,"records":[]} {})", "not valid JSON");
    // A NUL after a valid object gets its own complaint instead of the general invalid-JSON one.
    row("NUL after the value", QByteArray(R"({"formatVersion":1,"records":[]})") + '\0', "NUL");
    row("ill-formed UTF-8", "{\"formatVersion\":1,\"records\":[],\"x\":\"\xc3\x28\"}",
        "not valid JSON");
    row("UTF-8 cut short at the end", "{\"formatVersion\":1,\"records\":[],\"x\":\"\xf0",
        "not valid JSON");
    row("array", "[1]", "object");
    // A string is valid JSON, but the root must be an object.
    row("text after a byte-order mark", "\xEF\xBB\xBF \"x\"", "object");
    row("number", "12", "object");
    // Only one byte-order mark is skipped, so a second one makes the text invalid.
    row("two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF{}", "not valid JSON");
    row("no version", R"({"records":[]})", "formatVersion");
    row("version as text", R"({"formatVersion":"1","records":[]})", "formatVersion");
    row("fractional version", R"({"formatVersion":1.5,"records":[]})", "formatVersion");
    row("no records", R"({"formatVersion":1,"library":null})", "records");
    row("null records", R"({"formatVersion":1,"records":null})", "records");
    row("records object", R"({"formatVersion":1,"records":{}})", "records");
    row("record not an object", R"({"formatVersion":1,"records":[[]]})", "records[0]");
    // A valid document with one more member.
    const auto with = [](const QByteArray& member) {
        return QByteArray(R"({"formatVersion":1,"records":[],)") + member + "}";
    };
    // A scan whose date and duration are given; its source is valid.
    const auto scan = [&](const char* date, const char* duration) {
        return with(qPrintable(
            QString(R"("scan":{"date":%1,"duration":%2,"source":""})").arg(date, duration)));
    };
    row("library as text", with(R"("library":"x")"), "library");
    row("library without bookmark", with(R"("library":{"name":"n","path":"p"})"),
        "library: The key \"bookmark\"");
    row("bookmark not Base64", with(R"("library":{"bookmark":"@@","name":"n","path":"p"})"),
        "Base64");
    // Three characters with no = padding are refused, so Base64 is read strictly.
    row("bookmark without its padding",
        with(R"("library":{"bookmark":"AAE","name":"n","path":"p"})"), "Base64");
    // A fraction of a second is refused on reading, because the encoder never writes one.
    row("fraction of a second", scan(R"("2024-05-01T09:30:00.5Z")", "1"),
        "scan: The value of \"date\"");
    // 2023 is not a leap year, so this day does not exist.
    row("no such day", scan(R"("2023-02-29T09:30:00Z")", "1"), "date");
    row("beyond the clock", scan(R"("2300-01-01T00:00:00Z")", "1"), "date");
    row("duration as text", scan(R"("2024-05-01T09:30:00Z")", R"("1")"), "duration");
    // 9e308 is above the largest double, about 1.8e308.
    row("duration beyond a double", scan(R"("2024-05-01T09:30:00Z")", "9e308"), "duration");
    row("no source", with(R"("scan":{"date":"2024-05-01T09:30:00Z","duration":1})"), "source");
    // Megabytes of nesting are refused where they start or at the depth bound, not read.
    const QByteArray deep = QByteArray(1 << 20, '[') + QByteArray(1 << 20, ']');
    // At the root, the first bracket already shows the value is not an object.
    row("deeply nested arrays", deep, "object");
    row("deeply nested unknown value", with("\"x\":" + deep), "nest more than 64 deep");
    row("deeply nested record", R"({"formatVersion":1,"records":)" + deep + "}",
        "nest more than 64 deep");
    row("deeply nested library", R"({"formatVersion":1,"records":[],"library":{"name":)" + deep,
        "nest more than 64 deep");
}

void ScanFileTest::rejectsMalformedDocuments() {
    QFETCH(QByteArray, json);
    QFETCH(QString, complaint);
    const DocumentError error = decodeError(json);
    // Every malformed row fails with dataCorrupted, whatever its complaint.
    QCOMPARE(error.code(), DocumentError::Code::dataCorrupted);
    QVERIFY2(error.description().contains(complaint), qPrintable(error.description()));
}

void ScanFileTest::reportsTheFirstRecordThatFails() {
    QByteArray json(sampleBytes);
    // Removing fileName from the second record makes records[1] the first record to fail, and the
    // prefix names its index.
    json.replace(R"("fileName":"clip.mov",)", "");
    const DocumentError error = decodeError(json);
    QVERIFY2(error.description().startsWith("records[1]: "), qPrintable(error.description()));
}

void ScanFileTest::readsARecordAsItsObjectDecodes_data() {
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QString>("make");      // as read, when the record decodes
    QTest::addColumn<QString>("complaint"); // else part of the error
    const auto row = [](const char* name, const char* members, const char* make,
                        const char* complaint) {
        QTest::newRow(name) << QByteArray(members) << QString(make) << QString(complaint);
    };
    // When a key repeats, the first value is the one read, so a bad later value (next row) goes
    // unnoticed.
    row("the first of a repeated key", R"("make":"Canon","make":"Nikon")", "Canon", "");
    row("a bad value after the first", R"("make":"Canon","make":5)", "Canon", "");
    row("a bad value first", R"("make":5,"make":"Canon")", "", R"(The value of "make" is not)");
    row("an escaped key", R"("make":"Canon")", "Canon", "");
    // A null text is an error, but null numbers (row after next) are read as absent.
    row("null text", R"("make":null)", "", R"(The key "make" is missing or null.)");
    row("object as text", R"("make":{"a":[1]})", "", R"(The value of "make" is not text.)");
    row("null numbers", R"("make":"","fNumber":null,"focalLength35":null)", "", "");
    row("array as a number", R"("make":"","focalLength":[2])", "", R"("focalLength" is not a)");
    row("true as a number", R"("make":"","fNumber":true)", "", R"("fNumber" is not a number)");
    // 24.5 is a number, but this field must be a whole one.
    row("fractional 35 mm focal length", R"("make":"","focalLength35":24.5)", "",
        R"("focalLength35" is not a whole number)");
    row("unknown members", R"("make":"Canon","makes":[{"make":1}],"x":null)", "Canon", "");
}

// The document's reader finds a record's members itself; it must read them as decoding the
// record's own object does.
void ScanFileTest::readsARecordAsItsObjectDecodes() {
    QFETCH(QByteArray, members);
    QFETCH(QString, make);
    QFETCH(QString, complaint);
    // Every text member except make is present, so the row's members supply make and decide
    // whether the record decodes.
    const QByteArray record = R"({"contentIdentifier":"","dateTimeOriginal":"","fileName":"a",)"
                              R"("lens":"","lensID":"","lensInfo":"","lensMake":"",)"
                              R"("lensModel":"","lensSpec":"","mimeType":"","model":"",)" +
                              members + "}";
    rapidjson::Document object;
    // The record parsed on its own is the reference the document's reader must match.
    tarnvik::json::parse(record.toStdString(), object);
    const QByteArray document = R"({"formatVersion":1,"records":[)" + record + "]}";
    if (complaint.isEmpty()) {
        const ScanFile file = ScanFile::decode(document.toStdString());
        QCOMPARE(QString::fromStdString(std::string(file.records[0].make)), make);
        QVERIFY(file.records[0] == tarnvik::MediaRecord::fromJson(object));
        return;
    }
    const QString description = decodeError(document).description();
    QVERIFY2(description.startsWith("records[0]: ") && description.contains(complaint),
             qPrintable(description));
    try {
        tarnvik::MediaRecord::fromJson(object);
        QFAIL("the record's object decoded");
    } catch (const tarnvik::DecodingError& error) {
        // The document's error is exactly the record's own error, with its index in front.
        QCOMPARE(QStringLiteral("records[0]: ") + error.what(), description);
    }
}

// Members that decoding never reads, and the insides of values it only checks the type of,
// are not kept whatever their size.
void ScanFileTest::keepsOnlyWhatDecodingReads() {
    // The type checks decoding makes fail here, but this test looks only at what the parser keeps.
    std::string text = R"({"formatVersion":[1,[2]],"unknown":[1,2,3],"library":{"name":"L",)"
                       R"("extra":"x","bookmark":{"a":1}},"scan":7,"records":[{"x":[1]}]})";
    ScanFileParser parser;
    parser.parse(text);
    const rapidjson::Value& root = parser.root();
    // Only the members decoding reads are kept: formatVersion, library, scan and records.
    QCOMPARE(root.MemberCount(), 4u);
    QVERIFY(!root.HasMember("unknown"));
    // An array is kept for its type but emptied of its contents.
    QVERIFY(root["formatVersion"].IsArray() && root["formatVersion"].Empty());
    QVERIFY(root["records"].IsArray() && root["records"].Empty());
    QCOMPARE(root["library"].MemberCount(), 2u);
    QVERIFY(root["library"]["bookmark"].IsObject() && root["library"]["bookmark"].ObjectEmpty());
    QCOMPARE(root["scan"].GetInt(), 7);
}

void ScanFileTest::comparesTextsCanonicallyAndNaNAsUnequal() {
    ScanFile a = sampleFile();
    ScanFile b = sampleFile();
    a.library->name = "Caf\u00e9";
    b.library->name = "Cafe\u0301";
    // A precomposed é and an e followed by a combining accent compare as equal texts.
    QVERIFY(a == b);
    // Bookmarks are compared byte by byte, so one added byte makes the files unequal.
    b.library->bookmark.append('x');
    QVERIFY(!(a == b));
    b = a;
    // Records compare in order, so the same records in swapped order are unequal.
    b.records = {a.records[1], a.records[0]};
    QVERIFY(!(a == b));
    a.scan->duration = std::nan("");
    // A NaN duration makes a file unequal even to itself.
    QVERIFY(!(a == a));
}

void ScanFileTest::aValueJsonCannotHoldFailsTheEncoding() {
    ScanFile file = sampleFile();
    // JSON has no way to write infinity, so encoding must throw rather than write something.
    file.scan->duration = std::numeric_limits<double>::infinity();
    try {
        file.encoded();
        QFAIL("encoded an infinite duration");
    } catch (const DocumentError& error) {
        QCOMPARE(error.code(), DocumentError::Code::invalidValue);
    }
}

// Builds main around a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(ScanFileTest)
#include "ScanFileTest.moc"
