#include "address_display.h"

#include "client/settings/input_rules.h"
#include "client/settings/settings_panel.h"
#include "platform/clipboard.h"
#include "platform/message_boxes.h"

#include <QComboBox>
#include <QRadioButton>

namespace tollvex {

bool SeriesNeedsDirectAddress(const QString& seriesText)
{
    return seriesText == QLatin1String("RAZ day") || seriesText == QLatin1String("RAZ night");
}

QString ComposeAddress(bool sierraSelected, const ServerAddressTexts& texts)
{
    if (sierraSelected)
        return texts.serverName;
    // A port that does not begin with a number reads as 0, like an empty one: the address alone.
    if (LeadingNumber(texts.serverPort) == 0)
        return texts.serverAddr;
    return texts.serverAddr + u':' + texts.serverPort;
}

void UpdateAddressDisplay(SettingsPanel& panel)
{
    const SettingsControls& c = panel.controls();
    const QString series = c.ListSerie->currentIndex() >= 0 ? c.ListSerie->currentText() : QString();
    // Selecting IP runs this display once more, nested, before this run goes on.
    if (SeriesNeedsDirectAddress(series) && c.OptionSierra[1]->isChecked())
        c.OptionSierra[0]->setChecked(true);
    c.TextIP->setText(ComposeAddress(c.OptionSierra[1]->isChecked(), panel.addressTexts()));
}

void CopyAddress(const SettingsPanel& panel, Clipboard& clipboard, MessageBoxes& boxes)
{
    const Status copied = clipboard.setText(panel.controls().TextIP->text());
    if (copied)
        return;
    boxes.show({QStringLiteral("The server address could not be copied: the clipboard refused it (") +
                    copied.error().message +
                    QStringLiteral("). Close the program that holds the clipboard and try again."),
                QStringLiteral("Tollvex_CLient"), MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok});
}

} // namespace tollvex
