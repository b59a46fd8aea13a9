/*
 * Draws the event icons in code. specOf maps an index to an IconSpec holding a glyph, the button
 * that acted, a press or release arrow, a badge and a joystick number. paletteOf picks the colours
 * from the glyph and the badge. paintIcon then draws the glyph, the arrow and the badge, in that
 * order, on a 16-by-16 grid. eventIconPixmap scales that grid to any pixel size, and
 * ImageListEvents builds every icon once at four sizes and keeps them in a static list that
 * eventIcon serves.
 */
#include "ui/editor/event_icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace gestalo::ui {

namespace {

enum class Glyph { Mouse, Key, Move, Joystick, EmptyAttribute, FilledAttribute, Camera };
enum class Button { None, Left, Right, Middle };
enum class Stroke { None, Down, Up };
enum class Badge { None, Incomplete, Complete };

struct IconSpec {
    Glyph glyph;
    Button button = Button::None;
    Stroke stroke = Stroke::None;
    Badge badge = Badge::None;
    // Only drawJoystick reads this. It is the number drawn on the knob.
    int joyButton = 0;
};

// Index = icon number. Kinds come in a not-complete and a complete variant
// that share the glyph; colour and the corner badge tell them apart.
IconSpec specOf(int index)
{
    using G = Glyph;
    const Badge inc = Badge::Incomplete;
    const Badge done = Badge::Complete;
    // The six mouse icons come in pairs: i / 2 picks Left, Right or Middle, an even i is a press
    // and an odd i is a release. For example, index 3 gives buttons[1] = Right and 3 % 2 = 1, so a
    // Right release. Index 13 gives the same icon with the complete badge.
    auto mouse = [](int i, Badge b) {
        static const Button buttons[] = { Button::Left, Button::Right, Button::Middle };
        return IconSpec { G::Mouse, buttons[i / 2], i % 2 == 0 ? Stroke::Down : Stroke::Up, b };
    };
    // There are eight joystick icons for four buttons, and i / 2 + 1 is the number drawn. Index 24
    // is joy(3, done), a release of button 2 with the complete badge. Index 29 is joy(0, inc), a
    // press of button 1.
    auto joy = [](int i, Badge b) {
        return IconSpec { G::Joystick, Button::None, i % 2 == 0 ? Stroke::Down : Stroke::Up, b, i / 2 + 1 };
    };
    // Not-complete variants sit at 0 to 9 and their complete variants ten higher. The joystick
    // ranges are the exception: complete comes first, at 21 to 28.
    if (index >= 0 && index <= 5)
        return mouse(index, inc);
    if (index >= 10 && index <= 15)
        return mouse(index - 10, done);
    if (index >= 21 && index <= 28)
        return joy(index - 21, done);
    if (index >= 29 && index <= 36)
        return joy(index - 29, inc);
    switch (index) {
    case 6:
        return { G::Key, Button::None, Stroke::Down, inc };
    case 7:
        return { G::Key, Button::None, Stroke::Up, inc };
    case 16:
        return { G::Key, Button::None, Stroke::Down, done };
    case 17:
        return { G::Key, Button::None, Stroke::Up, done };
    case 8:
        return { G::EmptyAttribute };
    case 18:
        return { G::FilledAttribute };
    case 9:
        return { G::Move, Button::None, Stroke::None, inc };
    case 19:
        return { G::Move, Button::None, Stroke::None, done };
    // eventIconPixmap and eventIcon reject indices outside 0 to 36, so of the indices that reach
    // this point, only 20 falls through to the camera.
    default:
        return { G::Camera };
    }
}

struct Palette {
    QColor outline;
    QColor fill;
    QColor accent;
};

Palette paletteOf(const IconSpec& spec)
{
    QColor family;
    switch (spec.glyph) {
    case Glyph::Mouse:
        family = QColor(0x2b, 0x6c, 0xd4);
        break;
    case Glyph::Key:
        family = QColor(0x7b, 0x4b, 0xc4);
        break;
    case Glyph::Move:
        family = QColor(0x13, 0x8a, 0x8a);
        break;
    // The joystick shares this family with the glyphs that do not use the palette.
    default:
        family = QColor(0xd0, 0x73, 0x1c);
        break;
    }
    // Not complete: a grey glyph whose only colour is the part that acted.
    if (spec.badge == Badge::Incomplete)
        return { QColor(0x7d, 0x84, 0x8e), QColor(0xec, 0xee, 0xf1), family.lighter(115) };
    return { family.darker(130), family.lighter(185), family };
}

void drawStroke(QPainter& p, Stroke stroke)
{
    if (stroke == Stroke::None)
        return;
    const bool down = stroke == Stroke::Down;
    p.setPen(QPen(QColor(0x30, 0x36, 0x40), 1.4, Qt::SolidLine, Qt::RoundCap));
    // A press arrow points down and a release arrow points up, both in the right-hand column. The
    // arrow ends by y = 7.2, above the badge, which starts at 9.0.
    p.drawLine(QPointF(13.2, down ? 1.0 : 3.5), QPointF(13.2, down ? 4.5 : 7.0));
    QPolygonF head;
    if (down)
        head << QPointF(10.9, 4.2) << QPointF(15.5, 4.2) << QPointF(13.2, 7.2);
    else
        head << QPointF(10.9, 3.8) << QPointF(15.5, 3.8) << QPointF(13.2, 0.8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x36, 0x40));
    p.drawPolygon(head);
}

