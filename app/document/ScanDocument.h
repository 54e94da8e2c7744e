#pragma once

#include "ScanFile.h"

#include <QObject>
#include <filesystem>
#include <memory>
#include <mutex>

namespace kestrana {

class LibraryModel;

// The document of one window. Saving may take snapshots from any thread, so the document keeps
// its own copy of the scan file behind a lock and follows the model's file into it.
class ScanDocument final : public QObject {
    Q_OBJECT

public:
    // A new, untitled document, or one read from a saved scan.
    explicit ScanDocument(ScanFile file = {});
    ~ScanDocument() override;

    // Reads a saved package (or a plain JSON file); throws DocumentError. Any thread: the
    // document belongs to the main thread.
    static std::unique_ptr<ScanDocument> open(const std::filesystem::path& location);
    // Saves a snapshot as a package, replacing the previous one only once it is complete;
    // throws DocumentError. Any thread.
    void save(const std::filesystem::path& package) const;

    // Any thread.
    ScanFile snapshot() const;

    // Main thread: the document's model, made on first use.
    std::shared_ptr<LibraryModel> model();
    void syncLatest(const LibraryModel& model);

private:
    void scheduleSync();

    mutable std::mutex mutex_;
    ScanFile latest_; // guarded by mutex_
    std::shared_ptr<LibraryModel> storedModel_;
    bool syncScheduled_ = false;
};

} // namespace kestrana
