#include "FileDialogPanels.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace kestrana {

namespace {

std::optional<QString> runModal(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

// A Photos library is a folder here, so choosing folders covers both kinds of library.
std::optional<QString> FileDialogPanels::runOpenPanel(const OpenPanelRequest& request) {
    QFileDialog dialog(window_, request.message, request.startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    return runModal(dialog);
}

std::optional<QString> FileDialogPanels::runSavePanel(const SavePanelRequest& request) {
    QFileDialog dialog(window_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.asJSON
                             ? QCoreApplication::translate("FileDialogPanels", "JSON (*.json)")
                             : QCoreApplication::translate("FileDialogPanels", "CSV (*.csv)"));
    dialog.setDefaultSuffix(request.asJSON ? QStringLiteral("json") : QStringLiteral("csv"));
    dialog.selectFile(request.proposedName);
    return runModal(dialog);
}

} // namespace kestrana
