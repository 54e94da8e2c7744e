#include "document/ScanPackage.h"

#include "document/DocumentError.h"

#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fstream>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace kestrana;
namespace fs = std::filesystem;

Q_DECLARE_METATYPE(DocumentError::Code)

namespace {

ScanFile fileWith(std::size_t records, const char* libraryName) {
    ScanFile file;
    file.library = ScanFile::Library{libraryName, "/photos", QByteArray("bookmark")};
    file.records.resize(records);
    for (std::size_t i = 0; i < records; ++i) {
        file.records[i].fileName = "IMG_" + std::to_string(i) + ".JPG";
        file.records[i].mimeType = "image/jpeg";
    }
    return file;
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

template <typename Action> DocumentError errorOf(Action action) {
    try {
        action();
    } catch (const DocumentError& error) {
        return error;
    }
    return DocumentError(DocumentError::Code::dataCorrupted, "no error");
}

// Lets writes in this process fail with EFBIG beyond `bytes`, as a full disk would fail them;
// unlike a read-only folder, this also holds for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace

class ScanPackageTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp;
    fs::path folder(const char* name) const { return fs::path(temp.filePath(name).toStdString()); }

private slots:
    void writesAFolderHoldingOnlyTheDocument() {
        const fs::path parent = folder("written");
        fs::create_directory(parent);
        const fs::path package = parent / "Trip.kestrana";
        // Megabytes of text: reading gives pages back as it goes, which must lose nothing.
        ScanFile file = fileWith(30000, "Trip");
        file.scan =
            ScanFile::Scan{std::chrono::sys_days(std::chrono::year(2024) / 5 / 1), 2.5, "files"};
        ScanPackage::write(file, package);
        QCOMPARE(entries(parent), std::set<std::string>{"Trip.kestrana"});
        QCOMPARE(entries(package), std::set<std::string>{"document.json"});
        QCOMPARE(readText(package / "document.json"), file.encoded());
        QVERIFY(ScanPackage::read(package) == file);
    }

    void savingOverAPackageDropsItsOtherFiles() {
        const fs::path package = folder("Other.kestrana");
        fs::create_directory(package);
        writeText(package / "document.json", fileWith(1, "Old").encoded());
        writeText(package / "notes.txt", "not read");
        fs::create_directory(package / "extra");
        QCOMPARE(ScanPackage::read(package).library->name, QString("Old"));

        const ScanFile newer = fileWith(2, "New");
        ScanPackage::write(newer, package);
        QCOMPARE(entries(package), std::set<std::string>{"document.json"});
        QVERIFY(ScanPackage::read(package) == newer);
        QCOMPARE(entries(package.parent_path()).count("Other.kestrana"), std::size_t{1});
    }

    void aPlainJsonFileOpensAndIsSavedAsAPackage() {
        const fs::path plain = folder("plain.json");
        const ScanFile file = fileWith(2, "Plain");
        writeText(plain, file.encoded());
        QVERIFY(ScanPackage::read(plain) == file);
        ScanPackage::write(file, plain);
        QVERIFY(fs::is_directory(plain));
        QVERIFY(ScanPackage::read(plain) == file);
    }

    void refusesWhatIsNotADocument_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<DocumentError::Code>("code");
        QTest::newRow("empty folder") << "empty" << DocumentError::Code::fileReadCorruptFile;
        QTest::newRow("no document.json") << "other" << DocumentError::Code::fileReadCorruptFile;
        QTest::newRow("document.json is a folder")
            << "nested" << DocumentError::Code::fileReadCorruptFile;
        QTest::newRow("document.json is a link")
            << "link" << DocumentError::Code::fileReadCorruptFile;
        QTest::newRow("a pipe") << "pipe" << DocumentError::Code::fileReadCorruptFile;
        QTest::newRow("nothing there") << "missing" << DocumentError::Code::fileReadFailed;
    }

    void refusesWhatIsNotADocument() {
        QFETCH(QString, layout);
        const fs::path item = folder(qPrintable("refused-" + layout));
        const std::string valid = fileWith(1, "x").encoded();
        if (layout == "pipe") {
            mkfifo(item.c_str(), 0600);
        } else if (layout != "missing") {
            fs::create_directory(item);
        }
        if (layout == "other") {
            writeText(item / "Document.json", valid);
        } else if (layout == "nested") {
            fs::create_directory(item / "document.json");
            writeText(item / "document.json" / "document.json", valid);
        } else if (layout == "link") {
            writeText(item / "real.json", valid);
            fs::create_symlink("real.json", item / "document.json");
        }
        const DocumentError error = errorOf([&] { ScanPackage::read(item); });
        QTEST(error.code(), "code");
        if (error.code() == DocumentError::Code::fileReadCorruptFile) {
            QVERIFY(error.description().isEmpty());
        }
    }

    // Each way a save can fail leaves the previous document as it was, and no trace beside it.
    void aFailedSaveKeepsThePreviousDocument_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<DocumentError::Code>("code");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("disk full halfway")
            << "full" << DocumentError::Code::fileWriteFailed << "document.json";
        QTest::newRow("value JSON cannot hold") << "nan" << DocumentError::Code::invalidValue << "";
    }

    void aFailedSaveKeepsThePreviousDocument() {
        QFETCH(QString, failure);
        const fs::path parent = folder(qPrintable("failing-" + failure));
        fs::create_directory(parent);
        const fs::path package = parent / "Kept.kestrana";
        const ScanFile previous = fileWith(2, "Previous");
        ScanPackage::write(previous, package);

        ScanFile next = fileWith(2000, "Next"); // far more than the 16 KiB allowed below
        if (failure == "nan") {
            next.scan = ScanFile::Scan{std::chrono::system_clock::now(), std::nan(""), "files"};
        }
        const DocumentError error = errorOf([&] {
            std::optional<FileSizeLimit> limit;
            if (failure == "full") {
                limit.emplace(16384);
            }
            ScanPackage::write(next, package);
        });
        QTEST(error.code(), "code");
        QFETCH(QString, mentions);
        QVERIFY2(error.description().contains(mentions), qPrintable(error.description()));
        QVERIFY(ScanPackage::read(package) == previous);
        QCOMPARE(entries(parent), std::set<std::string>{"Kept.kestrana"});
    }

    void refusesPlacesItCannotOrMustNotWrite() {
        const fs::path notAFolder = folder("a-file");
        writeText(notAFolder, "x");
        const DocumentError underAFile =
            errorOf([&] { ScanPackage::write(fileWith(1, "x"), notAFolder / "Doc.kestrana"); });
        QCOMPARE(underAFile.code(), DocumentError::Code::fileWriteFailed);
        QVERIFY(underAFile.description().contains("a-file"));

        // A folder of the user's that is not a document is never replaced.
        const fs::path photos = folder("Photos");
        fs::create_directory(photos);
        writeText(photos / "IMG_1.JPG", "jpeg");
        const DocumentError foreign =
            errorOf([&] { ScanPackage::write(fileWith(1, "x"), photos); });
        QCOMPARE(foreign.code(), DocumentError::Code::fileWriteFailed);
        QCOMPARE(entries(photos), std::set<std::string>{"IMG_1.JPG"});
    }
};

QTEST_GUILESS_MAIN(ScanPackageTest)
#include "ScanPackageTest.moc"
