#pragma once

#include <QString>

class QWidget;

namespace kestrana {

class PlaceholderView;

// Lays `content` out as the whole of `host` and a placeholder centred over it, shown while the
// host has nothing to show (hidden at first). The content shows through, veiled, and still
// takes the clicks.
PlaceholderView* coverWithPlaceholder(QWidget* host, QWidget* content, const QString& symbol,
                                      const QString& title, const QString& description);

} // namespace kestrana
