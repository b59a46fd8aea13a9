#pragma once

// The payload of an image dragged from the before image or the after-image
// strip: the snapshot's image number.

#include <QMimeData>
#include <QString>

#include <optional>

namespace gestalo::ui {

inline const QString kImageNumberMimeType = QStringLiteral("application/x-gestalo-image-number");

inline QMimeData* imageDragData(int imageNumber)
{
    auto* data = new QMimeData;
    data->setData(kImageNumberMimeType, QByteArray::number(imageNumber));
    data->setText(QString::number(imageNumber) + ".jpg");
    return data;
}

// None for drops that did not start at an image, such as a dragged tree node.
inline std::optional<int> imageNumberFrom(const QMimeData* data)
{
    if (!data || !data->hasFormat(kImageNumberMimeType))
        return std::nullopt;
    bool ok = false;
    const int number = data->data(kImageNumberMimeType).toInt(&ok);
    if (!ok || number < 0)
        return std::nullopt;
    return number;
}

} // namespace gestalo::ui
