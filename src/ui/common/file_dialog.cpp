#include "ui/common/file_dialog.h"

#include "ui/common/path_text.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace gestalo::ui {

namespace {

// Takes a typed name of an existing folder as the answer instead of
// opening the folder, where Save would otherwise stay greyed out.
class FolderChoosingDialog final : public QFileDialog {
public:
    FolderChoosingDialog(QWidget* parent, const QString& title, FileDialogRequest::Folders folders)
        : QFileDialog(parent, title)
        , m_folders(folders)
    {
    }

    QString chosenFolder() const { return m_chosenFolder; }

    void accept() override
    {
        if (m_folders == FileDialogRequest::Folders::Choosable)
            if (auto* edit = findChild<QLineEdit*>("fileNameEdit")) {
                const QString typed = edit->text().trimmed();
                const QString path = QDir(directory()).absoluteFilePath(typed);
                if (!typed.isEmpty() && QFileInfo(path).isDir()) {
                    m_chosenFolder = QDir::cleanPath(path);
                    done(QDialog::Accepted);
                    return;
                }
            }
        QFileDialog::accept();
    }

private:
    FileDialogRequest::Folders m_folders;
    QString m_chosenFolder;
};

} // namespace

QString chooseFile(QWidget* parent, const FileDialogRequest& request)
{
    FolderChoosingDialog dialog(parent, request.title, request.folders);
    dialog.setObjectName(request.objectName);
    dialog.setAcceptMode(request.acceptMode);
    dialog.setFileMode(
        request.acceptMode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(request.nameFilter);
    if (!request.startFolder.empty())
        dialog.setDirectory(QDir(pathText(request.startFolder)).absolutePath());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (!dialog.chosenFolder().isEmpty())
        return dialog.chosenFolder();
    if (dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace gestalo::ui
