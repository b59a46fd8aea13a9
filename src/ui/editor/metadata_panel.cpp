#include "ui/editor/metadata_panel.h"

#include "ui/editor/metadata_edit_command.h"

#include "ui/common/path_text.h"
#include "ui/editor/editor_context.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace gestalo::ui {

namespace {

QLabel* boldCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

MetadataPanel::MetadataPanel(EditorContext& context, QWidget* parent)
    : QGroupBox("Project metadata", parent)
    , m_context(context)
{
    setObjectName("GroupBoxMetadata");
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    const int valueHeight = QLineEdit().sizeHint().height();
    auto addValue = [&](const QString& caption, const QString& name, int row, int column) {
        auto* value = new QLabel(this);
        value->setObjectName(name);
        value->setMinimumHeight(valueHeight);
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        value->setTextInteractionFlags(Qt::NoTextInteraction);
        grid->addWidget(boldCaption(caption, this), row, column * 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(value, row, column * 2 + 1);
        return value;
    };
    m_id = addValue("ID:", "LabelID", 0, 0);
    m_name = addValue("Name:", "LabelName", 1, 0);
    m_filepath = addValue("Path:", "LabelFilepath", 2, 0);
    m_dateTime = addValue("Date/Time:", "LabelDateTime", 3, 0);
    m_length = addValue("Events:", "LabelLength", 0, 1);
    m_captureArea = addValue("Capture area:", "LabelCaptureArea", 1, 1);
    m_resolution = addValue("Captured at:", "LabelResolution", 2, 1);
    m_description = addValue("Description:", "LabelDescription", 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);

    for (QLabel* editable : { m_id, m_name }) {
        QFont underlined = editable->font();
        underlined.setUnderline(true);
        editable->setFont(underlined);
    }
    m_description->setAutoFillBackground(true);
    QPalette green = m_description->palette();
    green.setColor(QPalette::Window, QColor(0xcc, 0xff, 0xcc));
    m_description->setPalette(green);

    auto makeEdit = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->hide();
        e->installEventFilter(this);
        return e;
    };
    m_idEdit = makeEdit("EditID");
    m_nameEdit = makeEdit("EditName");
    m_descriptionEdit = makeEdit("EditDescription");
    for (Meta which : { Meta::Id, Meta::Name, Meta::Description }) {
        label(which)->setCursor(Qt::PointingHandCursor);
        label(which)->installEventFilter(this);
        connect(edit(which), &QLineEdit::returnPressed, this, [this, which] { commitEdit(which); });
    }

    connect(&m_context, &EditorContext::labelsUpdated, this, &MetadataPanel::showLabels);
    showLabels();
}

QString MetadataPanel::idText() const { return m_id->text(); }

QString MetadataPanel::nameText() const { return m_name->text(); }

QLabel* MetadataPanel::label(Meta which) const
{
    switch (which) {
    case Meta::Id:
        return m_id;
    case Meta::Name:
        return m_name;
    case Meta::Description:
        break;
    }
    return m_description;
}

QLineEdit* MetadataPanel::edit(Meta which) const
{
    switch (which) {
    case Meta::Id:
        return m_idEdit;
    case Meta::Name:
        return m_nameEdit;
    case Meta::Description:
        break;
    }
    return m_descriptionEdit;
}

void MetadataPanel::editId()
{
    openEdit(Meta::Id);
    emit idEditOpened(m_id->text());
}

void MetadataPanel::editName() { openEdit(Meta::Name); }

void MetadataPanel::editDescription() { openEdit(Meta::Description); }

void MetadataPanel::openEdit(Meta which)
{
    QLabel* shown = label(which);
    QLineEdit* e = edit(which);
    if (m_openEdit && m_openEdit != e)
        m_openEdit->clearFocus();
    e->setText(shown->text());
    e->setGeometry(shown->geometry());
    e->raise();
    e->show();
    e->setFocus();
    e->selectAll();
    m_openEdit = e;
}

void MetadataPanel::commitEdit(Meta which)
{
    QLineEdit* e = edit(which);
    // Hiding the edit takes its focus away, which would commit a second time.
    if (m_openEdit != e)
        return;
    m_openEdit = nullptr;
    const std::string text = e->text().toLatin1().toStdString();
    e->hide();
    const auto label = which == Meta::Id ? MetadataEditCommand::Label::Id
        : which == Meta::Name            ? MetadataEditCommand::Label::Name
                                         : MetadataEditCommand::Label::Description;
    auto command = std::make_unique<MetadataEditCommand>(
        m_context.capture(), label, text, [this] { emit headerRewriteRequested(); });
    // An edit that leaves the text as it was is no edit.
    if (command->changesAnything())
        m_context.undoStack().push(command.release());
    emit labelCommitted(which == Meta::Name);
}

bool MetadataPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_id) {
            editId();
            return true;
        }
        if (watched == m_name) {
            editName();
            return true;
        }
        if (watched == m_description) {
            editDescription();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        for (Meta which : { Meta::Id, Meta::Name, Meta::Description }) {
            if (watched == edit(which))
                commitEdit(which);
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

void MetadataPanel::showLabels()
{
    core::Capture& capture = m_context.capture();
    const std::pair<QLabel*, const std::string*> labels[] = {
        { m_id, &capture.LabelID },
        { m_name, &capture.LabelName },
        { m_filepath, &capture.LabelFilepath },
        { m_dateTime, &capture.LabelDateTime },
        { m_length, &capture.LabelLength },
        { m_captureArea, &capture.LabelCaptureArea },
        { m_resolution, &capture.LabelResolution },
        { m_description, &capture.LabelDescription },
    };
    for (const auto& [shown, text] : labels) {
        // The path is the file system's; the other labels come from the files.
        shown->setText(shown == m_filepath ? pathText(*text) : QString::fromLatin1(*text));
        shown->setToolTip(shown->text());
    }
}

} // namespace gestalo::ui
