#pragma once

#include "Aggregation.h"
#include "AggregationOptions.h"
#include "ExportPayload.h"
#include "MediaRecord.h"
#include "document/ScanFile.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <QUrl>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace kestrana {

class FilePanels;

struct ScanProgress {
    qint64 done = 0;
    qint64 total = 0;
    friend bool operator==(const ScanProgress&, const ScanProgress&) = default;
};

// The model of one document window: its scan file, the open library, the progress of a scan,
// the window's messages and the cached aggregation. Lives on the main thread; every change
// signal fires only when the value changes, except `progressChanged` (every write) and
// `fileChanged` for a refreshed bookmark (always).
//
// Made through create() only: a running scan shares its ownership, so that the model stays
// alive until the scan's thread has let go of it, also after the window closed.
class LibraryModel final : public QObject, public std::enable_shared_from_this<LibraryModel> {
    Q_OBJECT

public:
    // Resolves the saved library, if any; does not scan.
    static std::shared_ptr<LibraryModel> create(ScanFile file);
    ~LibraryModel() override;

    static const QLoggingCategory& logger();

    const ScanFile& file() const { return file_; }
    QUrl rootURL() const { return rootURL_; } // empty when no library is open
    std::optional<ScanProgress> progress() const { return progress_; }
    QString phase() const { return phase_; }
    std::optional<QString> errorMessage() const { return errorMessage_; }
    std::optional<QString> sourceNotice() const { return sourceNotice_; }
    QUndoStack* undoStack() const { return undoStack_; }
    std::optional<tarnvik::AggregationOptions> cachedOptions() const { return cachedOptions_; }
    const tarnvik::Aggregation& cachedAggregation() const { return *cachedAggregation_; }
    // Whether a count for other options or records is being made aside; meanwhile the cache
    // holds the last one made.
    bool recounting() const { return recount_.has_value(); }

    // The window hands over its undo stack (held weakly) and its panels.
    void setUndoStack(QUndoStack* stack);
    void setPanels(std::shared_ptr<FilePanels> panels);

    // Library choice and undo.
    void chooseLibrary();
    void reopenLibrary();
    void replaceFile(const ScanFile& newFile, const QString& actionName);
    QString libraryName() const;
    std::optional<QString> savedScanNotice() const;
    static QString sourceLabel(bool fromDatabase);

    // Scans.
    void rescan();
    // Stops the running scan and recount, if any, for good: nothing of them reaches the model.
    // For a model whose document goes away.
    void stopScan();
    bool usesPhotosDatabase() const;
    std::optional<QString> scanRoot() const;

    // Aggregation cache and export. A count the records do not hold yet is made on a worker;
    // until it arrives, the last count stays and the model is `recounting`.
    const tarnvik::Aggregation& aggregation(const tarnvik::AggregationOptions& options);
    // Counts `records` for the options the windows show, so that the window's thread finds the
    // count made once the records reach it. For the thread that made or read them.
    static void countAhead(const RecordList& records);
    void exportPayload(const ExportPayload& payload, bool asJSON);

signals:
    void fileChanged();
    void rootURLChanged();
    void progressChanged();
    void phaseChanged();
    void errorMessageChanged();
    void sourceNoticeChanged();
    void undoStackChanged();
    void cachedOptionsChanged();
    void cachedAggregationChanged();
    void recountingChanged();
    // An action of the user failed (an export, remembering a library, reading it): the window
    // tells the user at once, records or not. The text is also the new `errorMessage`.
    void actionFailed(const QString& message);

private:
    friend class ReplaceFileCommand;

    explicit LibraryModel(ScanFile file);

    void applyFile(const ScanFile& newFile);
    void refreshBookmark(const QByteArray& bookmark);
    QString rootPath() const { return rootURL_.toLocalFile(); }
    bool libraryChangedSince(const QString& scannedRoot);

    void scanDatabase(const QString& root);
    void scanFiles();
    void reportProgress(qint64 done, qint64 total);
    void fallBackToFiles(const QString& description, const QString& scannedRoot);
    void failScan(const QString& description, const QString& scannedRoot);
    void finishScan(RecordList records, bool fromDatabase, double duration,
                    const QString& scannedRoot);
    static void removeWorkDirectory(const QString& path);

    void setRootURL(const QUrl& url);
    void setProgress(std::optional<ScanProgress> progress);
    void setPhase(const QString& phase);
    void setErrorMessage(std::optional<QString> message);
    void reportFailure(const QString& message);
    void setSourceNotice(std::optional<QString> notice);
    void setCachedOptions(std::optional<tarnvik::AggregationOptions> options);
    void keepCount(const tarnvik::AggregationOptions& options,
                   std::shared_ptr<const tarnvik::Aggregation> aggregation);
    void recount(const tarnvik::AggregationOptions& options);
    void finishRecount(std::uint64_t generation, const tarnvik::AggregationOptions& options);
    void dropRecount();

    ScanFile file_;
    std::uint64_t fileGeneration_ = 0; // counts the replacements of file_
    QUrl rootURL_;
    std::optional<ScanProgress> progress_;
    QString phase_;
    std::optional<QString> errorMessage_;
    std::optional<QString> sourceNotice_;
    QPointer<QUndoStack> undoStack_;
    std::optional<tarnvik::AggregationOptions> cachedOptions_;
    std::shared_ptr<const tarnvik::Aggregation> cachedAggregation_ =
        std::make_shared<const tarnvik::Aggregation>();
    std::uint64_t cachedGeneration_ = 0; // the file generation cachedAggregation_ counts
    std::shared_ptr<FilePanels> panels_;
    std::stop_source scanStop_{std::nostopstate}; // of the last scan started
    // The count being made aside: of which file generation, under which options.
    struct Recount {
        std::uint64_t generation;
        tarnvik::AggregationOptions options;
        std::stop_source stop;
    };
    std::optional<Recount> recount_;
};

} // namespace kestrana
