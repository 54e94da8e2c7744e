/*
 * Gives shell tests a scripted DocumentPanels whose dialog methods return answer fields the test
 * sets beforehand, and append each proposed name, document name or error to lists the test reads
 * afterwards. Free helpers prepare settings, build and write scan packages, and run pending
 * deletions.
 */
#include "ShellTestSupport.h"

#include "../counting/RecordBuilder.h"
#include "LibraryTestSupport.h"
#include "document/NativePath.h"
#include "document/ScanPackage.h"
#include "model/SettingsStore.h"

#include <QApplication>
#include <QEvent>

namespace kestrana::testing {

std::optional<QString> StubDocumentPanels::runOpenPanel(QWidget*) {
    return openAnswer;
}

std::optional<QString> StubDocumentPanels::runSavePanel(QWidget*, const QString& proposedName) {
    proposedNames << proposedName;
    return saveAnswer;
}

UnsavedChoice StubDocumentPanels::askToSaveChanges(QWidget*, const QString& documentName) {
    askedToSave << documentName;
    return unsavedAnswer;
}

bool StubDocumentPanels::confirmRevert(QWidget*, const QString&) {
    return revertAnswer;
}

void StubDocumentPanels::showError(QWidget*, const QString& message, const QString& detail) {
    errors << message + QLatin1Char('\n') + detail;
}

std::shared_ptr<FilePanels> StubDocumentPanels::filePanels(QWidget*) {
    return files;
}

void prepareShellTests(const QString& settingsFolder) {
    useSettingsIn(settingsFolder);
    // Otherwise closing a test's last window could make Qt quit the application.
    QApplication::setQuitOnLastWindowClosed(false);
}

ShellFixture::ShellFixture() {
    SettingsStore::shared().clear();
}

ScanFile scanOf(int count) {
    ScanFile file;
    // Every record is the same Canon JPEG with one lens, so scanOf(3) gives three identical
    // records.
    file.records = std::vector<tarnvik::MediaRecord>(
        std::size_t(count), Rec("image/jpeg", "Canon", "Canon EOS R5").lens("RF50mm F1.8 STM"));
    return file;
}

QString writePackage(const QString& path, const ScanFile& file) {
    ScanPackage::write(file, nativePath(path));
    return path;
}

void flushDeletions() {
    // Only DeferredDelete events are delivered, for every receiver, so objects given to
    // deleteLater are destroyed now while other posted events stay queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace kestrana::testing