void drawBadge(QPainter& p, Badge badge)
{
    if (badge == Badge::None)
        return;
    // With its centre at 12.4 and a radius of 3.4, the badge reaches 15.8, just inside the 16-unit
    // grid in the bottom-right corner.
    const QPointF c(12.4, 12.4);
    p.setPen(QPen(Qt::white, 1.0));
    p.setBrush(badge == Badge::Complete ? QColor(0x2e, 0x9e, 0x44) : QColor(0xf0, 0xa0, 0x20));
    p.drawEllipse(c, 3.4, 3.4);
    p.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (badge == Badge::Complete) {
        p.drawPolyline(QPolygonF { QPointF(10.7, 12.5), QPointF(11.9, 13.8), QPointF(14.1, 11.1) });
    } else {
        p.drawLine(QPointF(12.4, 10.5), QPointF(12.4, 12.6));
        p.drawPoint(QPointF(12.4, 14.3));
    }
}

void drawMouse(QPainter& p, const IconSpec& spec, const Palette& c)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5, 1.5, 8.0, 12.8), 4.0, 4.0);
    p.setPen(Qt::NoPen);
    p.setBrush(c.fill);
    p.drawPath(body);

    p.save();
    // Clipping to the body rounds the button fill to the body's top corners.
    p.setClipPath(body);
    p.setBrush(c.accent);
    if (spec.button == Button::Left)
        p.drawRect(QRectF(1.5, 1.5, 4.0, 4.8));
    else if (spec.button == Button::Right)
        p.drawRect(QRectF(5.5, 1.5, 4.0, 4.8));
    p.restore();

    p.setPen(QPen(c.outline, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.drawLine(QPointF(1.5, 6.3), QPointF(9.5, 6.3));
    p.drawLine(QPointF(5.5, 1.5), QPointF(5.5, 6.3));
    // The middle button is the small rounded wheel between the two halves. It gets the accent
    // colour only when it is the button that acted.
    p.setBrush(spec.button == Button::Middle ? c.accent : c.fill);
    p.drawRoundedRect(QRectF(4.4, 2.4, 2.2, 3.2), 1.0, 1.0);
}

void drawKey(QPainter& p, const Palette& c)
{
    p.setPen(QPen(c.outline, 1.0));
    p.setBrush(c.accent);
    p.drawRoundedRect(QRectF(1.0, 3.0, 10.0, 10.0), 2.0, 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(c.fill);
    p.drawRoundedRect(QRectF(2.4, 3.9, 7.2, 6.6), 1.4, 1.4);
    QFont font;
    font.setPixelSize(6);
    font.setBold(true);
    p.setFont(font);
    p.setPen(c.outline);
    // The key cap always shows the same letter; the spec holds no key, so the icon does not depend
    // on which key was pressed.
    p.drawText(QRectF(2.4, 3.9, 7.2, 6.6), Qt::AlignCenter, "A");
}

void drawMove(QPainter& p, const Palette& c)
{
    const QPolygonF pointer { QPointF(2.0, 1.0), QPointF(2.0, 12.5), QPointF(4.9, 9.7), QPointF(6.8, 13.8),
        QPointF(8.6, 13.0), QPointF(6.8, 9.0), QPointF(10.5, 9.0) };
    p.setPen(QPen(c.outline, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    p.setBrush(c.fill);
    p.drawPolygon(pointer);
    // Motion lines where the other kinds show their press or release arrow.
    p.setPen(QPen(c.accent, 1.3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 2.0), QPointF(15.0, 2.0));
    p.drawLine(QPointF(11.8, 4.5), QPointF(15.0, 4.5));
    p.drawLine(QPointF(13.0, 7.0), QPointF(15.0, 7.0));
}

void drawJoystick(QPainter& p, const IconSpec& spec, const Palette& c)
{
    p.setPen(QPen(c.outline, 1.0));
    p.setBrush(c.fill);
    p.drawRoundedRect(QRectF(0.8, 10.5, 10.4, 4.2), 1.5, 1.5);
    p.setPen(QPen(c.outline, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.0, 10.5), QPointF(6.0, 6.5));
    p.setPen(QPen(c.outline, 1.0));
    p.setBrush(c.accent);
    p.drawEllipse(QPointF(6.0, 4.2), 3.6, 3.6);
    QFont font;
    font.setPixelSize(6);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // For the joystick icons in the table, spec.joyButton is 1 to 4, drawn in white on the
    // accent-coloured knob.
    p.drawText(QRectF(2.4, 0.6, 7.2, 7.2), Qt::AlignCenter, QString::number(spec.joyButton));
}

void drawAttribute(QPainter& p, bool filled)
{
    const QColor outline = filled ? QColor(0x2e, 0x9e, 0x44) : QColor(0x9a, 0xa1, 0xab);
    // Empty and filled attributes differ in dash style and fill as well as in colour.
    p.setPen(QPen(outline, 1.0, filled ? Qt::SolidLine : Qt::DashLine));
    p.setBrush(filled ? QColor(0xe3, 0xf4, 0xe6) : QColor(Qt::white));
    p.drawRoundedRect(QRectF(1.5, 4.5, 13.0, 7.0), 1.5, 1.5);
    if (filled) {
        p.setPen(QPen(QColor(0x1d, 0x6b, 0x2e), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.0, 8.0), QPointF(7.0, 8.0));
        p.drawLine(QPointF(8.6, 8.0), QPointF(12.0, 8.0));
    } else {
        p.setPen(QPen(QColor(0x9a, 0xa1, 0xab), 1.0));
        p.drawLine(QPointF(4.0, 6.5), QPointF(4.0, 9.5));
    }
}

void drawCamera(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4a, 0x52, 0x60));
    p.drawRoundedRect(QRectF(5.0, 2.5, 6.0, 3.0), 1.0, 1.0);
    p.drawRoundedRect(QRectF(1.0, 4.5, 14.0, 9.5), 1.8, 1.8);
    p.setPen(QPen(Qt::white, 1.0));
    p.setBrush(QColor(0x9f, 0xd0, 0xff));
    p.drawEllipse(QPointF(8.0, 9.2), 3.0, 3.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd2, 0x3f));
    p.drawRect(QRectF(11.8, 5.6, 2.0, 1.4));
}

void paintIcon(QPainter& p, int index)
{
    const IconSpec spec = specOf(index);
    const Palette colours = paletteOf(spec);
    switch (spec.glyph) {
    case Glyph::Mouse:
        drawMouse(p, spec, colours);
        break;
    case Glyph::Key:
        drawKey(p, colours);
        break;
    case Glyph::Move:
        drawMove(p, colours);
        break;
    case Glyph::Joystick:
        drawJoystick(p, spec, colours);
        break;
    case Glyph::EmptyAttribute:
    case Glyph::FilledAttribute:
        drawAttribute(p, spec.glyph == Glyph::FilledAttribute);
        break;
    case Glyph::Camera:
        drawCamera(p);
        break;
    }
    // These are drawn after the glyph so that the arrow and the badge sit on top of it.
    drawStroke(p, spec.stroke);
    drawBadge(p, spec.badge);
}

} // namespace

