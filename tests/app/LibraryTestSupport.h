#pragma once

#include "AggregationOptions.h"
#include "document/ScanFile.h"
#include "model/FilePanels.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUndoStack>
#include <memory>
#include <optional>
#include <vector>

namespace kestrana {
class LibraryModel;
}

namespace kestrana::testing {

// Panels that answer what the test set, and remember what they were asked.
class StubPanels final : public FilePanels {
public:
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    std::vector<OpenPanelRequest> openRequests;
    std::vector<SavePanelRequest> saveRequests;

    std::optional<QString> runOpenPanel(const OpenPanelRequest& request) override;
    std::optional<QString> runSavePanel(const SavePanelRequest& request) override;
};

// What a model test starts from: a fresh folder, panels and an undo stack for each model.
struct ModelFixture {
    std::unique_ptr<QTemporaryDir> temp = std::make_unique<QTemporaryDir>();
    std::shared_ptr<StubPanels> panels = std::make_shared<StubPanels>();
    std::unique_ptr<QUndoStack> stack = std::make_unique<QUndoStack>();

    QString path(const QString& relative) const { return temp->filePath(relative); }
    // Its records counted for the options the settings hold, as an opened document's are.
    std::shared_ptr<LibraryModel> makeModel(ScanFile file = {}) const;
};

// Settings of this process go to `folder`, never to the user's own.
void useSettingsIn(const QString& folder);

// A test's own folder for its settings (useSettingsIn). It is removed only once every change
// made is in its file: a write still on its way would otherwise race the removal, and the end
// of the process after it.
class SettingsFolder {
public:
    SettingsFolder() = default;
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;
    ~SettingsFolder();

    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }

private:
    QTemporaryDir folder_;
};

// Runs the event loop until the model's scan (and any scan it chains) has ended.
bool waitForScan(const LibraryModel& model);

// The model's aggregation under `options`, once a count made aside for them has arrived.
const tarnvik::Aggregation& countedAggregation(LibraryModel& model,
                                               const tarnvik::AggregationOptions& options = {});

// Makes `folder` (with parents) and an empty file for each relative path in `files`.
QString makeFolder(const QString& folder, const QStringList& files = {});

// A scan file whose library is the folder at `path`.
ScanFile fileWithLibrary(const QString& path);

// The real-world sample files, or empty when they are not here.
QString corpusDir();

} // namespace kestrana::testing
