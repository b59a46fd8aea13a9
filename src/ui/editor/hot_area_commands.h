#pragma once

// The hot-area commands of the Editor tool bar ("Set H.Area", "Apply last
// Hot Area", "Delete H.Area", "Set Color" with its colour picker) and the
// opening of zoom windows in the document area. The commands act on the
// active sub-window and only when that is a zoom window.

#include "core/editor/hot_area.h"

#include <QObject>
#include <QString>

class QAction;
class QColorDialog;
class QMdiArea;
class QToolBar;
class QToolButton;

namespace gestalo::ui {

struct AppContext;
class CaptureWindow;
class ZoomWindow;

class HotAreaCommands final : public QObject {
    Q_OBJECT
public:
    HotAreaCommands(AppContext& context, QMdiArea& documents, QWidget* parent);

    // Adds the tool buttons to the Editor tool bar.
    void addTo(QToolBar& bar);

    QAction* setAreaAction() const { return m_setArea; }
    QAction* lastHotAreaAction() const { return m_lastHotArea; }
    QAction* deleteAction() const { return m_delete; }
    QToolButton* colorButton() const { return m_colorButton; }
    QColorDialog* colorPicker() const { return m_picker; }

    core::HotAreaColorChoice colorChoice() const { return m_choice; }
    void chooseColor(core::HotAreaColorChoice choice);
    // The colour (0x00BBGGRR) of the current choice; for "User Defined" the
    // picker's colour at this moment.
    uint32_t currentColor() const;

    // Opens snapshot imageNumber of window's capture in a zoom window; does
    // nothing while a zoom window is open. Returns the new window.
    ZoomWindow* ZoomImage(CaptureWindow& window, int imageNumber);
    // Opens the capture's thumbnail, which names no snapshot entry.
    ZoomWindow* zoomThumbnail(CaptureWindow& window);
    ZoomWindow* activeZoomWindow() const;

    // "Set H.Area", "Apply last Hot Area" and "Delete H.Area": each acts on
    // the active zoom window and does nothing while none is active.
    void armSetArea();
    void applyLastHotArea();
    void deleteHotArea();

signals:
    void statusTextChanged(const QString& text);

private:
    ZoomWindow* show(ZoomWindow* zoom);
    bool anyZoomWindow() const;
    void releaseSetArea();

    AppContext& m_context;
    QMdiArea& m_documents;
    QAction* m_setArea = nullptr;
    QAction* m_lastHotArea = nullptr;
    QAction* m_delete = nullptr;
    QToolButton* m_colorButton = nullptr;
    QColorDialog* m_picker = nullptr;
    core::HotAreaColorChoice m_choice = core::HotAreaColorChoice::UserDefined;
};

} // namespace gestalo::ui
