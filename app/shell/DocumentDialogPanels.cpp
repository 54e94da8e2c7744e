#include "DocumentDialogPanels.h"

#include "FileDialogPanels.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace kestrana {

namespace {

bool isPackage(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && info.suffix().compare(u"kestrana", Qt::CaseInsensitive) == 0;
}

// A scan package is a folder, but the user picks it like a file: choosing it (or opening it
// with a double click) ends the dialog instead of entering the folder.
class PackageFileDialog final : public QFileDialog {
public:
    explicit PackageFileDialog(QWidget* parent) : QFileDialog(parent) {
        // Only Qt's own dialog lets us take a folder for a file.
        setOption(QFileDialog::DontUseNativeDialog);
        setNameFilter(DocumentDialogPanels::tr("Kestrana Scans (*.kestrana *.json)"));
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
            if (isPackage(folder)) {
                setDirectory(QFileInfo(folder).path());
                choose(folder);
            }
        });
    }

    QString chosen() const { return chosen_; }

    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && isPackage(files.constFirst())) {
            choose(files.constFirst());
        } else {
            QFileDialog::accept();
            if (result() == Accepted && !selectedFiles().isEmpty()) {
                chosen_ = selectedFiles().constFirst();
            }
        }
    }

private:
    void choose(const QString& package) {
        if (acceptMode() == AcceptSave && !confirmReplace(package)) {
            return;
        }
        chosen_ = package;
        QDialog::done(Accepted);
    }

    bool confirmReplace(const QString& package) {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                        DocumentDialogPanels::tr("“%1” already exists. Do you want to replace it?")
                            .arg(QFileInfo(package).fileName()),
                        QMessageBox::Cancel, this);
        box.setInformativeText(
            DocumentDialogPanels::tr("Replacing it will overwrite its current contents."));
        QPushButton* replace =
            box.addButton(DocumentDialogPanels::tr("Replace"), QMessageBox::DestructiveRole);
        box.exec();
        return box.clickedButton() == replace;
    }

    QString chosen_;
};

std::optional<QString> runModal(PackageFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty()) {
        return std::nullopt;
    }
    return dialog.chosen();
}

} // namespace

std::optional<QString> DocumentDialogPanels::runOpenPanel(QWidget* parent) {
    PackageFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runModal(dialog);
}

std::optional<QString> DocumentDialogPanels::runSavePanel(QWidget* parent,
                                                          const QString& proposedName) {
    PackageFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("kestrana"));
    dialog.selectFile(proposedName);
    return runModal(dialog);
}

// The question is the text of each alert, the explanation under it, and the title only the
// application's name: window managers cut titles short, and some show none on dialogs.
UnsavedChoice DocumentDialogPanels::askToSaveChanges(QWidget* parent, const QString& documentName) {
    QMessageBox box(
        QMessageBox::Warning, QCoreApplication::applicationName(),
        tr("Do you want to save the changes made to the document “%1”?").arg(documentName),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setInformativeText(tr("Your changes will be lost if you don’t save them."));
    box.button(QMessageBox::Discard)->setText(tr("Don’t Save"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedChoice::save;
    case QMessageBox::Discard:
        return UnsavedChoice::discard;
    default:
        return UnsavedChoice::cancel;
    }
}

bool DocumentDialogPanels::confirmRevert(QWidget* parent, const QString& documentName) {
    QMessageBox box(
        QMessageBox::Warning, QCoreApplication::applicationName(),
        tr("Do you want to revert to the most recently saved version of the document “%1”?")
            .arg(documentName),
        QMessageBox::Cancel, parent);
    box.setInformativeText(tr("Your current changes will be lost."));
    QPushButton* revert = box.addButton(tr("Revert"), QMessageBox::DestructiveRole);
    box.exec();
    return box.clickedButton() == revert;
}

void DocumentDialogPanels::showError(QWidget* parent, const QString& message,
                                     const QString& detail) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), message,
                    QMessageBox::Ok, parent);
    box.setInformativeText(detail);
    box.exec();
}

std::shared_ptr<FilePanels> DocumentDialogPanels::filePanels(QWidget* window) {
    return std::make_shared<FileDialogPanels>(window);
}

} // namespace kestrana
