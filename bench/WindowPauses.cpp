// The longest pause of the window's thread while a real document window (shown at its default
// size) works: a folder chosen, scanned and shown, the views switched, a counting option changed
// from the menu and back, rescans of the folder after a tenth of its files changed, Undo and Redo
// between two scans; a document opened and saved. Goal: no pause over 50 ms at 1,000,000 files
// or records. Seen twice: from inside, by a 1 ms timer on the window's thread, and, on a display
// (Xvfb), from outside by bench_PingProbe, an X client pinging the window (painting included).
// Also the time from the folder chosen to its counts painted, and the peak resident size of this
// process, the application's window code at work, for the memory goals.
// bench/window_benchmark.sh runs the modes on made folders and documents.
//
//   bench_WindowPauses scan FOLDER [RESCANS [SAVE_AS]]
//                                             chooses FOLDER, scans it, shows each view, turns
//                                             "Show Videos" off and on again, then RESCANS
//                                             times (0) changes a tenth of FOLDER's files and
//                                             rescans; then Undo and Redo once each; then saves
//                                             the document as SAVE_AS, if given
//   bench_WindowPauses document PACKAGE       shows an empty window, opens PACKAGE, then saves
//                                             it in place; prints the memory of each stretch
//   bench_WindowPauses make-document PATH N   writes a package of N sample records
//   bench_WindowPauses quit FOLDER            chooses FOLDER and quits once its scan is under
//                                             way; prints the monotonic time of the request
//   bench_WindowPauses change FOLDER ROUND    changes the tenth of FOLDER's files of ROUND
//
// Each phase prints "phase=… seconds=… longest_pause_ms=… longest_work_ms=…" (the most the
// window's thread worked between two ticks of the timer), and on a display
// "probe_longest_ms=… probe_pings=…" after it; the first phase of a scan ends as its counts are
// painted. The end of a scan prints "peak_rss_mb=… rss_mb=…", and a document "memory=…
// peak_rss_mb=… rss_mb=…" for the empty window, the open and the save, each from the end of the
// one before; MB are 10^6 bytes.
#include "BenchSupport.h"
#include "ChosenFolder.h"
#include "DocumentController.h"
#include "DocumentPanels.h"
#include "DocumentWindow.h"
#include "KestranaApp.h"
#include "LibraryCommands.h"
#include "document/ScanDocument.h"
#include "document/ScanPackage.h"
#include "model/LibraryModel.h"
#include "model/StoredChoice.h"
#include "model/ViewMode.h"
#include "model/WindowState.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kestrana;
using Clock = std::chrono::steady_clock;

// The processor time of the calling thread, in milliseconds.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A 1 ms timer on the window's thread; the longest time between two of its ticks is the
// longest the thread was away. Of each such time, the part the thread itself worked is what the
// window's code cost; the rest it waited for a processor (or for the display).
class PauseMeter {
public:
    struct Pause {
        double milliseconds = 0;
        double workedMilliseconds = 0; // the most the thread worked between two ticks
    };
    PauseMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.callOnTimeout([this] { tick(); });
    }
    void start() {
        longest_ = {};
        last_ = Clock::now();
        lastWorked_ = threadMilliseconds();
        timer_.start(1);
    }
    Pause stop() {
        tick();
        timer_.stop();
        return longest_;
    }

private:
    void tick() {
        const auto now = Clock::now();
        const double worked = threadMilliseconds();
        longest_.milliseconds = std::max(
            longest_.milliseconds, std::chrono::duration<double, std::milli>(now - last_).count());
        longest_.workedMilliseconds = std::max(longest_.workedMilliseconds, worked - lastWorked_);
        last_ = now;
        lastWorked_ = worked;
    }
    QTimer timer_;
    Clock::time_point last_;
    double lastWorked_ = 0;
    Pause longest_;
};

