#pragma once

// Opening a document (the user guide, the tutorial video) with the desktop's
// viewer, and telling the operator when that cannot happen.

#include <QString>

class QProcess;

namespace gestalo::platform {
class UserDialogs;
}

namespace gestalo::ui {

// Hands path to xdg-open. When the file is missing, no launcher is
// installed or the launcher finds no viewer, the operator learns that and
// where the file is. Returns the launcher process while it runs (it deletes
// itself when done), or nullptr when the answer was given at once.
QProcess* openDocument(const QString& path, platform::UserDialogs& dialogs);

} // namespace gestalo::ui
