// The scans and recounts of LibraryModel: the work runs on a thread of its own; every change of
// the model is posted back to the model's thread through its event queue, in the order it was
// posted.
#include "AggregationTally.h"
#include "Aggregator.h"
#include "LibraryModel.h"
#include "LibraryScanner.h"
#include "LibrarySourceSetting.h"
#include "PhotosDatabase.h"
#include "ScanThreads.h"
#include "SettingsStore.h"
#include "WindowState.h"
#include "document/Bookmark.h"
#include "document/NativePath.h"

#include <QDir>
#include <QUuid>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace kestrana {

namespace {

class Stopwatch {
public:
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// A read of the database that finds what the last one found keeps the block the file and its
// undo steps already hold, so reading an unchanged library again costs no memory; the new list
// is freed here, off the window's thread.
RecordList sharedIfUnchanged(tarnvik::RecordBlock records, const RecordList& previous) {
    if (std::ranges::equal(records, previous, tarnvik::identical)) {
        return previous;
    }
    return RecordList(std::move(records));
}

// A scan of the folder, with the count of its records made while later files were read. The
// tally points into the records it is given, the scan's own and those of `previous`, so it is
// assembled here, where both are held; what leaves owns all it holds, and the scan's records may
// then be copied into a block of their own and let go.
struct CountedScan {
    tarnvik::LibraryScanner::Result result;
    std::optional<tarnvik::Aggregation> counted;
};

CountedScan scanCounting(const QString& scanRoot, const RecordList& previous,
                         const tarnvik::AggregationOptions& options,
                         const tarnvik::LibraryScanner::Progress& progress,
                         const tarnvik::LibraryScanner::Listed& listed, std::stop_token stop) {
    std::optional<tarnvik::AggregationTally> tally(std::in_place, options);
    const auto tallying = [&tally](const auto& step) {
        try {
            if (tally) {
                step(*tally);
            }
        } catch (const std::exception&) {
            // Out of memory while counting costs the count, counted again later.
            tally.reset();
        }
    };
    CountedScan scan{tarnvik::LibraryScanner::scanFolder(
                         nativePath(scanRoot), 8, progress, listed, std::move(stop),
                         &previous.block(),
                         [&tallying](const tarnvik::MediaRecord& record) {
                             tallying([&record](tarnvik::AggregationTally& t) { t.add(record); });
                         }),
                     std::nullopt};
    tallying([&scan](tarnvik::AggregationTally& t) { scan.counted = std::move(t).assemble(); });
    return scan;
}

// Hands a step to the model's thread together with the scan's share of the model, so the
// model is released there and never on the scan's thread. The step of a stopped scan is
// dropped: nothing of it lands in a model whose document has gone, or once the run ends.
void post(std::shared_ptr<LibraryModel> model, std::stop_token stop,
          std::function<void(LibraryModel&)> step) {
    LibraryModel* target = model.get();
    QMetaObject::invokeMethod(
        target,
        [model = std::move(model), stop = std::move(stop), step = std::move(step)] {
            if (!stop.stop_requested()) {
                step(*model);
            }
        },
        Qt::QueuedConnection);
}

} // namespace

void LibraryModel::rescan() {
    if (rootURL_.isEmpty() || progress_) {
        return;
    }
    setErrorMessage(std::nullopt);
    setSourceNotice(std::nullopt);
    if (usesPhotosDatabase()) {
        scanDatabase(rootPath());
    } else {
        scanFiles();
    }
}

bool LibraryModel::usesPhotosDatabase() const {
    if (rootURL_.isEmpty()) {
        return false;
    }
    // Read at every rescan, so a change in the settings applies to the next one.
    return SettingsStore::shared().choice<LibrarySourceSetting>() != LibrarySourceSetting::files &&
           tarnvik::PhotosDatabase::isLibrary(nativePath(rootPath()));
}

std::optional<QString> LibraryModel::scanRoot() const {
    if (rootURL_.isEmpty()) {
        return std::nullopt;
    }
    const QString originals = QDir(rootPath()).filePath(QStringLiteral("originals"));
    std::error_code error;
    return std::filesystem::exists(nativePath(originals), error) ? originals : rootPath();
}

void LibraryModel::scanDatabase(const QString& root) {
    setProgress(ScanProgress{});
    setPhase(tr("Reading the Photos database…"));
    const QString workDirectory = QDir(QDir::tempPath())
                                      .filePath(QStringLiteral("kestrana-db-") +
                                                QUuid::createUuid().toString(QUuid::WithoutBraces));
    scanStop_ =
        ScanThreads::shared().start([model = shared_from_this(), root, workDirectory,
                                     previous = file_.records](std::stop_token stop) mutable {
            const Stopwatch stopwatch;
            std::function<void(LibraryModel&)> step;
            try {
                auto result = tarnvik::PhotosDatabase::readLibrary(nativePath(root),
                                                                   nativePath(workDirectory), stop);
                // A read stopped as its document goes or the run ends has nothing to give.
                if (!stop.stop_requested()) {
                    const double duration = stopwatch.seconds();
                    qCInfo(logger(), "photos database: %ld assets, %ld kept in %f s",
                           static_cast<long>(result.totalAssets),
                           static_cast<long>(result.records.size()), duration);
                    // The block is made and counted here, so the window's thread never handles
                    // single records.
                    RecordList records = sharedIfUnchanged(std::move(result.records), previous);
                    countAhead(records);
                    step = [records = std::move(records), duration, root](LibraryModel& m) mutable {
                        m.finishScan(std::move(records), true, duration, root);
                    };
                }
            } catch (const std::exception& error) {
                qCWarning(logger(), "photos database unusable: %s", error.what());
                step = [description = QString::fromUtf8(error.what()), root](LibraryModel& m) {
                    m.fallBackToFiles(description, root);
                };
            }
            // Nothing of the copy is needed once it has been read, so it is gone before the
            // result arrives.
            removeWorkDirectory(workDirectory);
            if (step) {
                post(std::move(model), stop, std::move(step));
            } else {
                qCInfo(logger(), "photos database read stopped");
            }
        });
}

void LibraryModel::fallBackToFiles(const QString& description, const QString& scannedRoot) {
    setProgress(std::nullopt);
    if (libraryChangedSince(scannedRoot)) {
        rescan();
        return;
    }
    setSourceNotice(tr("The Photos database could not be used (%1); files were scanned instead.")
                        .arg(description));
    scanFiles();
}

void LibraryModel::scanFiles() {
    const std::optional<QString> root = scanRoot();
    if (!root) {
        return;
    }
    setProgress(ScanProgress{});
    setPhase(tr("Listing files…"));
    scanStop_ = ScanThreads::shared().start([model = shared_from_this(), scanRoot = *root,
                                             libraryRoot = rootPath(), previous = file_.records](
                                                std::stop_token stop) mutable {
        const Stopwatch stopwatch;
        // The scanner lists a folder it cannot read as empty; a library folder that has gone
        // or cannot be read must not pass for one without pictures.
        std::error_code unreadable;
        std::filesystem::directory_iterator(nativePath(scanRoot), unreadable);
        if (unreadable) {
            post(std::move(model), stop,
                 [description = Bookmark::folderError(unreadable.value(), scanRoot),
                  libraryRoot](LibraryModel& m) { m.failScan(description, libraryRoot); });
            return;
        }
        // The files are read while the rest are listed; their number comes as the listing
        // ends, before any count of files read.
        std::atomic<qint64> total{0};
        LibraryModel* target = model.get();
        const auto listed = [target, &total](std::int64_t files) {
            total = files;
            QMetaObject::invokeMethod(
                target,
                [target, files] {
                    target->setProgress(ScanProgress{0, files});
                },
                Qt::QueuedConnection);
        };
        // The scan's share of the model keeps `target` alive until the completion, which is
        // posted after every progress update.
        const auto reportDone = [target, &total](std::int64_t done) {
            target->reportProgress(done, total);
        };
        // The records are counted while later files are read, for the options of the
        // window as the scan starts; should those change meanwhile, they are counted again.
        const tarnvik::AggregationOptions options = readAggregationOptions();
        auto [result, counted] =
            scanCounting(scanRoot, previous, options, reportDone, listed, stop);
        const double duration = stopwatch.seconds();
        qCInfo(logger(), "scanned %ld files in %f s", static_cast<long>(total.load()), duration);
        // A rescan that finds what the last one found keeps the block the file and its undo
        // steps already hold; one that finds some of it refers to those records.
        RecordList records =
            result.matchesPrevious ? previous : RecordList(std::move(result.records), previous);
        if (counted) {
            records.attach(options, std::move(*counted));
        }
        countAhead(records);
#ifdef __GLIBC__
        // What the readers took and gave back file by file lies scattered among the records'
        // texts in the workers' heaps, where the allocator keeps it: a million files leave
        // tens of megabytes resident that nothing uses.
        malloc_trim(0);
#endif
        post(std::move(model), stop,
             [records = std::move(records), duration, libraryRoot](LibraryModel& m) mutable {
                 m.finishScan(std::move(records), false, duration, libraryRoot);
             });
    });
}

void LibraryModel::stopScan() {
    scanStop_.request_stop();
    dropRecount();
}

// A count the window asks for while another is being made supersedes it: the older one is
// stopped, and should it arrive all the same, it is dropped. The count reaches the records on the
// window's thread, behind whatever was posted before it, and stays with them, so coming back to
// these options later counts nothing again.
void LibraryModel::recount(const tarnvik::AggregationOptions& options) {
    if (recount_ && recount_->generation == fileGeneration_ && recount_->options == options) {
        return;
    }
    const bool wasRecounting = recounting();
    if (recount_) {
        recount_->stop.request_stop();
    }
    std::stop_source stop =
        ScanThreads::shared().start([model = shared_from_this(), records = file_.records, options,
                                     generation = fileGeneration_](std::stop_token stop) mutable {
            std::optional<tarnvik::Aggregation> counted =
                tarnvik::Aggregator::aggregate(records.block(), options, stop);
            if (!counted) {
                return;
            }
            post(std::move(model), stop,
                 [records = std::move(records), options, generation,
                  counted = std::move(*counted)](LibraryModel& m) mutable {
                     records.attach(options, std::move(counted));
                     m.finishRecount(generation, options);
                 });
        });
    recount_ = Recount{fileGeneration_, options, std::move(stop)};
    if (!wasRecounting) {
        emit recountingChanged();
    }
}

void LibraryModel::finishRecount(std::uint64_t generation,
                                 const tarnvik::AggregationOptions& options) {
    if (!recount_ || recount_->generation != generation || recount_->options != options) {
        return;
    }
    recount_.reset();
    keepCount(options, file_.records.counted(options));
    emit recountingChanged();
}

void LibraryModel::dropRecount() {
    if (!recount_) {
        return;
    }
    recount_->stop.request_stop();
    recount_.reset();
    emit recountingChanged();
}

void LibraryModel::failScan(const QString& description, const QString& scannedRoot) {
    setProgress(std::nullopt);
    if (libraryChangedSince(scannedRoot)) {
        rescan();
        return;
    }
    qCWarning(logger(), "library unreadable: %s", qUtf8Printable(description));
    reportFailure(tr("The library could not be opened: %1").arg(description));
}

void LibraryModel::reportProgress(qint64 done, qint64 total) {
    if (done % 100 != 0 && done != total) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, done, total] {
            setProgress(ScanProgress{done, total});
        },
        Qt::QueuedConnection);
}

void LibraryModel::finishScan(RecordList records, bool fromDatabase, double duration,
                              const QString& scannedRoot) {
    if (libraryChangedSince(scannedRoot)) {
        setProgress(std::nullopt);
        rescan();
        return;
    }
    ScanFile updated = file_;
    updated.records = std::move(records);
    updated.scan =
        ScanFile::Scan{std::chrono::system_clock::now(), duration,
                       fromDatabase ? QStringLiteral("photosDatabase") : QStringLiteral("files")};
    //: Undo action name
    replaceFile(updated, tr("Rescan"));
    setProgress(std::nullopt);
}

// A library chosen, undone or redone while a scan ran: the records read from the old folder
// must not land in the scan file of another one.
bool LibraryModel::libraryChangedSince(const QString& scannedRoot) {
    if (rootPath() == scannedRoot) {
        return false;
    }
    qCInfo(logger(), "discarded the scan of %s: the library changed", qUtf8Printable(scannedRoot));
    return true;
}

void LibraryModel::removeWorkDirectory(const QString& path) {
    QDir(path).removeRecursively();
}

} // namespace kestrana
