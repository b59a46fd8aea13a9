#include "ui/shell/about_box.h"

#include "core/shell/command_line.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace gestalo::ui {

QIcon programIcon()
{
    QIcon icon;
    for (int size : { 16, 32, 48, 64, 128 }) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = size / 64.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(51, 51, 153));
        p.drawRoundedRect(QRectF(2 * s, 2 * s, 60 * s, 60 * s), 10 * s, 10 * s);
        // A screen with a pointer on it: recording what a person does.
        p.setBrush(QColor(235, 238, 250));
        p.drawRoundedRect(QRectF(10 * s, 14 * s, 44 * s, 30 * s), 3 * s, 3 * s);
        p.setBrush(QColor(210, 30, 30));
        p.drawEllipse(QPointF(46 * s, 50 * s), 7 * s, 7 * s);
        QPolygonF arrow({ { 24 * s, 20 * s }, { 24 * s, 38 * s }, { 29 * s, 33 * s }, { 33 * s, 41 * s },
            { 36 * s, 39 * s }, { 32 * s, 32 * s }, { 38 * s, 31 * s } });
        p.setBrush(QColor(20, 20, 20));
        p.drawPolygon(arrow);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("AboutBox");
    setWindowTitle("About");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(programIcon().pixmap(64, 64));
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    auto* product = new QLabel("Orvanta GUI Simulation Editor", this);
    product->setObjectName("ProductName");
    product->setFont(bold);
    auto* version = new QLabel(QString::fromLatin1(core::kVersionText.data(), core::kVersionText.size()), this);
    version->setObjectName("Version");
    version->setFont(bold);

    auto* credits = new QLabel(this);
    credits->setObjectName("Credits");
    credits->setWordWrap(true);
    credits->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    credits->setText("Gestalo-GUI records how a person operates a graphical user interface: every press, release, "
                     "move and key becomes a numbered event with screenshots, ready to be annotated and played "
                     "back.\n\nBuilt with Qt, pugixml, libjpeg-turbo, ALSA, SDL2 and the X Window System's RECORD, "
                     "XTest, MIT-SHM, XFixes, RandR and XKB extensions.\n\nThanks to the usability researchers and "
                     "trainers whose sessions shaped it.\n\n");
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("PanelCredits");
    scroll->setWidget(credits);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(110);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The credits scroll slowly and start again at the end.
    auto* scroller = new QTimer(this);
    scroller->setInterval(60);
    connect(scroller, &QTimer::timeout, scroll, [scroll] {
        auto* bar = scroll->verticalScrollBar();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 1);
    });
    scroller->start();

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setObjectName("OKButton");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* header = new QHBoxLayout;
    header->addWidget(icon);
    auto* names = new QVBoxLayout;
    names->addWidget(product);
    names->addWidget(version);
    header->addLayout(names, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(scroll);
    layout->addWidget(buttons);
    setFixedWidth(420);
}

} // namespace gestalo::ui
