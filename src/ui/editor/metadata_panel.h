#pragma once

// The capture's metadata ("Project metadata"). ID, name and description are
// edited in place: a click opens an edit over the label, Enter or leaving
// the edit stores the text in the capture.

#include <QGroupBox>

class QLabel;
class QLineEdit;

namespace gestalo::ui {

class EditorContext;

class MetadataPanel final : public QGroupBox {
    Q_OBJECT
public:
    explicit MetadataPanel(EditorContext& context, QWidget* parent = nullptr);

    QString idText() const;
    QString nameText() const;

    void editId();
    void editName();
    void editDescription();

signals:
    // The ID edit was opened; the window shows the ID as its title.
    void idEditOpened(const QString& id);
    // An edited label was stored in the capture.
    void labelCommitted(bool nameChanged);
    // The header line of the simulation document is to follow the labels.
    void headerRewriteRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Meta { Id, Name, Description };

    QLabel* label(Meta which) const;
    QLineEdit* edit(Meta which) const;
    void openEdit(Meta which);
    void commitEdit(Meta which);
    void showLabels();

    EditorContext& m_context;
    QLineEdit* m_openEdit = nullptr;
    QLabel* m_id = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_filepath = nullptr;
    QLabel* m_dateTime = nullptr;
    QLabel* m_length = nullptr;
    QLabel* m_captureArea = nullptr;
    QLabel* m_resolution = nullptr;
    QLabel* m_description = nullptr;
    QLineEdit* m_idEdit = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_descriptionEdit = nullptr;
};

} // namespace gestalo::ui
