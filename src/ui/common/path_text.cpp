#include "ui/common/path_text.h"

#include <QFile>

namespace gestalo::ui {

QString pathText(const std::string& bytes)
{
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString pathText(const std::filesystem::path& path) { return pathText(path.native()); }

std::string pathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

namespace {

// Length of the well-formed UTF-8 sequence at text[at], or 0.
size_t utf8SequenceLength(const std::string& text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

} // namespace

QString messageText(const std::string& text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const size_t length = lead < 0x80 ? 0 : utf8SequenceLength(text, at);
        if (length == 0) {
            result += QChar(lead);
            ++at;
        } else {
            result += QString::fromUtf8(text.data() + at, static_cast<qsizetype>(length));
            at += length;
        }
    }
    return result;
}

} // namespace gestalo::ui
