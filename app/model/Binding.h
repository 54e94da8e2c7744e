#pragma once

#include <functional>

namespace kestrana {

// Reads and writes a value that lives elsewhere (a window's view mode, say), so the menus can
// change a window's state without holding the window.
template <typename T> struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;
};

} // namespace kestrana
