#include "FileDialogPanels.h"

#include "document/NativePath.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <sys/stat.h>

namespace kestrana {

namespace {

std::optional<QString> runModal(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

bool isFolder(const QString& path) {
    struct stat info {};
    return ::stat(nativeBytes(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A dialog that shows a folder name that is not UTF-8 has decoded it, and looking for the
// decoded name it would disable Choose and answer "Directory not found"; such a folder is
// taken by its bytes.
class FolderDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    std::optional<QString> chosenFolder() {
        if (chosen_) {
            return chosen_;
        }
        const QList<QUrl> urls = selectedUrls();
        return urls.isEmpty() ? std::nullopt : std::optional(pathFromUrl(urls.constFirst()));
    }

    void accept() override {
        if (const auto folder = folderByBytes()) {
            chosen_ = folder;
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

protected:
    // Qt's own dialog makes its widgets when it is first shown. Choose is enabled again after
    // Qt has disabled it, whether it does so when the name changes or later.
    void showEvent(QShowEvent* event) override {
        const auto* buttons = findChild<QDialogButtonBox*>();
        const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!choose_ && buttons && buttons->button(QDialogButtonBox::Open) && name) {
            choose_ = buttons->button(QDialogButtonBox::Open);
            choose_->installEventFilter(this);
            connect(name, &QLineEdit::textChanged, this, &FolderDialog::enableChoose,
                    Qt::QueuedConnection);
        }
        QFileDialog::showEvent(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == choose_ && event->type() == QEvent::EnabledChange) {
            enableChoose();
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    void enableChoose() {
        if (choose_ && !choose_->isEnabled() && folderByBytes()) {
            choose_->setEnabled(true);
        }
    }

    // The selected folder when Qt cannot find it under the name it shows.
    std::optional<QString> folderByBytes() const {
        const QStringList files = selectedFiles();
        if (files.isEmpty() || QFileInfo::exists(files.constFirst())) {
            return std::nullopt;
        }
        const QString folder = pathFromUrl(QUrl::fromLocalFile(files.constFirst()));
        return isFolder(folder) ? std::optional(folder) : std::nullopt;
    }

    QPointer<QPushButton> choose_;
    std::optional<QString> chosen_;
};

} // namespace

// A Photos library is a folder here, so choosing folders covers both kinds of library.
std::optional<QString> FileDialogPanels::runOpenPanel(const OpenPanelRequest& request) {
    FolderDialog dialog(window_, request.message, request.startFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.chosenFolder();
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
