#include "document/ScanPackage.h"

#include "document/DocumentError.h"

#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestrana;
using ScanPackage::SaveSeams;
namespace fs = std::filesystem;

Q_DECLARE_METATYPE(DocumentError::Code)

namespace {

ScanFile fileWith(std::size_t records, const char* libraryName) {
    ScanFile file;
    file.library = ScanFile::Library{libraryName, "/photos", QByteArray("bookmark")};
    std::vector<tarnvik::MediaRecord> list(records);
    for (std::size_t i = 0; i < records; ++i) {
        list[i].fileName = "IMG_" + std::to_string(i) + ".JPG";
        list[i].mimeType = "image/jpeg";
    }
    file.records = std::move(list);
    return file;
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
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

struct StopSave {};

QStringList stepsBeforePlacing() {
    return {"leftovers removed", "staging folder made", "document written",
            "staging folder synced"};
}

// The steps a full save takes on one path, as its seam names them.
QStringList stepsOfASave(const fs::path& parent, bool existing, bool exchange) {
    fs::create_directories(parent);
    const fs::path package = parent / "Steps.kestrana";
    if (existing) {
        ScanPackage::write(fileWith(1, "Old"), package);
    }
    QStringList steps;
    SaveSeams seams;
    seams.exchangeFolders = exchange;
    seams.afterStep = [&](std::string_view step) {
        steps << QString::fromUtf8(step.data(), qsizetype(step.size()));
    };
    ScanPackage::write(fileWith(1, "New"), package, seams);
    fs::remove_all(parent);
    return steps;
}

// Runs `action` in a child process and tells whether it ended it with _exit(0): a crash at a
// chosen moment, which no destructor or handler of the save gets to see. No other thread may
// run meanwhile (one holding the allocator's lock at the fork would stop the child): the
// documents here are small enough to be freed on this thread.
template <typename Action> bool endedInChild(Action action) {
    const pid_t child = fork();
    if (child == 0) {
        try {
            action();
        } catch (...) {
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A child process running `body`, which talks with the test over `channel` a byte at a time:
// each side waits for the other's message, never for a fixed time. The child ends with
// _exit(0) when `body` returns true. As with endedInChild, no other thread may run meanwhile.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<bool(int channel)>& body) {
        int ends[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            bool succeeded = false;
            try {
                succeeded = body(ends[1]);
            } catch (const DocumentError& error) {
                std::fprintf(stderr, "%s\n", qPrintable(error.description()));
            } catch (...) {
            }
            _exit(succeeded ? 0 : 1);
        }
        ::close(ends[1]);
        channel_ = ends[0];
    }
    ~ChildProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(channel_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False once the child has ended without a message.
    bool receive() const { return awaitMessage(channel_); }
    // A child that has ended no longer reads: no signal for writing to it.
    void send() const { tell(channel_); }
    bool succeeded() {
        int status = 0;
        const bool ended = pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    static bool awaitMessage(int channel) {
        char message = 0;
        return ::recv(channel, &message, 1, 0) == 1;
    }
    static void tell(int channel) {
        const char message = 0;
        ::send(channel, &message, 1, MSG_NOSIGNAL);
    }

private:
    pid_t pid_ = -1;
    int channel_ = -1;
};

// A save in a child process that stops after the step `pauseAfter` (none when empty) until
// the test lets it go on, so that another save runs at that moment of this one.
class PausedSave : public ChildProcess {
public:
    PausedSave(const ScanFile& file, const fs::path& package, bool exchange,
               const QString& pauseAfter)
        : ChildProcess([&](int channel) {
              SaveSeams seams;
              seams.exchangeFolders = exchange;
              seams.afterStep = [&](std::string_view step) {
                  if (QString::fromUtf8(step.data(), qsizetype(step.size())) == pauseAfter) {
                      tell(channel);
                      awaitMessage(channel);
                  }
              };
              ScanPackage::write(file, package, seams);
              return true;
          }) {}
};

} // namespace

class ScanPackageTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp;
    int round_ = 0;
    fs::path folder(const char* name) const { return fs::path(temp.filePath(name).toStdString()); }

    void pathsOfASave() {
        QTest::addColumn<bool>("exchange");
        QTest::newRow("folders exchanged") << true;
        QTest::newRow("file renamed over") << false;
    }

private slots:
    void writesAFolderHoldingOnlyTheDocument() {
        const fs::path parent = folder("written");
        fs::create_directory(parent);
        const fs::path package = parent / "Trip.kestrana";
        // Megabytes of text: written a piece at a time, and read giving pages back as it goes;
        // neither must lose anything.
        ScanFile file = fileWith(30000, "Trip");
        file.scan =
            ScanFile::Scan{std::chrono::sys_days(std::chrono::year(2024) / 5 / 1), 2.5, "files"};
        ScanPackage::write(file, package);
        QCOMPARE(entries(parent), std::set<std::string>{"Trip.kestrana"});
        QCOMPARE(entries(package), std::set<std::string>{"document.json"});
        QCOMPARE(readText(package / "document.json"), file.encoded());
        QVERIFY(ScanPackage::read(package) == file);
    }

    void savingOverAPackageDropsItsOtherFiles_data() { pathsOfASave(); }

    void savingOverAPackageDropsItsOtherFiles() {
        QFETCH(bool, exchange);
        const fs::path package = folder(exchange ? "Other.kestrana" : "Other-files.kestrana");
        fs::create_directory(package);
        writeText(package / "document.json", fileWith(1, "Old").encoded());
        writeText(package / "notes.txt", "not read");
        fs::create_directory(package / "extra");
        QCOMPARE(ScanPackage::read(package).library->name, QString("Old"));

        const ScanFile newer = fileWith(2, "New");
        const SaveSeams seams{{}, exchange};
        ScanPackage::write(newer, package, seams);
        QCOMPARE(entries(package), std::set<std::string>{"document.json"});
        QVERIFY(ScanPackage::read(package) == newer);
    }

    void aPlainJsonFileOpensAndIsSavedAsAPackage_data() { pathsOfASave(); }

    // Where folders cannot be exchanged, turning the file into a folder would leave a moment
    // with no document: the file stays a file there, with the new contents.
    void aPlainJsonFileOpensAndIsSavedAsAPackage() {
        QFETCH(bool, exchange);
        const fs::path plain = folder(exchange ? "plain.json" : "plain-file.json");
        writeText(plain, fileWith(2, "Plain").encoded());
        QVERIFY(ScanPackage::read(plain) == fileWith(2, "Plain"));
        const SaveSeams seams{{}, exchange};
        const ScanFile newer = fileWith(3, "Newer");
        ScanPackage::write(newer, plain, seams);
        QCOMPARE(fs::is_directory(plain), exchange);
        QVERIFY(ScanPackage::read(plain) == newer);
    }

    void savesWhereASymbolicLinkPoints_data() { pathsOfASave(); }

    void savesWhereASymbolicLinkPoints() {
        QFETCH(bool, exchange);
        const fs::path base = folder(exchange ? "linked-exchange" : "linked-rename");
        fs::create_directories(base / "real");
        fs::create_directories(base / "links");
        const fs::path real = base / "real" / "Trip.kestrana";
        ScanPackage::write(fileWith(1, "Old"), real);
        // A relative link to a link to the package, and a link to where no package is yet.
        fs::create_symlink(real, base / "links" / "Absolute.kestrana");
        fs::create_symlink("Absolute.kestrana", base / "links" / "Trip.kestrana");
        fs::create_symlink("../real/Later.kestrana", base / "links" / "Later.kestrana");

        const SaveSeams seams{{}, exchange};
        ScanPackage::write(fileWith(2, "New"), base / "links" / "Trip.kestrana", seams);
        ScanPackage::write(fileWith(3, "Later"), base / "links" / "Later.kestrana", seams);
        QVERIFY(fs::is_symlink(base / "links" / "Trip.kestrana"));
        QVERIFY(fs::is_symlink(base / "links" / "Later.kestrana"));
        QVERIFY(ScanPackage::read(real) == fileWith(2, "New"));
        QVERIFY(ScanPackage::read(base / "real" / "Later.kestrana") == fileWith(3, "Later"));
        QCOMPARE(entries(base / "real"),
                 (std::set<std::string>{"Later.kestrana", "Trip.kestrana"}));
        QCOMPARE(entries(base / "links"),
                 (std::set<std::string>{"Absolute.kestrana", "Later.kestrana", "Trip.kestrana"}));

        fs::create_symlink("Loop.kestrana", base / "links" / "Loop.kestrana");
        const DocumentError loop = errorOf(
            [&] { ScanPackage::write(fileWith(1, "x"), base / "links" / "Loop.kestrana"); });
        QCOMPARE(loop.code(), DocumentError::Code::fileWriteFailed);
        QVERIFY2(loop.description().contains("Loop.kestrana"), qPrintable(loop.description()));
    }

    void aSaveKeepsThePermissionsItFinds_data() { pathsOfASave(); }

    // As editors do: a package made private stays private, and a new one takes the umask's.
    void aSaveKeepsThePermissionsItFinds() {
        QFETCH(bool, exchange);
        const fs::path parent = folder(exchange ? "modes-exchange" : "modes-rename");
        fs::create_directory(parent);
        const fs::path package = parent / "Private.kestrana";
        const fs::path plain = parent / "private.json";
        const mode_t mask = ::umask(022);
        ::umask(mask);
        const SaveSeams seams{{}, exchange};
        ScanPackage::write(fileWith(1, "New"), package, seams);
        QCOMPARE(modeOf(package), 0777 & ~mask);
        QCOMPARE(modeOf(package / "document.json"), 0666 & ~mask);

        fs::permissions(package, fs::perms(0700));
        fs::permissions(package / "document.json", fs::perms(0600));
        writeText(plain, fileWith(1, "Plain").encoded());
        fs::permissions(plain, fs::perms(0640));
        ScanPackage::write(fileWith(2, "Again"), package, seams);
        ScanPackage::write(fileWith(2, "Again"), plain, seams);
        QCOMPARE(modeOf(package), mode_t(0700));
        QCOMPARE(modeOf(package / "document.json"), mode_t(0600));
        QCOMPARE(modeOf(exchange ? plain / "document.json" : plain), mode_t(0640));
        QVERIFY(ScanPackage::read(package) == fileWith(2, "Again"));
    }

    // A name as long as a file name may be, saved new and then over itself.
    void aPackageNameOfTheLongestLengthSaves_data() { pathsOfASave(); }

    void aPackageNameOfTheLongestLengthSaves() {
        QFETCH(bool, exchange);
        const fs::path parent = folder(exchange ? "long-exchange" : "long-rename");
        fs::create_directory(parent);
        const std::string name = std::string(255 - 9, 'n') + ".kestrana";
        const SaveSeams seams{{}, exchange};
        ScanPackage::write(fileWith(1, "First"), parent / name, seams);
        ScanPackage::write(fileWith(2, "Second"), parent / name, seams);
        QVERIFY(ScanPackage::read(parent / name) == fileWith(2, "Second"));
        QCOMPARE(entries(parent), std::set<std::string>{name});
    }

    // Folders that earlier versions staged in and never removed when a save was killed go
    // with the next save of the same package; anything else beside it stays.
    void removesWhatEarlierVersionsLeft() {
        const fs::path parent = folder("earlier");
        fs::create_directory(parent);
        const fs::path package = parent / "Trip.kestrana";
        ScanPackage::write(fileWith(1, "Old"), package);
        const std::set<std::string> kept{"Trip.kestrana", ".Trip.kestrana-notes",
                                         ".Trip.kestrana-0123456789abcdeg.saving",
                                         ".Other.kestrana-0123456789abcdef.saving"};
        for (const std::string& name :
             {std::string(".Trip.kestrana-0123456789abcdef.saving"),
              std::string(".Trip.kestrana-fedcba9876543210.saving.old")}) {
            fs::create_directory(parent / name);
            writeText(parent / name / "document.json", "{}");
        }
        for (const std::string& name : kept) {
            fs::create_directories(parent / name);
        }
        ScanPackage::write(fileWith(2, "New"), package);
        QCOMPARE(entries(parent), kept);
    }

    // Stops a save after each of its steps, as a failure (the save's own clean-up runs) or
    // as a crash (the process ends there). At every step the package's path holds the old
    // document or the new one, and the next save leaves nothing of the stopped one behind.
    void aStoppedSaveLeavesTheOldOrTheNewDocument_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<bool>("crash");
        const struct {
            const char* path;
            bool existing;
            bool exchange;
            const char* mustTake;
        } paths[] = {{"new", false, true, "package placed"},
                     {"exchange", true, true, "folders exchanged"},
                     {"rename", true, false, "document renamed over"}};
        for (const auto& p : paths) {
            const QStringList steps =
                stepsOfASave(folder(p.path) / "probe", p.existing, p.exchange);
            QVERIFY2(steps.contains(p.mustTake), qPrintable(steps.join(", ")));
            for (int i = 0; i < steps.size(); ++i) {
                for (const bool crash : {false, true}) {
                    QTest::addRow("%s, %s after %s", p.path, crash ? "crash" : "failure",
                                  qPrintable(steps[i]))
                        << p.path << i << crash;
                }
            }
        }
    }

    void aStoppedSaveLeavesTheOldOrTheNewDocument() {
        QFETCH(QString, path);
        QFETCH(int, stopAfter);
        QFETCH(bool, crash);
        const fs::path parent =
            folder(qPrintable(QString("stopped-%1-%2-%3").arg(path).arg(stopAfter).arg(crash)));
        fs::create_directories(parent);
        const fs::path package = parent / "Trip.kestrana";
        const ScanFile old = fileWith(2, "Old");
        const ScanFile next = fileWith(3, "New");
        if (path != "new") {
            ScanPackage::write(old, package);
            writeText(package / "notes.txt", "dropped by a save");
        }
        // Absent is the old state of a new package.
        const auto holdsOldOrNew = [&] {
            if (path == "new" && !fs::exists(package)) {
                return true;
            }
            try {
                const ScanFile now = ScanPackage::read(package);
                return now == old || now == next;
            } catch (const DocumentError&) {
                return false;
            }
        };
        SaveSeams seams;
        seams.exchangeFolders = path != "rename";
        int step = 0;
        bool alwaysOldOrNew = true;
        seams.afterStep = [&](std::string_view) {
            alwaysOldOrNew = alwaysOldOrNew && holdsOldOrNew();
            if (step++ == stopAfter) {
                if (crash) {
                    _exit(alwaysOldOrNew ? 0 : 3);
                }
                throw StopSave{};
            }
        };
        if (crash) {
            QVERIFY(endedInChild([&] { ScanPackage::write(next, package, seams); }));
        } else {
            QVERIFY_THROWS_EXCEPTION(StopSave, ScanPackage::write(next, package, seams));
            QVERIFY(alwaysOldOrNew);
            // The failed save removed its own staging folder.
            std::set<std::string> left = entries(parent);
            left.erase("Trip.kestrana");
            QCOMPARE(left, std::set<std::string>{});
        }
        QVERIFY(holdsOldOrNew());

        const ScanFile after = fileWith(4, "After");
        ScanPackage::write(after, package, SaveSeams{{}, path != "rename"});
        QVERIFY(ScanPackage::read(package) == after);
        QCOMPARE(entries(parent), std::set<std::string>{"Trip.kestrana"});
        QCOMPARE(entries(package), std::set<std::string>{"document.json"});
    }

    void twoProcessesSavingOnePackageKeepIt_data() { pathsOfASave(); }

    // Two instances, or two machines sharing a folder, saving one package over and over: every
    // save succeeds, and the package is left whole, with nothing beside it.
    void twoProcessesSavingOnePackageKeepIt() {
        QFETCH(bool, exchange);
        const fs::path parent = folder(exchange ? "racing-exchange" : "racing-rename");
        fs::create_directory(parent);
        const fs::path package = parent / "Shared.kestrana";
        ScanPackage::write(fileWith(20, "First"), package);
        const ScanFile mine = fileWith(20, "Mine");
        const ScanFile theirs = fileWith(20, "Theirs");
        const auto savingInALoop = [&](const ScanFile& file) {
            return [&package, file, exchange](int channel) {
                ChildProcess::awaitMessage(channel); // both start at once
                for (int i = 0; i < 200; ++i) {
                    ScanPackage::write(file, package, SaveSeams{{}, exchange});
                }
                return true;
            };
        };
        ChildProcess one(savingInALoop(mine));
        ChildProcess other(savingInALoop(theirs));
        one.send();
        other.send();
        QVERIFY(one.succeeded());
        QVERIFY(other.succeeded());
        const ScanFile left = ScanPackage::read(package);
        QVERIFY(left == mine || left == theirs);
        QCOMPARE(entries(parent), std::set<std::string>{"Shared.kestrana"});
        QCOMPARE(entries(package), std::set<std::string>{"document.json"});
    }

    // One save stops after each of its steps while another save of the same package runs,
    // itself stopped after one of the steps before it places its document, or not at all; then
    // both go on. Both succeed, and the package holds the document placed last.
    void aSaveRunsWhileAnotherIsPausedAtEachStep_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("firstPause");
        QTest::addColumn<QString>("secondPause");
        for (const char* path : {"new", "exchange", "rename"}) {
            const QStringList steps = stepsOfASave(folder("paused-probe"), QString(path) != "new",
                                                   QString(path) != "rename");
            for (const QString& first : steps) {
                for (const QString& second : stepsBeforePlacing() + QStringList{""}) {
                    QTest::addRow("%s, first after %s, second %s%s", path, qPrintable(first),
                                  second.isEmpty() ? "whole" : "after ", qPrintable(second))
                        << path << first << second;
                }
            }
        }
    }

    void aSaveRunsWhileAnotherIsPausedAtEachStep() {
        QFETCH(QString, path);
        QFETCH(QString, firstPause);
        QFETCH(QString, secondPause);
        const fs::path parent = folder(("paused-" + std::to_string(++round_)).c_str());
        fs::create_directory(parent);
        const fs::path package = parent / "Shared.kestrana";
        if (path != "new") {
            ScanPackage::write(fileWith(1, "Old"), package);
        }
        const bool exchange = path != "rename";
        const ScanFile first = fileWith(2, "First");
        const ScanFile second = fileWith(3, "Second");
        PausedSave firstSave(first, package, exchange, firstPause);
        QVERIFY(firstSave.receive());
        PausedSave secondSave(second, package, exchange, secondPause);
        secondSave.receive(); // or it has ended, without a pause
        firstSave.send();
        const bool firstSucceeded = firstSave.succeeded();
        secondSave.send();
        const bool secondSucceeded = secondSave.succeeded();
        const bool firstPlacesLast =
            secondPause.isEmpty() && stepsBeforePlacing().contains(firstPause);
        QVERIFY(ScanPackage::read(package) == (firstPlacesLast ? first : second));
        QVERIFY(firstSucceeded);
        QVERIFY(secondSucceeded);
        QCOMPARE(entries(parent), std::set<std::string>{"Shared.kestrana"});
        QCOMPARE(entries(package), std::set<std::string>{"document.json"});
    }

    void aStagedDocumentAnotherProgramChangedIsNotPlaced_data() {
        QTest::addColumn<bool>("exchange");
        QTest::addColumn<bool>("removed");
        QTest::newRow("folders exchanged, removed") << true << true;
        QTest::newRow("folders exchanged, cut short") << true << false;
        QTest::newRow("file renamed over, removed") << false << true;
        QTest::newRow("file renamed over, cut short") << false << false;
    }

    // A sync tool that takes or rewrites the staged document just before it is placed.
    void aStagedDocumentAnotherProgramChangedIsNotPlaced() {
        QFETCH(bool, exchange);
        QFETCH(bool, removed);
        const fs::path parent = folder(("changed-" + std::to_string(++round_)).c_str());
        fs::create_directory(parent);
        const fs::path package = parent / "Kept.kestrana";
        const ScanFile previous = fileWith(2, "Previous");
        ScanPackage::write(previous, package);
        SaveSeams seams;
        seams.exchangeFolders = exchange;
        seams.afterStep = [&](std::string_view step) {
            if (step != "staging folder synced") {
                return;
            }
            for (const std::string& name : entries(parent)) {
                const fs::path staged = parent / name / "document.json";
                if (!name.starts_with(".kestrana-")) {
                    continue;
                }
                if (removed) {
                    fs::remove(staged);
                } else {
                    fs::resize_file(staged, fs::file_size(staged) / 2);
                }
            }
        };
        const DocumentError error =
            errorOf([&] { ScanPackage::write(fileWith(3, "Next"), package, seams); });
        QCOMPARE(error.code(), DocumentError::Code::fileWriteFailed);
        QVERIFY2(error.description().contains("Kept.kestrana"), qPrintable(error.description()));
        QVERIFY(ScanPackage::read(package) == previous);
        QCOMPARE(entries(parent), std::set<std::string>{"Kept.kestrana"});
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
            << "full" << DocumentError::Code::fileWriteFailed << "Kept.kestrana”: File too large";
        QTest::newRow("value JSON cannot hold") << "nan" << DocumentError::Code::invalidValue << "";
    }

    void aFailedSaveKeepsThePreviousDocument() {
        QFETCH(QString, failure);
        const fs::path parent = folder(qPrintable("failing-" + failure));
        fs::create_directory(parent);
        const fs::path package = parent / "Kept.kestrana";
        const ScanFile previous = fileWith(2, "Previous");
        ScanPackage::write(previous, package);

        // More than one piece of text, so that the save fails after writing some; far more than
        // the 16 KiB allowed below.
        ScanFile next = fileWith(8000, "Next");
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
        QVERIFY(!error.description().contains("saving"));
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
