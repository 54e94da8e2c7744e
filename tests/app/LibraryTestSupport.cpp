#include "LibraryTestSupport.h"

#include "document/Bookmark.h"
#include "model/LibraryModel.h"
#include "model/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

namespace kestrana::testing {

std::optional<QString> StubPanels::runOpenPanel(const OpenPanelRequest& request) {
    openRequests.push_back(request);
    return openAnswer;
}

std::optional<QString> StubPanels::runSavePanel(const SavePanelRequest& request) {
    saveRequests.push_back(request);
    return saveAnswer;
}

std::shared_ptr<LibraryModel> ModelFixture::makeModel(ScanFile file) const {
    // As an opened document's records are, before its window shows them.
    LibraryModel::countAhead(file.records);
    auto model = LibraryModel::create(std::move(file));
    model->setUndoStack(stack.get());
    model->setPanels(panels);
    return model;
}

void useSettingsIn(const QString& folder) {
    QCoreApplication::setOrganizationName(QStringLiteral("zelmor"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrana"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

SettingsFolder::~SettingsFolder() {
    SettingsStore::shared().flush();
}

bool waitForScan(const LibraryModel& model) {
    return QTest::qWaitFor([&] { return !model.progress(); }, 60000);
}

const tarnvik::Aggregation& countedAggregation(LibraryModel& model,
                                               const tarnvik::AggregationOptions& options) {
    model.aggregation(options);
    if (!QTest::qWaitFor([&] { return !model.recounting(); }, 60000)) {
        qWarning("the count did not arrive");
    }
    return model.aggregation(options);
}

QString makeFolder(const QString& folder, const QStringList& files) {
    QDir().mkpath(folder);
    for (const QString& relative : files) {
        const QString path = QDir(folder).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            qFatal("cannot create %s", qPrintable(path));
        }
    }
    return folder;
}

ScanFile fileWithLibrary(const QString& path) {
    ScanFile file;
    file.library = ScanFile::Library{QFileInfo(path).completeBaseName(), path,
                                     Bookmark::create(path).data.value_or(QByteArray())};
    return file;
}

QString corpusDir() {
    QString dir = qEnvironmentVariable("KESTRANA_CORPUS_DIR");
    if (dir.isEmpty()) {
        dir = qEnvironmentVariable("KESTRANA_DEFAULT_CORPUS_DIR");
    }
    return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
}

} // namespace kestrana::testing
