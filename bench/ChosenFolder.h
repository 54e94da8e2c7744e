#pragma once

// The open panel of a user who chooses one folder, for the benchmarks that scan as the
// application does.
#include "FilePanels.h"

#include <utility>

namespace bench {

class ChosenFolder final : public kestrana::FilePanels {
public:
    explicit ChosenFolder(QString folder) : folder_(std::move(folder)) {}
    std::optional<QString> runOpenPanel(const kestrana::OpenPanelRequest&) override {
        return folder_;
    }
    std::optional<QString> runSavePanel(const kestrana::SavePanelRequest&) override {
        return std::nullopt;
    }

private:
    QString folder_;
};

} // namespace bench
