#pragma once

#include "client/settings/field_states.h"
#include "client/settings/settings_panel.h"
#include "platform/clipboard.h"
#include "platform/ui_units.h"
#include "tests/support/qstring_print.h"
#include "tests/support/scripted_message_boxes.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tollvex::testing {

// Records what is put on the clipboard; refuses it while failure is set.
class PanelClipboard final : public Clipboard {
public:
    Status setText(const QString& text) override
    {
        if (failure)
            return *failure;
        texts.append(text);
        return {};
    }

    QStringList texts;
    std::optional<Error> failure;
};

// The panel on a client area of the main window's size, shown and active so focus moves,
// cleared and locked as at start-up.
class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        area = std::make_unique<QWidget>();
        area->setObjectName(QStringLiteral("clientArea"));
        area->resize(Twips(8400), Twips(6240));
        panel = new SettingsPanel(
            area.get(), boxes, clipboard,
            PanelContext{[this] { return openServerFlag; }, [this] { return publicPlayers; }});
        ClearSettings(*panel);
        LockSettings(*panel);
        area->show();
        area->activateWindow();
        QApplication::setActiveWindow(area.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
    }

    void TearDown() override { area.reset(); }

    const SettingsControls& c() const { return panel->controls(); }

    // Runs what was queued behind the current event, as the event loop would next.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // An editable panel as a load leaves it: unlocked, every box checked and a value in every field.
    void makeEditable()
    {
        UnlockSettings(*panel);
        c().Check_Latency->setState(BoxState::Checked);
        c().Check_LPI->setState(BoxState::Checked);
        for (RatingCategory category : RatingCategories)
            panel->rating(category).on->setState(BoxState::Checked);
        c().open_server->setState(BoxState::Checked);
        for (QLineEdit* field : area->findChildren<FilteredLineEdit*>())
            field->setText(QStringLiteral("5"));
        c().Option_LapFormat[0]->setChecked(true);
        c().OptionDateformat[0]->setChecked(true);
        c().OptionSierra[0]->setChecked(true);
    }

    void focus(QWidget* widget)
    {
        widget->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(widget->hasFocus()) << widget->objectName().toStdString();
    }

    static QString focusName()
    {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    }

    QString openServerFlag = QStringLiteral("y");
    QString publicPlayers = QStringLiteral("8");
    ScriptedMessageBoxes boxes;
    PanelClipboard clipboard;
    std::unique_ptr<QWidget> area;
    SettingsPanel* panel = nullptr;
};

} // namespace tollvex::testing
