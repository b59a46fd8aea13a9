#include "ui/editor/before_image_pane.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace gestalo::ui {

BeforeImagePane::BeforeImagePane(QWidget* parent)
    : QGroupBox("Before image", parent)
{
    setObjectName("GroupBoxBeforeImage");
    m_scrollArea = new QScrollArea;
    m_scrollArea->setObjectName("ScrollBox1");
    auto* canvas = new QWidget;
    canvas->setFixedSize(342, 262);
    m_image = new QLabel(canvas);
    m_image->setObjectName("BeforeImage");
    m_image->setGeometry(1, 1, 340, 260);
    m_image->setScaledContents(true);
    m_image->setCursor(Qt::PointingHandCursor);
    m_scrollArea->setWidget(canvas);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_scrollArea);
}

int BeforeImagePane::shownSnapshot() const
{
    const QVariant tag = m_image->property("tag");
    if (!tag.isValid() || m_image->pixmap().isNull())
        return -1;
    return tag.toInt();
}

} // namespace gestalo::ui
