#include "ScanDocument.h"

#include "ScanPackage.h"
#include "model/LibraryModel.h"

#include <QCoreApplication>

namespace kestrana {

ScanDocument::ScanDocument(ScanFile file) : latest_(std::move(file)) {}

// A scan of a document that has gone would be applied to nothing anyone sees.
ScanDocument::~ScanDocument() {
    if (storedModel_) {
        storedModel_->stopScan();
    }
}

std::unique_ptr<ScanDocument> ScanDocument::open(const std::filesystem::path& location) {
    auto document = std::make_unique<ScanDocument>(ScanPackage::read(location));
    LibraryModel::countAhead(document->latest_.records);
    // Read on a worker, it still answers its model on the main thread.
    document->moveToThread(QCoreApplication::instance()->thread());
    return document;
}

void ScanDocument::save(const std::filesystem::path& package) const {
    ScanPackage::write(snapshot(), package);
}

ScanFile ScanDocument::snapshot() const {
    const std::lock_guard lock(mutex_);
    return latest_;
}

std::shared_ptr<LibraryModel> ScanDocument::model() {
    if (storedModel_) {
        return storedModel_;
    }
    storedModel_ = LibraryModel::create(snapshot());
    // The first copy also takes in what the model changed while it was made (a refreshed
    // bookmark).
    syncLatest(*storedModel_);
    connect(storedModel_.get(), &LibraryModel::fileChanged, this, &ScanDocument::scheduleSync);
    return storedModel_;
}

void ScanDocument::syncLatest(const LibraryModel& model) {
    // Copied outside the lock; the old value is released outside it too.
    ScanFile copy = model.file();
    {
        const std::lock_guard lock(mutex_);
        std::swap(latest_, copy);
    }
}

// Several changes in one turn of the event loop lead to one copy, of the file as it then stands.
void ScanDocument::scheduleSync() {
    if (syncScheduled_) {
        return;
    }
    syncScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, weakModel = std::weak_ptr<LibraryModel>(storedModel_)] {
            syncScheduled_ = false;
            if (const auto model = weakModel.lock()) {
                syncLatest(*model);
            }
        },
        Qt::QueuedConnection);
}

} // namespace kestrana