QPixmap eventIconPixmap(int index, int sizePixels)
{
    QPixmap pixmap(sizePixels, sizePixels);
    // The pixmap is cleared to transparent first, so an out-of-range index still yields a valid,
    // empty pixmap of the requested size.
    pixmap.fill(Qt::transparent);
    if (index < 0 || index >= kEventImageCount)
        return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The drawing code works on a 16-unit grid. A factor of sizePixels / 16 maps it onto the
    // pixmap, for example 1.5 for a size of 24. Width and height are equal, so the scaling is
    // always uniform.
    p.scale(sizePixels / 16.0, sizePixels / 16.0);
    paintIcon(p, index);
    return pixmap;
}

const std::vector<QIcon>& ImageListEvents()
{
    // Each icon holds pixmaps at 16, 24, 32 and 48 pixels, and QIcon picks the nearest one for the
    // size a view asks for.
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> list;
        list.reserve(kEventImageCount);
        for (int i = 0; i < kEventImageCount; ++i) {
            QIcon icon;
            for (int size : { 16, 24, 32, 48 })
                icon.addPixmap(eventIconPixmap(i, size));
            list.push_back(icon);
        }
        return list;
    }();
    return icons;
}

QIcon eventIcon(int index)
{
    if (index < 0 || index >= kEventImageCount)
        return {};
    // The range check above keeps the size_t cast and the unchecked subscript within the 37
    // entries the loop built.
    return ImageListEvents()[static_cast<size_t>(index)];
}

} // namespace gestalo::ui
