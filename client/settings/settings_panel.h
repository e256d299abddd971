#pragma once

#include "client/settings/address_display.h"
#include "client/settings/field_states.h"
#include "client/settings/panel_controls.h"
#include "client/settings/series_catalogue.h"
#include "client/settings/setting_keys.h"
#include "client/settings/settings_values.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tollvex {

class Clipboard;
class MessageBoxes;

// What the panel reads from the server being shown.
struct PanelContext {
    std::function<QString()> openServerFlag;
    std::function<QString()> maxPlayersPublic;
};

// Every control of the settings panel, named as the window names them.
struct SettingsControls {
    std::array<QFrame*, 3> Line1{};
    QLabel* Label8 = nullptr;
    QLabel* Label23 = nullptr;

    QLabel* Label4 = nullptr;
    QComboBox* ListSerie = nullptr;
    QLabel* Label6 = nullptr;
    FilteredLineEdit* Text_PWacess = nullptr;
    QLabel* Label7 = nullptr;
    FilteredLineEdit* Text_PWboss = nullptr;
    QLabel* Label14 = nullptr;
    FilteredLineEdit* Text_PWadmin = nullptr;
    QLabel* Label10 = nullptr;
    FilteredLineEdit* Text_Latency = nullptr;
    TriStateBox* Check_Latency = nullptr;
    TriStateBox* Check_chatfilter = nullptr;
    QLabel* Label12 = nullptr;
    QFrame* Frame1 = nullptr;
    QLabel* Label16 = nullptr;
    std::array<QRadioButton*, 2> Option_LapFormat{};
    QFrame* Frame2 = nullptr;
    QLabel* Label17 = nullptr;
    std::array<QRadioButton*, 2> OptionDateformat{};
    QLabel* Label5 = nullptr;
    FilteredLineEdit* Text_MP = nullptr;

    TriStateBox* Check_LPI = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label9 = nullptr;
    FilteredLineEdit* rtg_min_LPI = nullptr;
    QLabel* Label20 = nullptr;
    FilteredLineEdit* Leave_Timeout = nullptr;
    TriStateBox* rtg_RC_on = nullptr;
    QLabel* Label13 = nullptr;
    FilteredLineEdit* rtg_RC_min = nullptr;
    FilteredLineEdit* rtg_RC_max = nullptr;
    TriStateBox* rtg_SS_on = nullptr;
    QLabel* Label15 = nullptr;
    FilteredLineEdit* rtg_SS_min = nullptr;
    FilteredLineEdit* rtg_SS_max = nullptr;
    TriStateBox* rtg_ST_on = nullptr;
    QLabel* Label18 = nullptr;
    FilteredLineEdit* rtg_ST_min = nullptr;
    FilteredLineEdit* rtg_ST_max = nullptr;
    TriStateBox* rtg_SW_on = nullptr;
    QLabel* Label19 = nullptr;
    FilteredLineEdit* rtg_SW_min = nullptr;
    FilteredLineEdit* rtg_SW_max = nullptr;

    QFrame* Frame3 = nullptr;
    std::array<QRadioButton*, 2> OptionSierra{};
    AddressField* TextIP = nullptr;
    QPushButton* ButtonCOPY = nullptr;

    QGroupBox* Frame_open_server = nullptr;
    TriStateBox* open_server = nullptr;
    QLabel* Label24 = nullptr;
    FilteredLineEdit* boss_idle_limit = nullptr;
    QLabel* Label25 = nullptr;
    TriStateBox* disable_boss_commands = nullptr;
    QLabel* Label26 = nullptr;
    TriStateBox* disable_cancel_weekend = nullptr;
    QLabel* Label27 = nullptr;
    FilteredLineEdit* practice_length_limit = nullptr;
    QLabel* Label28 = nullptr;
    FilteredLineEdit* race_percent_limit = nullptr;
    QLabel* Label29 = nullptr;
    FilteredLineEdit* restart_limit = nullptr;
    QLabel* Label30 = nullptr;

    QLabel* Label21 = nullptr;
    QPlainTextEdit* BoxInvite = nullptr;
    QLabel* Label22 = nullptr;
    QPlainTextEdit* BoxMuzzle = nullptr;
};

// One rating category's box and fields.
struct RatingRow {
    TriStateBox* on;
    FilteredLineEdit* min;
    FilteredLineEdit* max;
};

