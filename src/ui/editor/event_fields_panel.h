#pragma once

// The fields of the shown event in collapsible bands: its images, flags, hot
// area and recorded data. The flag boxes and the description are the
// operator's to change; the panel reports the changes and writes nothing.

#include "core/editor/event_tree_rules.h"

#include <QScrollArea>

#include <map>

class QComboBox;
class QLineEdit;

namespace gestalo::ui {

class CollapsibleBand;
class EditorContext;

class EventFieldsPanel final : public QScrollArea {
    Q_OBJECT
public:
    explicit EventFieldsPanel(EditorContext& context, QWidget* parent = nullptr);

    // The text field of an event field; nullptr for a flag.
    QLineEdit* field(core::EventField field) const;
    // The flag box of a flag field; nullptr for a text field.
    QComboBox* flagBox(core::EventField field) const;
    // Sets a flag box from the program, not as a choice of the operator.
    void showFlag(core::EventField field, int item);

signals:
    // The operator picked an item in a flag box.
    void flagChosen(core::EventField field, int item);
    // The description field lost the focus.
    void descriptionLeft(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createBands();
    void showFields(core::TreeNode* node);

    EditorContext& m_context;
    std::map<core::EventField, QLineEdit*> m_fields;
    std::map<core::EventField, QComboBox*> m_flagBoxes;
    CollapsibleBand* m_eventInfoBand = nullptr;
};

} // namespace gestalo::ui
