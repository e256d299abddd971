/*
 * Tests for the About box and the application icons. Each About box test builds its own box on the
 * fixture's registry, message boxes and launcher. The tests check the box's texts, layout and
 * spoken names, closing by key, and the System Info button with and without a registered program.
 * They also check that both icons draw at 16, 32 and 64 pixels.
 */
#include "client/auxiliary/about_box.h"
#include "client/auxiliary/app_icon.h"
#include "platform/ui_units.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/spoken_name.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tollvex {
namespace {

using testing::ScriptedMessageBoxes;
using testing::SpokenName;

// The fixture supplies an empty Registry, message boxes that are recorded instead of shown, and a
// launcher that records each program it is asked to start and reports success.
class AboutBoxTest : public ::testing::Test {
protected:
    // Shows the box modally and presses `key` inside its loop; the result says how it closed.
    int execPressing(Qt::Key key)
    {
        frmAbout about(registry, boxes, launcher);
        // A zero-delay timer fires only once exec's event loop is running, so the key arrives
        // while the box is modal. It goes to the focused widget when that widget is inside the
        // box, and to the box otherwise.
        QTimer::singleShot(0, &about, [&about, key] {
            QWidget* target = QApplication::focusWidget();
            QTest::keyClick(target && about.isAncestorOf(target) ? target : &about, key);
        });
        // A box that ignores the key must not hold the test.
        QTimer::singleShot(std::chrono::seconds(30), &about, [&about] { about.done(NotClosed); });
        return about.exec();
    }

