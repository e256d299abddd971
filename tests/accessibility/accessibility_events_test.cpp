// What a screen reader hears from the main window while the customer unlocks a server and opens
// it: every state text and button caption, at the moment it changes.
#include "tests/support/workflow_support.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tollvex::testing {
namespace {

struct Heard {
    QObject* object;
    QString name; // the name as it read when the change was announced
};

QList<Heard>& Announcements()
{
    static QList<Heard> heard;
    return heard;
}

void Listen(QAccessibleEvent* event)
{
    if (event->type() != QAccessible::NameChanged)
        return;
    QAccessibleInterface* changed = event->accessibleInterface();
    Announcements().append({event->object(), changed ? changed->text(QAccessible::Name) : QString()});
}

// The names announced for `object`, in order, from the announcements from `first` on.
QStringList NamesOf(const QObject* object, qsizetype first = 0)
{
    QStringList names;
    for (qsizetype i = first; i < Announcements().size(); ++i) {
        if (Announcements()[i].object == object)
            names.append(Announcements()[i].name);
    }
    return names;
}

class Listening {
public:
    Listening() { m_previous = QAccessible::installUpdateHandler(Listen); }
    ~Listening() { QAccessible::installUpdateHandler(m_previous); }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    QAccessible::UpdateHandler m_previous;
};

TEST(ScreenReaderHears, TheStateTheOpenButtonAndTheFolderAsTheyChange)
{
    ClientHarness h;
    h.setCommandWaitSeconds(1.5);
    h.addServer({});
    HostingEmulator emulator({h.controlSite(12)}, 0.05);
    ASSERT_TRUE(emulator.start()) << emulator.errorText().toStdString();
    ASSERT_TRUE(h.startServer());
    ASSERT_TRUE(h.startClient());
    // A display without a window manager activates no window by itself.
    h.window().show();
    h.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.window()));
    ASSERT_TRUE(WaitUntil([&] { return Main(h.window()).listQZ->currentIndex() == 0; }));
    ASSERT_TRUE(WaitUntil([] { return QAccessible::isActive(); }))
        << "no accessibility bus: run this test through tests/support/on-accessibility-bus";
    const MainControls m = Main(h.window());
    Listening listening;

    ASSERT_TRUE(UnlockFirstServer(h, QStringLiteral("Qz-12code")));
    QStringList state = NamesOf(m.Labelstatus);
    state.removeDuplicates(); // the refresh may run twice after the code
    EXPECT_EQ(state, (QStringList{QStringLiteral("Wait...."), QStringLiteral("Close")}));
    QStringList button = NamesOf(m.Command1);
    button.removeDuplicates();
    EXPECT_EQ(button, (QStringList{QStringLiteral("Wait"), QStringLiteral("Open Server")}));
    EXPECT_EQ(NamesOf(m.Label3), QStringList{QStringLiteral("Open QZ12 folder")});

    const qsizetype opening = Announcements().size();
    QTest::mouseClick(m.Command1, Qt::LeftButton);
    EXPECT_EQ(NamesOf(m.Labelstatus, opening),
              (QStringList{QStringLiteral("Opening...."), QStringLiteral("Open"), QStringLiteral("Wait...."),
                           QStringLiteral("Open")}));
    EXPECT_EQ(
        NamesOf(m.Command1, opening),
        (QStringList{QStringLiteral("Wait 10 sec"), QStringLiteral("Wait"), QStringLiteral("Close Server")}));
}

} // namespace
} // namespace tollvex::testing