// The settings controls of the main window, laid out on its client area, with the input rules
// that run while the customer types and moves between fields. Field states: field_states.h;
// the address display: address_display.h.
class SettingsPanel final : public QObject {
    Q_OBJECT
public:
    SettingsPanel(QWidget* clientArea, MessageBoxes& boxes, Clipboard& clipboard, PanelContext context);

    const SettingsControls& controls() const { return m_controls; }
    RatingRow rating(RatingCategory category) const;
    // The six open-server fields, in their order.
    std::array<QWidget*, 6> openServerFields() const;

    // The panel's controls in tab order, following the main controls of the window.
    QList<QWidget*> tabOrder() const { return m_tabOrder; }

    // Empties the control of every setting of the table, in slot order, and the list editors.
    void clearFields();
    // Locks the panel and forgets the last server's address texts, as a load begins.
    void beginLoad();
    // After a load that failed: locked, with no address shown.
    void showLoadFailed();
    // After a load: the series catalogue in ListSerie, the list editors' texts, the panel unlocked
    // as its rules allow, then every value in its field in slot order, each running the rules its
    // control runs when set. A value that is none leaves its field as it was.
    void show(const ServerSettings& settings, const QList<SeriesEntry>& seriesCatalogue);
    // What the fields hold now, for a save: a check box's state, "0" when the first option of a
    // pair is selected and "1" otherwise, the code of the chosen series (none while none is).
    ServerSettings values() const;
    // The text field of a slot; null for a slot shown by another kind of control.
    QLineEdit* textField(int slot) const;

    // Texts of the last load shown by the address display. ClearSettings leaves them; a load
    // empties them when it begins and when it fails, so no other server's address is shown.
    const ServerAddressTexts& addressTexts() const { return m_addressTexts; }
    void setServerName(const QString& text) { m_addressTexts.serverName = text; }
    void setServerAddr(const QString& text) { m_addressTexts.serverAddr = text; }
    void setServerPort(const QString& text) { m_addressTexts.serverPort = text; }
    void clearAddressTexts() { m_addressTexts = {}; }

    // Says "You cannot leave a blank password" and puts the focus back into `field`: the check
    // of a boss or admin password that the customer left, or that a save found, blank.
    void refuseBlankPassword(QLineEdit* field);

    QString openServerFlag() const;
    QString maxPlayersPublic() const;

    // The series chosen in ListSerie as its line reads, empty while none is.
    QString chosenSeriesText() const;
    // A refresh begins with no series chosen; a closed server's refresh ends in the series list.
    void clearSeriesChoice();
    void focusSeriesList();
    // The panel's settings may be changed: the list editors follow the lock of the whole panel.
    bool settingsUnlocked() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(QWidget* clientArea);
    void buildSeparators(QWidget* clientArea);
    void buildServerOptions(QWidget* clientArea);
    void buildRatingRestriction(QWidget* clientArea);
    void buildAddress(QWidget* clientArea);
    void buildOpenServer(QWidget* clientArea);
    void buildFiles(QWidget* clientArea);
    void fitTexts(QWidget* clientArea);
    void buildTabOrder();
    void bindFields();
    void connectRules();

    QWidget* controlNamed(const QString& name) const;

    void runEnterRule(const QString& fieldName);
    void onFieldLeft(FilteredLineEdit* field);
    void checkBlankPassword(FilteredLineEdit* field);
    void onAddressTypeToggled(bool selected);
    void onSeriesChanged();
    void onCopyRequested();

    QWidget* m_clientArea;
    MessageBoxes& m_boxes;
    Clipboard& m_clipboard;
    PanelContext m_context;
    SettingsControls m_controls;
    // The control of each slot, found by the object name the setting table gives it.
    struct FieldBinding {
        FilteredLineEdit* text = nullptr;
        TriStateBox* box = nullptr;
        std::array<QRadioButton*, 2> options{};
    };
    std::array<FieldBinding, SettingSlotCount> m_fields;
    QStringList m_seriesCodes; // parallel to the positions of ListSerie
    QList<QWidget*> m_tabOrder;
    ServerAddressTexts m_addressTexts;
    // Set while a blank-password check puts the focus back: the field it takes the focus
    // from is not checked then, so two empty password fields cannot keep sending it back.
    bool m_restoringFocus = false;
};

} // namespace tollvex
