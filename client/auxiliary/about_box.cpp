/*
 * Builds the fixed-size modal About dialog and fills it in. The constructor sets the window up,
 * then buildControls places the picture, labels, etched separator and two buttons, and load writes
 * the title and version. load must come after buildControls, because it writes through m_lblTitle
 * and m_lblVersion, which stay null until the controls exist. OK accepts the dialog. System Info
 * and GetKeyValue pass the registry, message boxes and launcher the dialog was given on to the
 * free functions of the same names.
 */
#include "about_box.h"

#include "app_icon.h"
#include "platform/ui_units.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace tollvex {

namespace {

// The one name that load writes into both the window title and the title label.
const QString AppTitle = QStringLiteral("Tollvex_CLient");

// Labels and buttons carry no accessible name of their own: a screen reader reads their text.
template <typename W> W* place(QWidget* parent, const QString& name, QRect geometry)
{
    // Each widget is made a child of `parent`, so the dialog deletes it, and the callers keep no
    // other owner.
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, QRect geometry,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    auto* widget = place<QLabel>(parent, name, geometry);
    widget->setText(text);
    widget->setAlignment(alignment);
    return widget;
}

// Only the WindowText role is replaced; every other colour the widget inherited stays as it was.
void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QFrame* line(QWidget* parent, const QString& name, const QColor& colour, QRect geometry)
{
    auto* widget = place<QFrame>(parent, name, geometry);
    widget->setAccessibleName(QStringLiteral("Separator"));
    // Without auto-fill the frame paints no background, and the Window colour set below would
    // never show.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    return widget;
}

} // namespace

frmAbout::frmAbout(Registry& registry, MessageBoxes& boxes, SysInfoLauncher launcher, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_registry(registry)
    , m_boxes(boxes)
    , m_launcher(std::move(launcher))
{
    setObjectName(QStringLiteral("frmAbout"));
    // Announced by its title, which the load completes.
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(TollvexDialogIcon());
    setModal(true);
    setFont(DialogFont(8.25));
    // With a fixed size the frame offers no resizing, so the absolute geometries set in
    // buildControls stay valid.
    setFixedSize(Twips(3030), Twips(3390));
    move(Twips(2340), Twips(1935));
    // Builds the controls before load, which writes into m_lblTitle and m_lblVersion.
    buildControls();
    load();
}

void frmAbout::buildControls()
{
    auto* picIcon = place<QLabel>(this, QStringLiteral("picIcon"), TwipsRect(240, 105, 540, 540));
    picIcon->setAccessibleName(QStringLiteral("Tollvex")); // a picture: its name says what it shows
    picIcon->setPixmap(QPixmap::fromImage(TollvexIconImage(32)));
    // The geometry's 540 by 540 box is shrunk or grown to the 32-pixel picture, so nothing is
    // scaled or cropped.
    picIcon->resize(picIcon->pixmap().size()); // the picture box takes its picture's size

    m_lblTitle = label(this, QStringLiteral("lblTitle"), QStringLiteral("Application Title"),
                       TwipsRect(1020, 240, 1965, 405));
    m_lblTitle->setFont(DialogFont(9.75, true));
    setTextColour(m_lblTitle, Qt::black);
    // "Version" is only a placeholder until load replaces it.
    m_lblVersion =
        label(this, QStringLiteral("lblVersion"), QStringLiteral("Version"), TwipsRect(1230, 630, 2010, 240));

    // The description box is drawn first: the credit lines lie inside it, on top.
    auto* description = label(this, QStringLiteral("lblDescription"), QStringLiteral("Created by :"),
                              TwipsRect(690, 990, 1920, 1245), Qt::AlignHCenter | Qt::AlignTop);
    description->setWordWrap(true);
    setTextColour(description, Qt::black);
    const QString credits[] = {QStringLiteral("The Tollvex team"), QStringLiteral("Brellick Software"),
                               QStringLiteral("for :"), QStringLiteral("Tollvex")};
    // One top per credit text, so both arrays and the loop bound of 4 must change together.
    const int tops[] = {1230, 1440, 1665, 1875};
    for (int i = 0; i < 4; ++i) {
        // The object names run from Label1(0) to Label1(3).
        label(this, QStringLiteral("Label1(%1)").arg(i), credits[i], TwipsRect(705, tops[i], 1875, 270),
              Qt::AlignHCenter | Qt::AlignTop);
    }

    // An etched separator: a grey line over a white one of width 2.
    line(this, QStringLiteral("Line1(0)"), QColor(255, 255, 255),
         QRect(Twips(105), Twips(2265), Twips(2820), 2));
    // This line is made after the white one with the same position, so it is drawn on top of it.
    // Its 1-pixel height covers only the white line's first row, which leaves a white row under a
    // grey one.
    line(this, QStringLiteral("Line1(1)"), QColor(128, 128, 128),
         QRect(Twips(105), Twips(2265), Twips(2820), 1));

    m_cmdOK = place<QPushButton>(this, QStringLiteral("cmdOK"), TwipsRect(945, 2385, 1260, 390));
    m_cmdOK->setText(QStringLiteral("OK"));
    // As the default button, OK is what Enter presses.
    m_cmdOK->setDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    m_cmdSysInfo = place<QPushButton>(this, QStringLiteral("cmdSysInfo"), TwipsRect(945, 2805, 1245, 390));
    m_cmdSysInfo->setText(QStringLiteral("&System Info..."));
    connect(m_cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    // Tab goes from OK to System Info. The focus starts on OK.
    setTabOrder(m_cmdOK, m_cmdSysInfo);
    m_cmdOK->setFocus();
}

void frmAbout::load()
{
    setWindowTitle(QStringLiteral("About ") + AppTitle);
    // Each arg fills the lowest remaining marker in turn, so major 1, minor 4 and patch 2 read
    // "Version 1.4.2".
    m_lblVersion->setText(QStringLiteral("Version %1.%2.%3")
                              .arg(TOLLVEX_VERSION_MAJOR)
                              .arg(TOLLVEX_VERSION_MINOR)
                              .arg(TOLLVEX_VERSION_PATCH));
    m_lblTitle->setText(AppTitle);
}

void frmAbout::StartSysInfo()
{
    // The button and any other caller go through the same lookup and the same "unavailable"
    // message.
    tollvex::StartSysInfo(m_registry, m_boxes, m_launcher);
}

bool frmAbout::GetKeyValue(Registry::Root KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                           QString& KeyVal)
{
    return tollvex::GetKeyValue(m_registry, KeyRoot, KeyName, SubKeyRef, KeyVal);
}

} // namespace tollvex
