#pragma once

#include "ExportPayload.h"

#include <QString>
#include <functional>

namespace kestrana {

// How the front document window offers its current view for export. `make` holds copies of
// what the window showed when the context was made; it never reads the window again.
struct ExportContext {
    QString title; // the localized name of the view, for the menu
    std::function<ExportPayload()> make;
};

} // namespace kestrana
