#pragma once

#include <QString>
#include <optional>

namespace kestrana {

struct OpenPanelRequest {
    QString message;
    QString prompt;
    QString startFolder; // empty when there is none
};

struct SavePanelRequest {
    QString proposedName; // with its extension
    bool asJSON = false;  // the one allowed type: JSON, else comma-separated text
};

// The open and save panels a model runs, handed over by its window. Each answers the chosen
// path, or nothing when the user cancelled.
class FilePanels {
public:
    virtual ~FilePanels() = default;
    virtual std::optional<QString> runOpenPanel(const OpenPanelRequest& request) = 0;
    virtual std::optional<QString> runSavePanel(const SavePanelRequest& request) = 0;
};

} // namespace kestrana
