#pragma once

// The program's own file dialog for choosing a project or a task model. It is
// never the desktop's native one: tests and the state dump find it by its
// object name and answer it like any other modal window.

#include <QFileDialog>
#include <QString>

#include <string>

namespace gestalo::ui {

struct FileDialogRequest {
    QString title;
    QString objectName;
    // AcceptOpen asks for an existing file, AcceptSave for any name.
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QString nameFilter;
    // Where the dialog starts; empty leaves Qt's choice.
    std::string startFolder;
    // Entered: a folder typed in the name box is opened, as usual.
    // Choosable: it is the choice (a project folder is saved as a folder).
    enum class Folders { Entered, Choosable };
    Folders folders = Folders::Entered;
};

// The chosen file, or an empty string when the operator cancelled.
QString chooseFile(QWidget* parent, const FileDialogRequest& request);

} // namespace gestalo::ui
