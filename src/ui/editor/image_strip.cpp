#include "ui/editor/image_strip.h"

#include "core/shell/program_state.h"
#include "ui/editor/editor_context.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace gestalo::ui {

ImageStrip::ImageStrip(EditorContext& context, QWidget* parent)
    : QGroupBox("After images", parent)
    , m_context(context)
{
    setObjectName("GroupBoxAfterImages");

    m_showAll = new QCheckBox("Show all images from current point to the end");
    m_showAll->setObjectName("CheckBox1");
    connect(m_showAll, &QCheckBox::toggled, this, &ImageStrip::showAllToggled);

    m_sensitivityPanel = new QWidget;
    m_sensitivityPanel->setObjectName("PanelSensitivity");
    m_sensitivity = new QSlider(Qt::Horizontal);
    m_sensitivity->setObjectName("TrackBarSmartSearchSensitivity");
    m_sensitivity->setRange(0, 10);
    m_sensitivity->setValue(6);
    m_sensitivity->setTickInterval(1);
    m_sensitivity->setSingleStep(1);
    m_sensitivity->setTickPosition(QSlider::TicksBelow);
    m_sensitivity->setMinimumWidth(120);
    connect(m_sensitivity, &QSlider::valueChanged, this,
        [this](int position) { m_context.state().SmartSearchSensitivity = position / 10.0; });
    m_smartSearch = new QCheckBox("Aply Smart Image Search");
    m_smartSearch->setObjectName("CheckBox2");
    // A click runs the search whichever way it turned the box.
    connect(m_smartSearch, &QCheckBox::clicked, this, &ImageStrip::smartSearchRequested);
    m_searchProgress = new QProgressBar;
    m_searchProgress->setObjectName("SmartSearchProgress");
    m_searchProgress->setMaximumWidth(160);
    m_searchProgress->hide();
    m_cancelSearch = new QToolButton;
    m_cancelSearch->setObjectName("SmartSearchCancel");
    m_cancelSearch->setText("Cancel");
    m_cancelSearch->hide();
    connect(m_cancelSearch, &QToolButton::clicked, this, &ImageStrip::smartSearchCancelRequested);
    auto* sensitivityLayout = new QHBoxLayout(m_sensitivityPanel);
    sensitivityLayout->setContentsMargins(0, 0, 0, 0);
    sensitivityLayout->addWidget(new QLabel("More sensitive ->"));
    sensitivityLayout->addWidget(m_sensitivity);
    sensitivityLayout->addWidget(new QLabel("<- Less sensitive"));
    sensitivityLayout->addWidget(m_smartSearch);
    sensitivityLayout->addWidget(m_searchProgress);
    sensitivityLayout->addWidget(m_cancelSearch);
    m_sensitivityPanel->hide();

    auto* controls = new QHBoxLayout;
    controls->addWidget(m_showAll);
    controls->addSpacing(16);
    controls->addWidget(m_sensitivityPanel);
    controls->addStretch(1);

    m_strip = new QScrollArea;
    m_strip->setObjectName("ScrollBox2");
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* canvas = new QWidget;
    canvas->setObjectName("ScrollBox2Canvas");
    canvas->resize(0, 262);
    m_strip->setWidget(canvas);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(m_strip, 1);
}

void ImageStrip::followShowAllToTheEnd() { m_showAll->setChecked(m_context.state().ShowAllToTheEnd); }

void ImageStrip::showAllToggled(bool checked)
{
    m_context.state().ShowAllToTheEnd = checked;
    m_sensitivityPanel->setVisible(checked);
    m_context.reshowImages();
}

std::vector<int> ImageStrip::shownSnapshots() const
{
    std::vector<QLabel*> pictures;
    for (QLabel* label : m_strip->widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->property("tag").isValid())
            pictures.push_back(label);
    }
    std::stable_sort(pictures.begin(), pictures.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    std::vector<int> snapshots;
    for (QLabel* label : pictures)
        snapshots.push_back(label->property("tag").toInt());
    return snapshots;
}

QLabel* ImageStrip::pictureOf(int snapshotIndex) const
{
    QLabel* first = nullptr;
    for (QLabel* label : m_strip->widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QVariant tag = label->property("tag");
        if (tag.isValid() && tag.toInt() == snapshotIndex && (!first || label->x() < first->x()))
            first = label;
    }
    return first;
}

void ImageStrip::markFound(int snapshotIndex)
{
    clearFound();
    QLabel* label = pictureOf(snapshotIndex);
    if (!label)
        return;
    m_framed = label;
    m_unframed = label->pixmap();
    // The frame goes into the full-size picture, as wide as in a full-size
    // view; the label shows it scaled down with the rest.
    QPixmap framed = m_unframed.isNull() ? QPixmap(label->size()) : m_unframed;
    if (m_unframed.isNull())
        framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.setPen(QPen(QColor(255, 0, 0), 20));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(0, 0, framed.width(), framed.height()));
    painter.end();
    label->setPixmap(framed);
    m_strip->horizontalScrollBar()->setValue(label->x());
}

void ImageStrip::clearFound()
{
    if (m_framed)
        m_framed->setPixmap(m_unframed);
    m_framed = nullptr;
    m_unframed = QPixmap();
}

void ImageStrip::smartSearchAfterRebuild()
{
    if (m_smartSearch->isChecked())
        emit smartSearchRequested();
}

void ImageStrip::showSearchProgress(int compared, int total)
{
    const bool running = total > 0;
    m_searchProgress->setVisible(running);
    m_cancelSearch->setVisible(running);
    if (running) {
        m_searchProgress->setRange(0, total);
        m_searchProgress->setValue(compared);
    }
}

} // namespace gestalo::ui
