#pragma once

#include "client/history/history_restore.h"
#include "client/history/save_recorder.h"
#include "client/settings/server_settings.h"
#include "client/settings/setting_keys.h"
#include "client/workflow/flag_refresh.h"
#include "client/workflow/listing_capture.h"
#include "client/workflow/server_directory.h"
#include "client_services.h"
#include "client_state.h"
#include "common/ftp_channel.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QAction;

namespace tollvex {

class ClientScratch;
class FolderShortcut;
class LinkLabel;
class SettingsPanel;

// The client's main window: the server list, the state text, the Open/Close and Quit
// buttons, the folder link, the version text and the settings panel. Its handlers live in
// files of their own (start-up, directory, selection, refresh, commands); they share the
// window's state through ClientState.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    explicit Form1(ClientServices services, QWidget* parent = nullptr);
    ~Form1() override;

    // Runs the start-up sequence. False when the client ended during it (a start-up
    // failure or the hand-over to the updater).
    bool startUp();
    bool ended() const { return m_ended; }

    const ClientState& state() const { return m_state; }
    const ServerDirectory& directory() const { return m_directory; }
    FtpChannel& Inet1() { return m_inet1; }
    FtpChannel& Inet2() { return m_inet2; }
    QTimer& Timer1() { return m_timer1; }
    QTimer& Timer2() { return m_timer2; }
    SettingsPanel& panel() { return *m_panel; }

    // Sets the server list's position as code does; a change runs the selection handler.
    void setListPosition(int position);

    // Handlers, public so tests can drive them as the event loop would.
    void onTimer1Tick();
    void onTimer2Tick();
    void onQuitClicked();
    void onCommand1Clicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMainControls();
    void buildMenu();
    void startUpSequence();
    void prepareSettingsPanel();
    void failStartUp(const QString& description);
    Status LoadServerDirectory();
    void handOverToUpdater(qint64 directoryVersion);
    void storeListPosition();
    void endClient();
    void onListSelection();
    void onFolderLinkClicked();
    void onAboutClicked();
    void buildHistoryMenu();
    void onHistoryClicked();
    bool changesAccepted();
    RestoreConditions restoreConditions() const;
    Status restoreFromHistory(const HistoryEntry& entry);
    void showHistoryWarning();
    void RefreshServerState();
    void CheckServerOpen(ServerState state);
    void showState(const QString& text, const QColor& colour);
    void showLoadFailure(const Error& error);
    ServerContext serverContext() const;
    ServerEntry& currentEntry() { return m_directory[static_cast<std::size_t>(m_state.CurrentSlot)]; }

    // Pauses the run limit for the length of a handler and restores it after.
    class RunLimitPause {
    public:
        explicit RunLimitPause(QTimer& timer);
        ~RunLimitPause();
        RunLimitPause(const RunLimitPause&) = delete;
        RunLimitPause& operator=(const RunLimitPause&) = delete;

    private:
        QTimer& m_timer;
        int m_interval;
    };

    ClientServices m_services;
    ClientState m_state;
    ServerDirectory m_directory{};
    // What both channels trust beyond the system's authorities; it outlives them.
    CertificateTrust m_trust{m_services.config.caFile, m_services.config.pinned, m_services.userSettings,
                             m_services.certificates};
    FtpChannel m_inet1;
    FtpChannel m_inet2;
    QTimer m_timer1;
    QTimer m_timer2;
    const SettingKeys m_keys; // the key table, constant once the window exists
    LoadedSettings m_loaded;
    ListingState m_listing;
    ListingCapture m_listingCapture{m_inet2, m_listing};
    std::unique_ptr<SettingsPanel> m_panel;
    std::unique_ptr<FolderShortcut> m_folderShortcut;
    std::unique_ptr<ClientScratch> m_scratch; // from start-up on
    bool m_restoreTicked = false;
    bool m_ended = false;

    QComboBox* m_listQZ = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_labelStatus = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
    LinkLabel* m_label3 = nullptr;
    QLabel* m_label2 = nullptr;
    QAction* m_menuAbout = nullptr;
    std::unique_ptr<HistoryStore> m_historyStore;
    std::unique_ptr<SaveRecorder> m_recorder;
    QMenu* m_menuHistory = nullptr;
    QAction* m_showChanges = nullptr;
};

} // namespace tollvex
