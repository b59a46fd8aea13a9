#include "ui/editor/image_strip.h"

#include "core/shell/program_state.h"
#include "ui/editor/editor_context.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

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
    auto* sensitivityLayout = new QHBoxLayout(m_sensitivityPanel);
    sensitivityLayout->setContentsMargins(0, 0, 0, 0);
    sensitivityLayout->addWidget(new QLabel("More sensitive ->"));
    sensitivityLayout->addWidget(m_sensitivity);
    sensitivityLayout->addWidget(new QLabel("<- Less sensitive"));
    sensitivityLayout->addWidget(m_smartSearch);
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

} // namespace gestalo::ui
