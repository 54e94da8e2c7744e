#pragma once

#include "document/DocumentError.h"

#include <functional>

namespace kestrana {

// Runs the reading or saving of a document on a thread of its own while the window's thread
// goes on serving events, so that every window keeps drawing and answering; returns once the
// work has ended. A failure of any kind comes back as a DocumentError (with `code` unless it
// was one already): a document that cannot be read or written is a message about that
// document, never the end of the application and of the other windows' unsaved work.
void runDocumentWork(const std::function<void()>& work, DocumentError::Code code);

} // namespace kestrana
