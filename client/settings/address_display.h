#pragma once

#include <QString>

namespace tollvex {

class Clipboard;
class MessageBoxes;
class SettingsPanel;

// The texts of the last load that the address display shows.
struct ServerAddressTexts {
    QString serverName;
    QString serverAddr;
    QString serverPort;
};

// True for the series that cannot be announced on Sierra and are joined by address only.
bool SeriesNeedsDirectAddress(const QString& seriesText);

// The text of TextIP: the server's name for Sierra, else the address, with ":" and the port
// (as stored) when the port's leading number is not 0.
QString ComposeAddress(bool sierraSelected, const ServerAddressTexts& texts);

// Shows the address of the chosen type in TextIP; a series joined by address only turns Sierra into IP.
void UpdateAddressDisplay(SettingsPanel& panel);

// Puts the whole text of TextIP on the clipboard; a clipboard that refuses it is reported and
// the client goes on.
void CopyAddress(const SettingsPanel& panel, Clipboard& clipboard, MessageBoxes& boxes);

} // namespace tollvex
