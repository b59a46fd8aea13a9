/*
 * Builds four collapsible bands of form rows once and refills them each time the context announces
 * a shown node. Each row's widget is kept in one of two maps keyed by event field: line edits for
 * text fields and combo boxes for flags. All rows except the description are read-only. The
 * widgets are filled with their signals blocked, so flagChosen and descriptionLeft come only from
 * the operator, either by picking an item in a box or by leaving the description field.
 */
#include "ui/editor/event_fields_panel.h"

#include "ui/editor/collapsible_band.h"
#include "ui/editor/editor_context.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace gestalo::ui {

EventFieldsPanel::EventFieldsPanel(EditorContext& context, QWidget* parent)
    : QScrollArea(parent)
    , m_context(context)
{
    setObjectName("ScrollBoxBands");
    // The area is resizable and has no horizontal scroll bar, so the bands take the viewport's
    // width and scroll only vertically.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(createBands());
    connect(&m_context, &EditorContext::nodeShown, this, &EventFieldsPanel::showFields);
}

QWidget* EventFieldsPanel::createBands()
{
    using F = core::EventField;
    auto* bands = new QWidget;
    auto* layout = new QVBoxLayout(bands);
    layout->setContentsMargins(2, 2, 2, 2);

    auto addText = [this](QFormLayout* form, const QString& caption, const QString& name, F f) {
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        // Read-only still lets the operator select and copy.
        edit->setReadOnly(true);
        form->addRow(caption, edit);
        // The map is filled as the rows are made. field() and flagBox() look up these entries, and
        // showFields fills only the fields that have one.
        m_fields[f] = edit;
    };
    auto band = [layout](const QString& title, const QString& name) {
        auto* content = new QWidget;
        auto* form = new QFormLayout(content);
        form->setContentsMargins(4, 0, 4, 4);
        auto* b = new CollapsibleBand(title, content);
        b->setObjectName(name);
        layout->addWidget(b);
        return std::make_pair(b, form);
    };

    auto [images, imagesForm] = band("Images", "BandImages");
    addText(imagesForm, "Before:", "JvEditBefore", F::Before);
    addText(imagesForm, "After:", "JvEditAfter", F::After);
    addText(imagesForm, "Description", "JvEditDescription", F::Description);
    // The one field the operator types in; leaving it writes it into every selected event.
    m_fields[F::Description]->setReadOnly(false);
    // The panel filters this field's events itself so that it can see the field lose the focus.
    // See eventFilter.
    m_fields[F::Description]->installEventFilter(this);

    auto [flags, flagsForm] = band("Flags", "BandFlags");
    struct FlagBox {
        F field;
        const char* name;
        QStringList items;
    };
    const FlagBox boxes[] = {
        { F::Immersive, "JvImageComboBoxImmersive", { "Non Immersive (Desktop)", "Immersive" } },
        { F::Fail, "JvImageComboBoxFail", { "Soft Fail", "Hard Fail" } },
        { F::Text, "JvImageComboBoxText", { "Not a text entry", "Text entry", "Text entry complete" } },
        { F::Valid, "JvImageComboBoxValid", { "Non valid", "Valid" } },
    };
    for (const FlagBox& b : boxes) {
        auto* combo = new QComboBox;
        combo->setObjectName(b.name);
        combo->addItems(b.items);
        combo->setCurrentIndex(0);
        // Only the operator's choice writes; showing an event sets the box quietly.
        const F field = b.field;
        // activated fires only for an item the user picks, not for setCurrentIndex, so setting a
        // box from the program never emits flagChosen.
        connect(combo, &QComboBox::activated, this, [this, field](int item) { emit flagChosen(field, item); });
        flagsForm->addRow(combo);
        m_flagBoxes[b.field] = combo;
    }

    auto [hotArea, hotAreaForm] = band("Hot Area", "BandHotArea");
    addText(hotAreaForm, "X1:", "JvEditX1", F::X1);
    addText(hotAreaForm, "Y1:", "JvEditY1", F::Y1);
    addText(hotAreaForm, "X2:", "JvEditX2", F::X2);
    addText(hotAreaForm, "Y2:", "JvEditY2", F::Y2);

    auto [eventInfo, eventInfoForm] = band("Event info", "BandEventInfo");
    eventInfoForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    addText(eventInfoForm, "ID:", "JvEditID", F::Id);
    addText(eventInfoForm, "Type:", "JvEditType", F::Type);
    addText(eventInfoForm, "Time", "JvEditTime", F::Time);
    addText(eventInfoForm, "Key pressed (-1 for no key)", "JvEditKey", F::Key);
    addText(eventInfoForm, "X of event", "JvEditX", F::X);
    addText(eventInfoForm, "Y of event", "JvEditY", F::Y);
    m_eventInfoBand = eventInfo;
    // The band starts collapsed, so the recorded data shows only when the operator opens it.
    m_eventInfoBand->setExpanded(false);

    // The stretch keeps the bands packed at the top when together they are shorter than the
    // viewport.
    layout->addStretch(1);
    return bands;
}

QLineEdit* EventFieldsPanel::field(core::EventField f) const
{
    const auto it = m_fields.find(f);
    // This uses find rather than operator[], so a field with no row gives nullptr and no empty
    // entry is inserted.
    return it == m_fields.end() ? nullptr : it->second;
}

QComboBox* EventFieldsPanel::flagBox(core::EventField f) const
{
    const auto it = m_flagBoxes.find(f);
    return it == m_flagBoxes.end() ? nullptr : it->second;
}

void EventFieldsPanel::showFlag(core::EventField f, int item)
{
    if (QComboBox* box = flagBox(f)) {
        // Every signal of the box is blocked while its index is set, so listeners of
        // currentIndexChanged are not told either.
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(item);
    }
}

bool EventFieldsPanel::eventFilter(QObject* watched, QEvent* event)
{
    // On every exit, changed or not: an unchanged text is written again
    // into every selected event.
    if (event->type() == QEvent::FocusOut && watched == m_fields[core::EventField::Description])
        emit descriptionLeft(m_fields[core::EventField::Description]->text());
    // The event is passed on and never consumed, so the field still handles its own focus change.
    return QScrollArea::eventFilter(watched, event);
}

void EventFieldsPanel::showFields(core::TreeNode* node)
{
    // node is dereferenced without a check. EditorContext::showNode emits nodeShown only for a
    // non-null node.
    for (const auto& [f, value] : core::eventFieldValues(*node)) {
        if (QComboBox* box = flagBox(f)) {
            // A value that is no item index leaves the box without an item.
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(core::flagItemIndex(value));
        } else if (QLineEdit* edit = field(f)) {
            // A field with neither a box nor a line edit is skipped. Values are read as Latin-1.
            edit->setText(QString::fromLatin1(value));
            // The cursor goes back to the start, so a value wider than the field shows its
            // beginning.
            edit->setCursorPosition(0);
        }
    }
}

} // namespace gestalo::ui
