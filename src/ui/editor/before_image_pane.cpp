#include "ui/editor/before_image_pane.h"

#include "core/base/program_state.h"
#include "core/base/tree_node.h"
#include "core/capture/event_records.h"
#include "core/capture/snapshot_list.h"
#include "core/editor/image_assignment.h"
#include "ui/common/frame_image.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/image_label.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace gestalo::ui {

namespace {
constexpr QSize kPictureSize { 340, 260 };

// Shown for a screenshot whose picture is missing or damaged.
QPixmap placeholderPicture()
{
    QPixmap picture(kPictureSize);
    picture.fill(QColor(0xe0, 0xe0, 0xe0));
    QPainter painter(&picture);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    painter.drawText(picture.rect(), Qt::AlignCenter, "No picture");
    return picture;
}
} // namespace

BeforeImagePane::BeforeImagePane(EditorContext& context, core::BitmapList& list, QWidget* parent)
    : QGroupBox("Before image", parent)
    , m_context(context)
    , m_list(list)
{
    setObjectName("GroupBoxBeforeImage");
    m_scrollArea = new QScrollArea;
    m_scrollArea->setObjectName("ScrollBox1");
    auto* canvas = new QWidget;
    canvas->setFixedSize(342, 262);
    m_image = new ImageLabel(m_context.state().DragImage, canvas);
    m_image->setObjectName("BeforeImage");
    m_image->setGeometry(1, 1, kPictureSize.width(), kPictureSize.height());
    m_image->setScaledContents(true);
    m_image->setCursor(Qt::PointingHandCursor);
    connect(m_image, &ImageLabel::doubleClicked, this, &BeforeImagePane::imageDoubleClicked);
    m_scrollArea->setWidget(canvas);
    // Tall enough for the whole picture: a few pixels less would cut its
    // bottom off behind a scroll bar on a 768-pixel screen.
    m_scrollArea->setMinimumHeight(canvas->height() + 2 * m_scrollArea->frameWidth());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_scrollArea);
}

int BeforeImagePane::shownImage() const { return m_image->imageNumber(); }

void BeforeImagePane::showImagesOf(core::TreeNode* node)
{
    if (!node)
        return;
    const auto candidate = core::beforeCandidate(m_list, core::ExtractValueFromTTreeNode(*node, "id"));
    if (!candidate)
        return;
    const core::TSnap& snap = m_list[static_cast<size_t>(*candidate)];
    QImage picture;
    if (snap.SnapShoot && !snap.SnapShoot->empty()) {
        try {
            // Twice the shown size at most, so the stretched picture stays sharp.
            picture = frameToImage(snap.SnapShoot->thumbnail(2 * kPictureSize.width(), 2 * kPictureSize.height()));
        } catch (const std::exception&) {
        }
    }
    m_image->setPixmap(picture.isNull() ? placeholderPicture() : QPixmap::fromImage(picture));
    m_image->setImageNumber(*candidate);
}

void BeforeImagePane::setDragEnabled(bool enabled) { m_image->setDragEnabled(enabled); }

} // namespace gestalo::ui