// bench_PingProbe beside this process, watching a window of it from outside: each stretch ends
// with the longest the window took to answer a ping. Only on a display.
class OutsideProbe {
public:
    ~OutsideProbe() {
        process_.closeWriteChannel();
        process_.waitForFinished();
    }
    void watch(const QWidget& window) {
        if (QGuiApplication::platformName() != QStringLiteral("xcb") ||
            process_.state() != QProcess::NotRunning) {
            return;
        }
        process_.setProgram(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/bench_PingProbe"));
        process_.setArguments({QString::number(window.winId())});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (readLine() != "ready") {
            std::fprintf(stderr, "bench_PingProbe did not start\n");
            std::exit(1);
        }
    }
    void beginStretch() { endStretch(); }
    // " probe_longest_ms=… probe_pings=…" for the stretch that ends now, or nothing.
    std::string endStretch() {
        if (process_.state() != QProcess::Running) {
            return {};
        }
        process_.write("\n");
        return " " + readLine();
    }

private:
    std::string readLine() {
        while (!process_.canReadLine() && process_.waitForReadyRead(10'000)) {
        }
        return process_.readLine().trimmed().toStdString();
    }
    QProcess process_;
};

OutsideProbe* outsideProbe = nullptr;

// Hands each repaint of a window to `onRepaint`: whether what it needs was there as the repaint
// began, once the repaint is done (on a display, handed to it).
class BenchApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest || !onRepaint) {
            return QApplication::notify(receiver, event);
        }
        const bool ready = shownOnRepaint && shownOnRepaint();
        const bool handled = QApplication::notify(receiver, event);
        onRepaint(ready);
        return handled;
    }
    std::function<bool()> shownOnRepaint;
    std::function<void(bool)> onRepaint;
};

BenchApplication* benchApp() {
    return static_cast<BenchApplication*>(QCoreApplication::instance());
}

// Runs the event loop until `done` answers true.
void runUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    poll.callOnTimeout([&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(2);
    loop.exec();
}

// Lets the window draw what it was given.
void settle() {
    QEventLoop loop;
    QTimer::singleShot(400, &loop, &QEventLoop::quit);
    loop.exec();
}

void printPhase(const char* name, double seconds, PauseMeter& meter) {
    const PauseMeter::Pause longest = meter.stop();
    const std::string outside = outsideProbe ? outsideProbe->endStretch() : std::string();
    std::printf("phase=%s seconds=%.3f longest_pause_ms=%.1f longest_work_ms=%.1f%s\n", name,
                seconds, longest.milliseconds, longest.workedMilliseconds, outside.c_str());
    std::fflush(stdout);
}

// Times one phase: `act` starts it, the event loop runs until `done`, then the window settles.
void phase(const char* name, const std::function<void()>& act, const std::function<bool()>& done) {
    PauseMeter meter;
    QElapsedTimer clock;
    outsideProbe->beginStretch();
    meter.start();
    clock.start();
    act();
    runUntil(done);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    settle();
    printPhase(name, seconds, meter);
}

// Times one phase until the end of the first repaint that began once `shown` answered true: what
// the user waits for, up to the result on the screen.
void phaseUntilPainted(const char* name, const std::function<void()>& act,
                       const std::function<bool()>& shown) {
    PauseMeter meter;
    QElapsedTimer clock;
    std::optional<double> seconds;
    benchApp()->shownOnRepaint = shown;
    benchApp()->onRepaint = [&](bool ready) {
        if (ready && !seconds) {
            seconds = double(clock.nsecsElapsed()) / 1e9;
        }
    };
    outsideProbe->beginStretch();
    meter.start();
    clock.start();
    act();
    runUntil([&] { return seconds.has_value(); });
    benchApp()->onRepaint = nullptr;
    benchApp()->shownOnRepaint = nullptr;
    settle();
    printPhase(name, *seconds, meter);
}

// Answers as a user would who chooses `folder` as the library, saves as `saveAs` and discards
// unsaved changes.
class BenchDocumentPanels final : public DocumentPanels {
public:
    BenchDocumentPanels(QString folder, std::optional<QString> saveAs)
        : folder_(std::move(folder)), saveAs_(std::move(saveAs)) {}
    std::optional<QString> runOpenPanel(QWidget*) override { return std::nullopt; }
    std::optional<QString> runSavePanel(QWidget*, const QString&) override { return saveAs_; }
    UnsavedChoice askToSaveChanges(QWidget*, const QString&) override {
        return UnsavedChoice::discard;
    }
    bool confirmRevert(QWidget*, const QString&) override { return true; }
    void showError(QWidget*, const QString& message, const QString& detail) override {
        std::fprintf(stderr, "%s %s\n", qUtf8Printable(message), qUtf8Printable(detail));
    }
    std::shared_ptr<FilePanels> filePanels(QWidget*) override {
        return std::make_shared<bench::ChosenFolder>(folder_);
    }

private:
    QString folder_;
    std::optional<QString> saveAs_;
};

LibraryModel& modelOf(DocumentWindow& window) {
    return *window.document().model();
}

bool scanDone(DocumentWindow& window) {
    return !modelOf(window).progress();
}

// Until the window shows the counts of the options the settings hold.
bool countsShown(DocumentWindow& window) {
    LibraryModel& model = modelOf(window);
    return !model.recounting() && model.cachedOptions() == readAggregationOptions();
}

// A tenth of the files, a different tenth each round, now hold what a later file holds, as when
// pictures are edited or replaced between two scans. A file that holds that already takes the
// next one's, so every round changes as many files, however often it runs.
void changeTenth(const std::filesystem::path& folder, int round) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (std::size_t i = std::size_t(round) % 10; i < files.size(); i += 10) {
        std::size_t other = i + 1;
        while (other < files.size() && fs::equivalent(files[i], files[other])) {
            ++other;
        }
        if (other == files.size()) {
            break;
        }
        const fs::path swap = files[i].string() + ".new";
        fs::create_hard_link(files[other], swap);
        fs::rename(swap, files[i]);
    }
}

