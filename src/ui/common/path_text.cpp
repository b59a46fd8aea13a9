#include "ui/common/path_text.h"

#include "core/base/utf8_text.h"

#include <QFile>

namespace gestalo::ui {

QString pathText(const std::string& bytes)
{
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString pathText(const std::filesystem::path& path) { return pathText(path.native()); }

std::string pathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString messageText(const std::string& text)
{
    // Well-formed UTF-8 stays, every other byte is a Latin-1 character.
    return QString::fromStdString(core::wellFormedUtf8(text));
}

} // namespace gestalo::ui
