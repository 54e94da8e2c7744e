#pragma once

#include "Binding.h"
#include "ViewMode.h"

#include <memory>

namespace kestrana {

class LibraryModel;

// What the menu commands reach of the front document window: its model, and its view mode and
// inspector visibility, which they read and switch.
struct WindowContext {
    std::shared_ptr<LibraryModel> model;
    Binding<ViewMode> viewMode;
    Binding<bool> showInspector;
};

} // namespace kestrana
