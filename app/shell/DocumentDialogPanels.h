#pragma once

#include "DocumentPanels.h"

#include <QCoreApplication>

namespace kestrana {

// The document dialogs as the user sees them: file dialogs that take a package folder like a
// file, and message boxes.
class DocumentDialogPanels final : public DocumentPanels {
    Q_DECLARE_TR_FUNCTIONS(DocumentDialogPanels)

public:
    std::optional<QString> runOpenPanel(QWidget* parent) override;
    std::optional<QString> runSavePanel(QWidget* parent, const QString& proposedName) override;
    UnsavedChoice askToSaveChanges(QWidget* parent, const QString& documentName) override;
    bool confirmRevert(QWidget* parent, const QString& documentName) override;
    void showError(QWidget* parent, const QString& message, const QString& detail) override;
    std::shared_ptr<FilePanels> filePanels(QWidget* window) override;
};

} // namespace kestrana
