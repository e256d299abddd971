// How the client's windows look and read: the state text, the access-code field, the icons.
#include "client/auxiliary/about_box.h"
#include "client/core/access_dialog.h"
#include "tests/support/client_harness.h"
#include "tests/support/spoken_name.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tollvex::testing {
namespace {

// Where the label's text leaves ink in its picture: the columns with ink, in runs.
struct Ink {
    int runs = 0; // groups of neighbouring columns with ink: about one a character
    int end = -1; // the rightmost column with ink
};

Ink InkOf(QLabel* label, const QString& text)
{
    label->setText(text);
    const QImage picture = label->grab().toImage();
    const QRgb background = picture.pixel(0, 0); // the text is centred in the height: not here
    Ink ink;
    bool inRun = false;
    for (int x = 0; x < picture.width(); ++x) {
        bool inked = false;
        for (int y = 0; y < picture.height() && !inked; ++y)
            inked = picture.pixel(x, y) != background;
        if (inked && !inRun)
            ++ink.runs;
        if (inked)
            ink.end = x;
        inRun = inked;
    }
    return ink;
}

TEST(ClientWindows, EveryStateTextShowsWhole)
{
    ClientHarness h;
    h.setDirectoryText("Tollvex server directory\r\n1452\r\n");
    ASSERT_TRUE(h.startServer());
    ASSERT_TRUE(h.startClient());
    auto* status = h.window().findChild<QLabel*>(QStringLiteral("Labelstatus"));
    ASSERT_NE(status, nullptr);
    const QString texts[] = {QStringLiteral("Wait...."),    QStringLiteral("Opening...."),
                             QStringLiteral("Closing...."), QStringLiteral("Close"),
                             QStringLiteral("Open"),        QStringLiteral("Error!"),
                             QStringLiteral(" ERROR !!!")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // The last character leaves ink of its own (a dot more, or ink further right), inside
        // the label: nothing of the text is cut off.
        const Ink shorter = InkOf(status, text.chopped(1));
        const Ink whole = InkOf(status, text);
        EXPECT_TRUE(whole.runs > shorter.runs || whole.end > shorter.end)
            << whole.runs << " runs to " << whole.end << " against " << shorter.runs << " to " << shorter.end;
        EXPECT_LT(whole.end, status->width() - 1);
        EXPECT_EQ(SpokenName(status), text);
    }
}

TEST(ClientWindows, TheAccessCodeShowsAsAsterisksAndIsNamedByItsCaption)
{
    ScriptedMessageBoxes boxes;
    FormPW dialog(QStringLiteral("12"), boxes, {[](const QString&) -> Status { return Error{}; }, [] {}});
    QTest::keyClicks(dialog.Text1(), QStringLiteral("Qz-12"));
    EXPECT_EQ(dialog.Text1()->text(), QStringLiteral("Qz-12"));
    EXPECT_EQ(dialog.Text1()->displayText(), QStringLiteral("*****"));
    EXPECT_EQ(SpokenName(dialog.Text1()), QStringLiteral("Enter your access code"));
    EXPECT_EQ(SpokenName(dialog.Command1()), QStringLiteral("OK"));
    EXPECT_EQ(SpokenName(&dialog), QStringLiteral("Server QZ12 Access"));
}

TEST(ClientWindows, TheMainWindowHasAnIconOfItsOwnAndTheDialogsShareOne)
{
    ClientHarness h;
    h.setDirectoryText("Tollvex server directory\r\n1452\r\n");
    ASSERT_TRUE(h.startServer());
    ASSERT_TRUE(h.startClient());
    ScriptedMessageBoxes boxes;
    Registry registry;
    FormPW access(QStringLiteral("12"), boxes, {[](const QString&) -> Status { return Error{}; }, [] {}});
    frmAbout about(registry, boxes);
    const auto picture = [](const QWidget& window) { return window.windowIcon().pixmap(32).toImage(); };
    EXPECT_FALSE(picture(h.window()).isNull());
    EXPECT_NE(picture(h.window()), picture(about));
    EXPECT_EQ(picture(access), picture(about));
}

} // namespace
} // namespace tollvex::testing
