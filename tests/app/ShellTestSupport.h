#pragma once

#include "LibraryTestSupport.h"
#include "document/ScanFile.h"
#include "shell/DocumentPanels.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace kestrana::testing {

// Answers the document dialogs as the test says, and remembers what was asked.
class StubDocumentPanels final : public DocumentPanels {
public:
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    UnsavedChoice unsavedAnswer = UnsavedChoice::cancel;
    bool revertAnswer = true;

    QStringList proposedNames; // of the save panels
    QStringList askedToSave;   // the documents named by the unsaved-changes question
    QStringList errors;        // each message, a line feed and the detail
    // What every window's library and export panels answer.
    std::shared_ptr<StubPanels> files = std::make_shared<StubPanels>();

    std::optional<QString> runOpenPanel(QWidget* parent) override;
    std::optional<QString> runSavePanel(QWidget* parent, const QString& proposedName) override;
    UnsavedChoice askToSaveChanges(QWidget* parent, const QString& documentName) override;
    bool confirmRevert(QWidget* parent, const QString& documentName) override;
    void showError(QWidget* parent, const QString& message, const QString& detail) override;
    std::shared_ptr<FilePanels> filePanels(QWidget* window) override;
};

// Settings in `settingsFolder`; closing the last window leaves the test running.
void prepareShellTests(const QString& settingsFolder);

// What each test starts from: no settings, a fresh folder for its documents, and panels.
struct ShellFixture {
    ShellFixture();

    QTemporaryDir files;
    std::shared_ptr<StubDocumentPanels> panels = std::make_shared<StubDocumentPanels>();

    QString path(const QString& name) const { return files.filePath(name); }
};

// A scan of `count` pictures taken with one camera and lens.
ScanFile scanOf(int count);

// Writes `file` as a package at `path` and answers the path.
QString writePackage(const QString& path, const ScanFile& file);

// Runs the deletions that closed windows have scheduled.
void flushDeletions();

} // namespace kestrana::testing
