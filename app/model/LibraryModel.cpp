#include "LibraryModel.h"

#include "FilePanels.h"
#include "ObservedValue.h"
#include "WindowState.h"
#include "document/Bookmark.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QUndoCommand>

namespace kestrana {

Q_LOGGING_CATEGORY(libraryLog, "fr.zelmor.Kestrana.library")

namespace {

// The folder's name without its extension ("Photos Library" for "Photos Library.photoslibrary").
QString folderDisplayName(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// Writes beside the target and renames, so that a failed write leaves an existing file intact.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (file.write(data) != data.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

} // namespace

// Undo and redo swap between the two files under one action name. The stack may outlive the
// model, so the command holds it weakly.
class ReplaceFileCommand final : public QUndoCommand {
public:
    ReplaceFileCommand(LibraryModel* model, ScanFile oldFile, ScanFile newFile,
                       const QString& actionName)
        : QUndoCommand(actionName), model_(model), oldFile_(std::move(oldFile)),
          newFile_(std::move(newFile)) {}

    void redo() override {
        if (model_) {
            model_->applyFile(newFile_);
        }
    }
    void undo() override {
        if (model_) {
            model_->applyFile(oldFile_);
        }
    }

private:
    QPointer<LibraryModel> model_;
    ScanFile oldFile_;
    ScanFile newFile_;
};

std::shared_ptr<LibraryModel> LibraryModel::create(ScanFile file) {
    // A model must end on its own thread, whoever lets go of it last.
    std::shared_ptr<LibraryModel> model(new LibraryModel(std::move(file)), [](LibraryModel* m) {
        if (QThread::currentThread() == m->thread()) {
            delete m;
        } else {
            m->deleteLater();
        }
    });
    model->reopenLibrary();
    return model;
}

LibraryModel::LibraryModel(ScanFile file) : file_(std::move(file)) {}

LibraryModel::~LibraryModel() = default;

const QLoggingCategory& LibraryModel::logger() {
    return libraryLog();
}

void LibraryModel::setUndoStack(QUndoStack* stack) {
    if (undoStack_ == stack) {
        return;
    }
    undoStack_ = stack;
    emit undoStackChanged();
}

void LibraryModel::setPanels(std::shared_ptr<FilePanels> panels) {
    panels_ = std::move(panels);
}

void LibraryModel::chooseLibrary() {
    if (!panels_) {
        return;
    }
    const std::optional<QString> chosen = panels_->runOpenPanel({
        tr("Choose your Photos library, or any folder of photos"),
        //: Open panel button
        tr("Choose"),
        QStandardPaths::standardLocations(QStandardPaths::PicturesLocation).value(0),
    });
    if (!chosen) {
        return;
    }
    // Paths compare code unit by code unit, not by canonical equivalence: here two spellings
    // of one name are two folders.
    if (!rootURL_.isEmpty() && rootPath() == *chosen) {
        rescan();
        return;
    }
    const Bookmark::Created bookmark = Bookmark::create(*chosen);
    if (!bookmark.data) {
        reportFailure(tr("Could not remember the library: %1").arg(bookmark.error));
        qCWarning(libraryLog, "bookmark creation failed: %s", qUtf8Printable(bookmark.error));
        return;
    }
    if (rootURL_.isEmpty() && file_.library && file_.library->path == *chosen) {
        // The document's own library, back after it was away: still the same library, so its
        // records stay until the scan replaces them, as one undo step.
        refreshBookmark(*bookmark.data);
        reopenLibrary();
        rescan();
        return;
    }
    ScanFile fresh;
    fresh.library = ScanFile::Library{folderDisplayName(*chosen), *chosen, *bookmark.data};
    //: Undo action name
    replaceFile(fresh, tr("Choose Library"));
    rescan();
}

void LibraryModel::reopenLibrary() {
    setRootURL({});
    if (!file_.library) {
        return;
    }
    const Bookmark::Resolved resolved = Bookmark::resolve(file_.library->bookmark);
    if (!resolved.path) {
        setErrorMessage(tr("The library could not be opened: %1").arg(resolved.error));
        qCWarning(libraryLog, "bookmark resolution failed: %s", qUtf8Printable(resolved.error));
        return;
    }
    if (resolved.isStale) {
        if (const Bookmark::Created fresh = Bookmark::create(*resolved.path); fresh.data) {
            refreshBookmark(*fresh.data);
        }
    }
    setRootURL(QUrl::fromLocalFile(*resolved.path));
}

void LibraryModel::refreshBookmark(const QByteArray& bookmark) {
    // In place: no undo action, so the document is saved with it only when something else
    // makes it save.
    file_.library->bookmark = bookmark;
    emit fileChanged();
}

void LibraryModel::replaceFile(const ScanFile& newFile, const QString& actionName) {
    if (undoStack_) {
        // The stack runs the command's redo() at once, which makes the swap.
        undoStack_->push(new ReplaceFileCommand(this, file_, newFile, actionName));
    } else {
        applyFile(newFile);
    }
}

void LibraryModel::applyFile(const ScanFile& newFile) {
    const auto libraryPath = [](const ScanFile& f) {
        return f.library ? std::optional<QString>(f.library->path) : std::nullopt;
    };
    const bool libraryChanged = libraryPath(file_) != libraryPath(newFile);
    const bool changed = !(file_ == newFile);
    // The new file and its generation are in place before anyone hears of the dropped cache:
    // a view that redraws on that signal and asks for the aggregation counts the new file.
    file_ = newFile;
    ++fileGeneration_;
    dropRecount();
    setCachedOptions(std::nullopt);
    if (changed) {
        emit fileChanged();
    }
    if (libraryChanged) {
        reopenLibrary();
    }
}

QString LibraryModel::libraryName() const {
    if (!rootURL_.isEmpty()) {
        return folderDisplayName(rootPath());
    }
    return file_.library ? file_.library->name : QString();
}

std::optional<QString> LibraryModel::savedScanNotice() const {
    if (!rootURL_.isEmpty() || file_.records.empty()) {
        return std::nullopt;
    }
    if (file_.library) {
        return tr("The library “%1” is not available (%2); showing the saved scan. Choose "
                  "Library… to scan again.")
            .arg(file_.library->name, file_.library->path);
    }
    return tr("This scan has no library attached; showing the saved results.");
}

QString LibraryModel::sourceLabel(bool fromDatabase) {
    if (fromDatabase) {
        //: Scan source, after 'from'
        return tr("Photos database");
    }
    //: Scan source, lowercase, after 'from'
    return tr("files");
}

const tarnvik::Aggregation& LibraryModel::aggregation(const tarnvik::AggregationOptions& options) {
    // The cache answers only for the file it was counted from.
    if (cachedOptions_ == options && cachedGeneration_ == fileGeneration_) {
        dropRecount();
        return *cachedAggregation_;
    }
    // A list without records has nothing to count.
    if (auto counted = file_.records.empty() ? file_.records.aggregation(options)
                                             : file_.records.counted(options)) {
        dropRecount();
        keepCount(options, std::move(counted));
    } else {
        recount(options);
    }
    return *cachedAggregation_;
}

void LibraryModel::keepCount(const tarnvik::AggregationOptions& options,
                             std::shared_ptr<const tarnvik::Aggregation> aggregation) {
    // All are stored before any is announced, so a listener that reads the aggregation back
    // finds it matching the options and does not count again.
    const bool aggregationChanged = !(*aggregation == *cachedAggregation_);
    const bool optionsChanged = cachedOptions_ != options;
    cachedAggregation_ = std::move(aggregation);
    cachedOptions_ = options;
    cachedGeneration_ = fileGeneration_;
    if (aggregationChanged) {
        emit cachedAggregationChanged();
    }
    if (optionsChanged) {
        emit cachedOptionsChanged();
    }
}

void LibraryModel::countAhead(const RecordList& records) {
    records.aggregation(readAggregationOptions());
}

void LibraryModel::exportPayload(const ExportPayload& payload, bool asJSON) {
    // An empty JSON export means its builder failed; an empty file would hide that.
    if (asJSON && payload.json.isEmpty()) {
        reportFailure(tr("Export failed: %1").arg(tr("the JSON of this view could not be made.")));
        return;
    }
    if (!panels_) {
        return;
    }
    // A camera such as "SM-G960F/DS" would otherwise turn the name into a path.
    QString baseName = payload.baseName.isEmpty() ? QStringLiteral("Kestrana") : payload.baseName;
    baseName.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QChar(u'\0'), QLatin1Char('-'));
    const QString extension = asJSON ? QStringLiteral("json") : QStringLiteral("csv");
    const std::optional<QString> path =
        panels_->runSavePanel({baseName + QLatin1Char('.') + extension, asJSON});
    if (!path) {
        return;
    }
    if (const auto error = writeAtomically(*path, asJSON ? payload.json : payload.csv.toUtf8())) {
        reportFailure(tr("Export failed: %1").arg(*error));
    }
}

void LibraryModel::setRootURL(const QUrl& url) {
    assignAndNotify(this, rootURL_, url, &LibraryModel::rootURLChanged);
}

void LibraryModel::setProgress(std::optional<ScanProgress> progress) {
    progress_ = progress;
    emit progressChanged();
}

void LibraryModel::setPhase(const QString& phase) {
    assignAndNotify(this, phase_, phase, &LibraryModel::phaseChanged);
}

void LibraryModel::setErrorMessage(std::optional<QString> message) {
    assignAndNotify(this, errorMessage_, std::move(message), &LibraryModel::errorMessageChanged);
}

void LibraryModel::reportFailure(const QString& message) {
    setErrorMessage(message);
    emit actionFailed(message);
}

void LibraryModel::setSourceNotice(std::optional<QString> notice) {
    assignAndNotify(this, sourceNotice_, std::move(notice), &LibraryModel::sourceNoticeChanged);
}

void LibraryModel::setCachedOptions(std::optional<tarnvik::AggregationOptions> options) {
    assignAndNotify(this, cachedOptions_, options, &LibraryModel::cachedOptionsChanged);
}

} // namespace kestrana