// In a process of its own, as another program changes the library: the list of a million paths
// it makes is no memory of the application's.
void changeTenthApart(const QString& folder, int round) {
    const int status =
        QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("change"), folder, QString::number(round)});
    if (status != 0) {
        std::fprintf(stderr, "changing the library failed (%d)\n", status);
        std::exit(1);
    }
}

// Until the window has written its document.
void saveWith(DocumentWindow& window, const char* name, bool (DocumentWindow::*save)()) {
    bool saved = false;
    const QMetaObject::Connection connection =
        QObject::connect(&window, &DocumentWindow::saved, [&] { saved = true; });
    phase(
        name, [&] { (window.*save)(); }, [&] { return saved; });
    QObject::disconnect(connection);
}

void scanFolder(DocumentController& documents, const LibraryCommands& commands,
                const QString& folder, int rescans, bool saveAs) {
    DocumentWindow* window = documents.newDocument();
    settle();
    outsideProbe->watch(*window);
    phaseUntilPainted(
        "choose-and-scan", [&] { modelOf(*window).chooseLibrary(); },
        [&] { return scanDone(*window) && countsShown(*window); });
    for (const ViewMode mode : {ViewMode::families, ViewMode::years, ViewMode::lenses}) {
        const std::string name = "view-" + std::string(storedText(mode).toUtf8());
        phase(
            name.c_str(), [&] { window->state()->setViewMode(mode); },
            [&] { return countsShown(*window); });
    }
    auto* showVideos = commands.findChild<QAction*>(QStringLiteral("includeVideos"));
    for (const char* name : {"settings-change", "settings-change-back"}) {
        phase(
            name, [&] { showVideos->trigger(); }, [&] { return countsShown(*window); });
    }
    for (int rescan = 1; rescan <= rescans; ++rescan) {
        changeTenthApart(folder, rescan);
        phase(
            "rescan-changed-tenth", [&] { modelOf(*window).rescan(); },
            [&] { return scanDone(*window); });
    }
    phase(
        "undo", [&] { window->undoStack()->undo(); }, [] { return true; });
    phase(
        "redo", [&] { window->undoStack()->redo(); }, [] { return true; });
    if (saveAs) {
        saveWith(*window, "save-as", &DocumentWindow::saveAs);
    }
}