    // Differs from QDialog's Accepted (1) and Rejected (0), so any other result means the key
    // closed the box.
    static constexpr int NotClosed = 42;
    Registry registry;
    ScriptedMessageBoxes boxes;
    QStringList launched;
    SysInfoLauncher launcher = [this](const QString& program) {
        launched.append(program);
        return Status{};
    };
};

TEST_F(AboutBoxTest, ShowsTitleVersionAndCredits)
{
    frmAbout about(registry, boxes, launcher);
    EXPECT_EQ(about.objectName(), QStringLiteral("frmAbout"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Tollvex_CLient"));
    EXPECT_TRUE(about.isModal());
    EXPECT_FALSE(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    // A missing label yields "<missing>", so the comparisons below fail with a readable value
    // instead of dereferencing null.
    const auto text = [&](const char* name) {
        const auto* label = about.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(text("lblTitle"), QStringLiteral("Tollvex_CLient"));
    EXPECT_EQ(text("lblVersion"), QStringLiteral("Version 1.4.52"));
    EXPECT_EQ(text("lblDescription"), QStringLiteral("Created by :"));
    EXPECT_EQ(text("Label1(2)"), QStringLiteral("for :"));
    EXPECT_EQ(text("Label1(3)"), QStringLiteral("Tollvex"));
    // The two credit lines only have to be non-empty.
    EXPECT_FALSE(text("Label1(0)").isEmpty());
    EXPECT_FALSE(text("Label1(1)").isEmpty());
    EXPECT_TRUE(about.findChild<QLabel*>(QStringLiteral("lblTitle"))->font().bold());

    const auto* picIcon = about.findChild<QLabel*>(QStringLiteral("picIcon"));
    ASSERT_NE(picIcon, nullptr);
    EXPECT_FALSE(picIcon->pixmap().isNull());
    // The label must be sized exactly to its picture.
    EXPECT_EQ(picIcon->size(), picIcon->pixmap().size());

    const auto* ok = about.findChild<QPushButton*>(QStringLiteral("cmdOK"));
    const auto* sysInfo = about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(sysInfo, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(sysInfo->text(), QStringLiteral("&System Info..."));
    // Twips round to the nearest pixel: 945, 2385, 1260 and 390 become QRect(63, 159, 84, 26).
    EXPECT_EQ(ok->geometry(), TwipsRect(945, 2385, 1260, 390));
    EXPECT_NE(about.findChild<QFrame*>(QStringLiteral("Line1(0)")), nullptr);
    EXPECT_NE(about.findChild<QFrame*>(QStringLiteral("Line1(1)")), nullptr);

    // Every control except Qt's internal "qt_" children must have an object name and a spoken
    // name.
    for (QWidget* control : about.findChildren<QWidget*>()) {
        if (control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        EXPECT_FALSE(control->objectName().isEmpty());
        EXPECT_FALSE(SpokenName(control).isEmpty()) << control->objectName().toStdString();
    }
}

TEST_F(AboutBoxTest, AScreenReaderHearsItsTitleAndEveryText)
{
    frmAbout about(registry, boxes, launcher);
    EXPECT_EQ(SpokenName(&about), QStringLiteral("About Tollvex_CLient"));
    // The spoken caption of cmdSysInfo leaves out the ampersand that marks its shortcut in the
    // button text.
    const struct {
        const char* control;
        const char* spoken;
    } rows[] = {
        {"lblTitle", "Tollvex_CLient"},
        {"lblVersion", "Version 1.4.52"},
        {"lblDescription", "Created by :"},
        {"Label1(2)", "for :"},
        {"cmdOK", "OK"},
        {"cmdSysInfo", "System Info..."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SpokenName(about.findChild<QWidget*>(QString::fromLatin1(row.control))),
                  QString::fromLatin1(row.spoken))
            << row.control;
}

TEST_F(AboutBoxTest, EnterAndEscCloseIt)
{
    // Both keys must end exec before the 30-second timer does, and neither may show a message box.
    EXPECT_NE(execPressing(Qt::Key_Return), NotClosed);
    EXPECT_NE(execPressing(Qt::Key_Escape), NotClosed);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(AboutBoxTest, SystemInfoStartsTheRegisteredProgramOrSaysItIsUnavailable)
{
    frmAbout about(registry, boxes, launcher);
    auto* sysInfo = about.findChild<QPushButton*>(QStringLiteral("cmdSysInfo"));
    // With nothing in the registry, the click shows exactly one message box and starts nothing.
    sysInfo->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
    EXPECT_TRUE(launched.isEmpty());

    // The stored string ends in a NUL byte; the launched path and KeyVal below must come out
    // without it.
    registry.setValue(Registry::Root::LocalMachine,
                      QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"),
                      {Registry::String, QByteArray("/usr/bin/sysinfo") + '\0'});
    sysInfo->click();
    EXPECT_EQ(launched, QStringList{QStringLiteral("/usr/bin/sysinfo")});
    // Still one box, because a successful launch shows none.
    EXPECT_EQ(boxes.shown.size(), 1);

    QString KeyVal;
    // GetKeyValue is also called directly, and must report success and the same path.
    EXPECT_TRUE(about.GetKeyValue(Registry::Root::LocalMachine,
                                  QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                                  QStringLiteral("PATH"), KeyVal));
    EXPECT_EQ(KeyVal, QStringLiteral("/usr/bin/sysinfo"));
}

TEST(AppIconTest, DrawsBothIconsAtEverySize)
{
    // For size 32, the white pixel checked is at (16, 24).
    for (const int size : {16, 32, 64}) {
        for (const QImage& image : {TollvexIconImage(size), TollvexDialogIconImage(size)}) {
            EXPECT_EQ(image.size(), QSize(size, size));
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "corners stay transparent";
            EXPECT_EQ(image.pixelColor(size / 2, size * 3 / 4), QColor(255, 255, 255)) << "the stem of the T";
        }
        // At each size the main icon and the dialog icon must differ.
        EXPECT_NE(TollvexIconImage(size), TollvexDialogIconImage(size));
    }
    EXPECT_FALSE(TollvexIcon().isNull());
    EXPECT_FALSE(TollvexDialogIcon().isNull());
}

} // namespace
} // namespace tollvex
