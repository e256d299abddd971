/*
 * Builds the main window's controls, menus and settings panel, and handles how the client ends.
 * The run limit, Quit and window close all go through endClient. endClient sets m_ended, which
 * each handler here tests first, stops both timers, removes the scratch folder and calls the
 * injected end. Timer1 counts minutes toward the run limit, and RunLimitPause stops it around long
 * handlers. Timer2 fires once to restore the stored list position and run the selection handler.
 */
#include "main_window.h"

#include "client/auxiliary/about_box.h"
#include "client/auxiliary/app_icon.h"
#include "client/auxiliary/folder_shortcut.h"
#include "client/settings/settings_panel.h"
#include "link_label.h"
#include "platform/choice_list.h"
#include "platform/scratch_folder.h"
#include "platform/ui_units.h"
#include "status_label.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

namespace tollvex {

namespace {

const QString AppTitle = QStringLiteral("Tollvex_CLient");

// Labels and buttons carry no accessible name of their own: a screen reader reads their text,
// and hears it change.
template <typename W> W* place(QWidget* parent, const char* name, QRect geometry)
{
    // The widget belongs to parent through Qt's object tree and is placed at a fixed position,
    // with no layout.
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

Form1::Form1(ClientServices services, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tollvex Client"));
    setFont(DialogFont(8.25));
    setWindowIcon(TollvexIcon()); // its own; the dialogs share another
    buildMainControls();
    buildMenu();

    PanelContext context;
    // These read currentEntry when called, so the panel always sees the slot shown at that moment.
    context.openServerFlag = [this] { return currentEntry().openServerFlag; };
    context.maxPlayersPublic = [this] { return currentEntry().maxPlayersPublic; };
    m_panel =
        std::make_unique<SettingsPanel>(centralWidget(), *m_services.boxes, *m_services.clipboard, context);
    // The panel's widgets follow Quit in tab order: list, Command1, Quit, then the panel in its
    // own order.
    QWidget* previous = m_command2;
    for (QWidget* next : m_panel->tabOrder()) {
        setTabOrder(previous, next);
        previous = next;
    }

    // When the services give no folder opener, OpenInFileManager is used.
    m_folderShortcut = std::make_unique<FolderShortcut>(
        QDir(m_services.stateFolder).filePath(QStringLiteral("version.txt")), *m_services.boxes,
        m_services.openFolder ? m_services.openFolder : FolderOpener(OpenInFileManager));
    connect(m_label3, &LinkLabel::clicked, this, &Form1::onFolderLinkClicked);
    connect(m_command1, &QPushButton::clicked, this, &Form1::onCommand1Clicked);

    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer2.setObjectName(QStringLiteral("Timer2"));
    m_timer2.setSingleShot(true);
    connect(&m_timer1, &QTimer::timeout, this, &Form1::onTimer1Tick);
    connect(&m_timer2, &QTimer::timeout, this, &Form1::onTimer2Tick);
}

Form1::~Form1() = default;

void Form1::buildMainControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(Twips(8400), Twips(6240));
    setCentralWidget(client);

    m_listQZ = place<ChoiceList>(client, "listQZ", TwipsRect(420, 45, 2010, 315));
    m_listQZ->setAccessibleName(QStringLiteral("Server list")); // read while no entry is chosen
    // activated fires only on a customer's choice, not on setCurrentIndex, so code that changes
    // the position calls onListSelection itself.
    connect(m_listQZ, &QComboBox::activated, this, [this](int) { onListSelection(); });

    m_label1 = place<QLabel>(client, "Label1", TwipsRect(45, 480, 1335, 270));
    m_label1->setText(QStringLiteral("Server Status:"));
    m_label1->setFont(DialogFont(8.25, true));

    m_labelStatus = place<StatusLabel>(client, "Labelstatus", TwipsRect(1320, 390, 1260, 375));
    m_labelStatus->setFont(DialogFont(13.5));
    m_labelStatus->setAutoFillBackground(true);
    QPalette status = m_labelStatus->palette();
    status.setColor(QPalette::WindowText, QColor(255, 255, 0));
    m_labelStatus->setPalette(status);

    m_command1 = place<QPushButton>(client, "Command1", TwipsRect(2790, 255, 1215, 345));
    m_command1->hide();

    m_command2 = place<QPushButton>(client, "Command2", TwipsRect(4185, 255, 1215, 345));
    m_command2->setText(QStringLiteral("Quit"));
    connect(m_command2, &QPushButton::clicked, this, &Form1::onQuitClicked);

    m_label3 = place<LinkLabel>(client, "Label3", TwipsRect(3315, 5925, 2295, 225));
    QFont link = DialogFont(9.75);
    link.setUnderline(true);
    m_label3->setFont(link);
    m_label3->setAlignment(Qt::AlignCenter);
    QPalette linkPalette = m_label3->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    m_label3->setPalette(linkPalette);
    m_label3->hide();

    m_label2 = place<QLabel>(client, "Label2", TwipsRect(6945, 5925, 1320, 180));
    m_label2->setText(QStringLiteral("Version"));
    m_label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    setTabOrder(m_listQZ, m_command1);
    setTabOrder(m_command1, m_command2);
}

void Form1::buildMenu()
{
    m_menuAbout = menuBar()->addAction(QStringLiteral("About"));
    m_menuAbout->setObjectName(QStringLiteral("menu_about(1)"));
    connect(m_menuAbout, &QAction::triggered, this, &Form1::onAboutClicked);
    buildHistoryMenu();
}

void Form1::onAboutClicked()
{
    frmAbout about(*m_services.registry, *m_services.boxes, StartSystemInformationProgram, this);
    about.exec();
}

void Form1::onFolderLinkClicked()
{
    m_folderShortcut->open(currentEntry().folderPath, m_state.CurrentServerNumber);
}

void Form1::setListPosition(int position)
{
    // Setting the position already shown runs no handler; for example, setting 3 while 3 is chosen
    // does nothing.
    if (m_listQZ->currentIndex() == position)
        return;
    m_listQZ->setCurrentIndex(position);
    onListSelection();
}

void Form1::endClient()
{
    // The flag is set first, so any handler that resumes after a nested event loop sees that the
    // client has ended.
    m_ended = true;
    m_timer1.stop();
    m_timer2.stop();
    // The process ends at once below, without destructors: the client's scratch folder goes now.
    if (m_scratch)
        m_scratch->Remove();
    if (m_services.endClient)
        m_services.endClient();
}

void Form1::storeListPosition()
{
    // The position is stored as decimal text. With no row chosen it is "-1", which onTimer2Tick
    // later reads as 0.
    m_services.userSettings->setValue(QStringLiteral("Brellick Software"), QStringLiteral("Tollvex_Client"),
                                      QStringLiteral("QZlist_index"),
                                      QString::number(m_listQZ->currentIndex()));
}

void Form1::onQuitClicked()
{
    // Quit does nothing until start-up sets QuitAllowed.
    if (m_ended || !m_state.QuitAllowed)
        return;
    storeListPosition();
    endClient();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Never guarded: the position is stored and the client ends, also during a transfer.
    if (!m_ended) {
        storeListPosition();
        endClient();
    }
    event->accept();
}

void Form1::onTimer1Tick()
{
    if (m_ended)
        return;
    ++m_state.RunTicks;
    // The count is compared for equality, so the 60th tick ends the client and the timer is
    // stopped before the box shows.
    if (m_state.RunTicks == RunLimitMinutes) {
        m_timer1.stop();
        m_services.boxes->show({QStringLiteral("The Tollvex CLient will be shutdown"),
                                QStringLiteral("TIME OUT !!!"), MessageBoxes::Icon::Error,
                                MessageBoxes::Buttons::Ok});
        endClient();
        return;
    }
    // Whatever interval the first tick used, each later tick comes after RunLimitTickMs.
    m_timer1.setInterval(RunLimitTickMs);
}

void Form1::onTimer2Tick()
{
    // The selection started here can wait on a dialog and on transfers, during which
    // timers keep firing; the restore must still happen only once.
    if (m_ended || m_restoreTicked)
        return;
    // The flag is set before any work, because onListSelection can run nested event loops in which
    // this timer fires again.
    m_restoreTicked = true;
    m_timer2.stop();
    const QString stored =
        m_services.userSettings->value(QStringLiteral("Brellick Software"), QStringLiteral("Tollvex_Client"),
                                       QStringLiteral("QZlist_index"), QStringLiteral("0"));
    bool ok = false;
    int position = stored.trimmed().toInt(&ok);
    // Out-of-range or unreadable text falls back to 0. For example, "5" with 3 rows gives 0, "abc"
    // gives 0 and "-1" gives 0.
    if (!ok || position < 0 || position >= m_listQZ->count())
        position = 0;
    m_listQZ->setCurrentIndex(position);
    // The handler is called directly because setCurrentIndex emits no activated. Unlike
    // setListPosition, it runs even when the position is already chosen.
    onListSelection();
}

// The interval is saved before stopping, so the destructor can restore it.
Form1::RunLimitPause::RunLimitPause(QTimer& timer)
    : m_timer(timer)
    , m_interval(timer.interval())
{
    m_timer.stop();
}

Form1::RunLimitPause::~RunLimitPause()
{
    // Restarting runs a full interval again. For example, a pause taken 40 seconds into a minute
    // resumes with the whole 60 seconds, so paused time never counts toward the limit.
    m_timer.setInterval(m_interval);
    m_timer.start();
}

} // namespace tollvex
