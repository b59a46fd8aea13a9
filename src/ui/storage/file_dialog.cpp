#include "ui/storage/file_dialog.h"

#include "ui/storage/path_text.h"

#include <QDir>

namespace gestalo::ui {

QString chooseFile(QWidget* parent, const FileDialogRequest& request)
{
    QFileDialog dialog(parent, request.title);
    dialog.setObjectName(request.objectName);
    dialog.setAcceptMode(request.acceptMode);
    dialog.setFileMode(
        request.acceptMode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(request.nameFilter);
    if (!request.startFolder.empty())
        dialog.setDirectory(QDir(pathText(request.startFolder)).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace gestalo::ui
