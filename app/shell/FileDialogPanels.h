#pragma once

#include "FilePanels.h"

#include <QPointer>
#include <QWidget>

namespace kestrana {

// The panels of a document window, as modal file dialogs over that window.
class FileDialogPanels final : public FilePanels {
public:
    explicit FileDialogPanels(QWidget* window) : window_(window) {}

    std::optional<QString> runOpenPanel(const OpenPanelRequest& request) override;
    std::optional<QString> runSavePanel(const SavePanelRequest& request) override;

private:
    QPointer<QWidget> window_;
};

} // namespace kestrana
