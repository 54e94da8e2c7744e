#pragma once

#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace kestrana {

class FilePanels;

// What the user answers when a window with unsaved changes is about to close.
enum class UnsavedChoice { save, discard, cancel };

// The dialogs of the document commands, over the window they concern (none for a launch-wide
// question). The application shows real dialogs; tests answer for the user.
class DocumentPanels {
public:
    virtual ~DocumentPanels() = default;

    // A scan document to open: a package folder "Name.kestrana" or a plain JSON file.
    virtual std::optional<QString> runOpenPanel(QWidget* parent) = 0;
    // Where to save a package; `proposedName` ends in ".kestrana".
    virtual std::optional<QString> runSavePanel(QWidget* parent, const QString& proposedName) = 0;
    virtual UnsavedChoice askToSaveChanges(QWidget* parent, const QString& documentName) = 0;
    virtual bool confirmRevert(QWidget* parent, const QString& documentName) = 0;
    // A failure, with the error's own text as `detail`.
    virtual void showError(QWidget* parent, const QString& message, const QString& detail) = 0;
    // The panels through which the model of `window` chooses its library and writes exports.
    virtual std::shared_ptr<FilePanels> filePanels(QWidget* window) = 0;
};

} // namespace kestrana
