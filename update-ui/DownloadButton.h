#pragma once

#include "Release.h"

#include <QPointer>
#include <QPushButton>

namespace brisolde {

class UpdateChecker;

// "Download…": opens a release's download address in the user's browser, only when the address
// is on the update server or the one further allowed host.
class DownloadButton : public QPushButton {
    Q_OBJECT

public:
    DownloadButton(Release release, UpdateChecker* checker, QWidget* parent = nullptr);

    const Release& release() const { return release_; }

private:
    bool allowed() const;
    void refresh();
    void open();

    Release release_;
    QPointer<UpdateChecker> checker_;
};

} // namespace brisolde