// A value of /proc/self/status, in MB.
double statusMB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string name;
    double kib = 0;
    while (status >> name) {
        if (name == key + ":" && status >> kib) {
            return kib * 1024 / 1e6;
        }
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return 0;
}

// The peak and resident size since the last reset, which starts the next stretch.
void reportMemory(const char* stretch) {
    std::printf("memory=%s peak_rss_mb=%.1f rss_mb=%.1f\n", stretch, statusMB("VmHWM"),
                statusMB("VmRSS"));
    std::fflush(stdout);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Saved in place: the save that replaces an existing package. The memory of the application
// with an empty window, then what opening and saving add to it.
void openAndSave(DocumentController& documents, const QString& path) {
    outsideProbe->watch(*documents.newDocument());
    settle();
    reportMemory("bare-window");
    DocumentWindow* window = nullptr;
    phase(
        "open", [&] { window = documents.openDocument(path); }, [&] { return window != nullptr; });
    reportMemory("open");
    saveWith(*window, "save", &DocumentWindow::save);
    reportMemory("save");
}

void quitDuringScan(DocumentController& documents) {
    DocumentWindow* window = documents.newDocument();
    modelOf(*window).chooseLibrary();
    runUntil([&] {
        const auto progress = modelOf(*window).progress();
        return !progress || progress->done > 0;
    });
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("quit_requested=%.6f\n", double(now.tv_sec) + double(now.tv_nsec) / 1e9);
    std::fflush(stdout);
    documents.quit();
}

int usage(const char* program) {
    std::fprintf(
        stderr,
        "usage: %s scan FOLDER [RESCANS [SAVE_AS]] | document PATH | make-document PATH N | "
        "quit FOLDER | change FOLDER ROUND\n",
        program);
    return 2;
}

void makeDocument(const char* path, std::size_t count) {
    ScanFile file;
    file.scan = ScanFile::Scan{std::chrono::system_clock::now(), 42.5, "files"};
    file.records = bench::sampleRecords(count);
    ScanPackage::write(file, path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage(argv[0]);
    }
    const std::string mode = argv[1];
    if (mode == "make-document" && argc == 4) {
        makeDocument(argv[2], std::stoul(argv[3]));
        return 0;
    }
    if (mode == "change" && argc == 4) {
        changeTenth(argv[2], std::atoi(argv[3]));
        return 0;
    }
    BenchApplication app(argc, argv);
    OutsideProbe probe;
    outsideProbe = &probe;
    // As the application does.
    KestranaApp::limitHeaps();
    app.setOrganizationName(QStringLiteral("zelmor"));
    app.setApplicationName(QStringLiteral("KestranaBench"));
    const QString target = QFile::decodeName(argv[2]);
    auto panels = std::make_shared<BenchDocumentPanels>(
        target, argc > 4 ? std::optional(QFile::decodeName(argv[4])) : std::nullopt);
    DocumentController documents(panels);
    LibraryCommands commands(documents, [] {});
    if (mode == "scan") {
        scanFolder(documents, commands, target, argc > 3 ? std::atoi(argv[3]) : 0, argc > 4);
    } else if (mode == "document") {
        // Its memory is printed stretch by stretch.
        openAndSave(documents, target);
        return 0;
    } else if (mode == "quit") {
        QTimer::singleShot(0, [&] { quitDuringScan(documents); });
        app.exec();
        return 0;
    } else {
        return usage(argv[0]);
    }
    std::printf("peak_rss_mb=%.1f rss_mb=%.1f\n", statusMB("VmHWM"), statusMB("VmRSS"));
    return 0;
}
