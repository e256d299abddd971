/*
 * Runs the settings panel: binds each setting slot to its control by object name, fills the
 * controls from loaded settings, reads them back into a ServerSettings, and applies the field
 * rules as the customer types and moves between fields. The constructor builds the controls, the
 * tab order, the slot bindings and the signal connections in that order, since each step finds
 * what the one before created. A load calls beginLoad, then show or showLoadFailed. m_fields,
 * indexed by slot, and m_seriesCodes, parallel to the series list items, are shared by show,
 * values and the rule handlers, which Enter keys, focus leaving a field and box state changes set
 * off.
 */
#include "settings_panel.h"

#include "platform/message_boxes.h"
#include "setting_table.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace tollvex {

SettingsPanel::SettingsPanel(QWidget* clientArea, MessageBoxes& boxes, Clipboard& clipboard,
                             PanelContext context)
    : QObject(clientArea)
    , m_clientArea(clientArea)
    , m_boxes(boxes)
    , m_clipboard(clipboard)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("SettingsPanel"));
    build(clientArea);
    buildTabOrder();
    // Must follow build, as it finds the controls by object name under the client area.
    bindFields();
    connectRules();
}

RatingRow SettingsPanel::rating(RatingCategory category) const
{
    const SettingsControls& c = m_controls;
    switch (category) {
    case RatingCategory::RC:
        return {c.rtg_RC_on, c.rtg_RC_min, c.rtg_RC_max};
    case RatingCategory::SS:
        return {c.rtg_SS_on, c.rtg_SS_min, c.rtg_SS_max};
    case RatingCategory::ST:
        return {c.rtg_ST_on, c.rtg_ST_min, c.rtg_ST_max};
    case RatingCategory::SW:
        // SW, and any value not listed above, falls through to the SW row after the switch.
        break;
    }
    return {c.rtg_SW_on, c.rtg_SW_min, c.rtg_SW_max};
}

std::array<QWidget*, 6> SettingsPanel::openServerFields() const
{
    const SettingsControls& c = m_controls;
    // The controls of slots 31 to 36, the fields governed by the open-server box.
    return {c.boss_idle_limit,       c.disable_boss_commands, c.disable_cancel_weekend,
            c.practice_length_limit, c.race_percent_limit,    c.restart_limit};
}

QString SettingsPanel::openServerFlag() const
{
    // An unset callback yields an empty text rather than a call through an empty function.
    return m_context.openServerFlag ? m_context.openServerFlag() : QString();
}

QString SettingsPanel::maxPlayersPublic() const
{
    return m_context.maxPlayersPublic ? m_context.maxPlayersPublic() : QString();
}

void SettingsPanel::bindFields()
{
    for (const SettingEntry& entry : SettingTable()) {
        // The list files (slot 0) and the address texts (no widget) get no binding.
        if (entry.slot < 1 || entry.widget.isEmpty())
            continue;
        FieldBinding& field = m_fields[static_cast<std::size_t>(entry.slot)];
        switch (entry.kind) {
        case SettingKind::Number:
        case SettingKind::Password:
            // Q_ASSERT checks only in debug builds, so the widget names in the table and in the
            // layout must agree.
            field.text = m_clientArea->findChild<FilteredLineEdit*>(entry.widget);
            Q_ASSERT(field.text);
            break;
        case SettingKind::CheckBox:
            field.box = m_clientArea->findChild<TriStateBox*>(entry.widget);
            Q_ASSERT(field.box);
            break;
        case SettingKind::OptionPair:
            for (std::size_t i = 0; i < field.options.size(); ++i) {
                // An option pair's buttons are named widget + "(0)" and "(1)": "OptionSierra(0)"
                // and "OptionSierra(1)".
                field.options[i] =
                    m_clientArea->findChild<QRadioButton*>(entry.widget + QStringLiteral("(%1)").arg(i));
                Q_ASSERT(field.options[i]);
            }
            break;
        case SettingKind::Series:
        case SettingKind::AddressText:
        case SettingKind::ListFile:
            break;
        }
    }
}

void SettingsPanel::clearFields()
{
    for (const SettingEntry& entry : SettingTable()) {
        // The list file entries have slot 0; their binding is read here but not used.
        const FieldBinding& field = m_fields[static_cast<std::size_t>(entry.slot)];
        switch (entry.kind) {
        case SettingKind::Series:
            m_controls.ListSerie->setCurrentIndex(-1);
            break;
        case SettingKind::Number:
        case SettingKind::Password:
            field.text->clear();
            break;
        case SettingKind::CheckBox:
            field.box->setState(BoxState::Unchecked);
            break;
        case SettingKind::OptionPair: {
            // An exclusive pair keeps one option selected; clearing both needs the group opened.
            QButtonGroup* group = field.options[0]->group();
            group->setExclusive(false);
            field.options[0]->setChecked(false);
            field.options[1]->setChecked(false);
            group->setExclusive(true);
            break;
        }
        case SettingKind::ListFile:
            // The list editors have no slot binding and are found by name each time.
            m_clientArea->findChild<QPlainTextEdit*>(entry.widget)->clear();
            break;
        case SettingKind::AddressText:
            break;
        }
    }
}

void SettingsPanel::beginLoad()
{
    LockSettings(*this);
    clearAddressTexts(); // a file without them must not show the last server's address
}

void SettingsPanel::showLoadFailed()
{
    LockSettings(*this);
    clearAddressTexts();
    // Unlike beginLoad, also empties the address field shown to the customer.
    m_controls.TextIP->clear();
}

void SettingsPanel::show(const ServerSettings& settings, const QList<SeriesEntry>& seriesCatalogue)
{
    const SettingsControls& c = m_controls;
    // Rebuilding the list keeps m_seriesCodes[i] the code of item i, which values() relies on to
    // turn the chosen item back into a code.
    c.ListSerie->clear();
    m_seriesCodes.clear();
    for (const SeriesEntry& entry : seriesCatalogue) {
        c.ListSerie->addItem(entry.displayText);
        m_seriesCodes.append(entry.code);
    }
    // No series is chosen until a loaded code matches one in the loop below.
    c.ListSerie->setCurrentIndex(-1);
    c.BoxInvite->setPlainText(settings.invite);
    c.BoxMuzzle->setPlainText(settings.muzzle);
    UnlockSettings(*this);

    for (const SettingEntry& entry : SettingTable()) {
        if (entry.slot < 1)
            continue;
        // The latency field follows its box right after the box took its state (slot 5), also
        // when that state did not change and so ran no click.
        if (entry.slot == 6)
            ApplyLatencyRule(*this);
        const std::optional<QString> value = settings.value(entry.slot);
        if (!value)
            continue; // a key the file does not hold: its field stays as it was
        const FieldBinding& field = m_fields[static_cast<std::size_t>(entry.slot)];
        switch (entry.kind) {
        case SettingKind::Series:
            for (qsizetype i = 0; i < m_seriesCodes.size(); ++i) {
                // No break: if two folders shared a code, the last one would be chosen.
                if (m_seriesCodes[i] == *value)
                    c.ListSerie->setCurrentIndex(static_cast<int>(i));
            }
            break;
        case SettingKind::Number:
        case SettingKind::Password:
            field.text->setText(*value);
            break;
        case SettingKind::CheckBox:
            // A text that is not a box state shows as unchecked.
            field.box->setState(BoxStateFromText(*value).value_or(BoxState::Unchecked));
            break;
        case SettingKind::OptionPair:
            // Only "1" selects the second option; "0" or any other text selects the first.
            field.options[*value == QLatin1String("1") ? 1 : 0]->setChecked(true);
            break;
        case SettingKind::AddressText:
            // Slots 26, 27 and 28 are kept for the address display as name, address and port.
            if (entry.slot == 26)
                setServerName(*value);
            else if (entry.slot == 27)
                setServerAddr(*value);
            else
                setServerPort(*value);
            break;
        case SettingKind::ListFile:
            break;
        }
    }
}

ServerSettings SettingsPanel::values() const
{
    const SettingsControls& c = m_controls;
    ServerSettings settings;
    for (const SettingEntry& entry : SettingTable()) {
        if (entry.slot < 1)
            continue;
        // A slot left unset here stays absent in the result, as a key the file does not hold
        // would.
        std::optional<QString>& value = settings.values[static_cast<std::size_t>(entry.slot)];
        const FieldBinding& field = m_fields[static_cast<std::size_t>(entry.slot)];
        switch (entry.kind) {
        case SettingKind::Series:
            // With no series chosen (index -1), slot 1 stays absent and seriesName keeps its
            // default.
            if (const int series = c.ListSerie->currentIndex();
                series >= 0 && series < m_seriesCodes.size()) {
                value = m_seriesCodes[series];
                settings.seriesName = c.ListSerie->currentText();
            }
            break;
        case SettingKind::Number:
        case SettingKind::Password:
            value = field.text->text();
            break;
        case SettingKind::CheckBox:
            value = BoxStateText(field.box->state());
            break;
        case SettingKind::OptionPair:
            // The first option checked gives "0"; otherwise "1".
            value = field.options[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
            break;
        case SettingKind::AddressText:
            value = entry.slot == 26   ? m_addressTexts.serverName
                    : entry.slot == 27 ? m_addressTexts.serverAddr
                                       : m_addressTexts.serverPort;
            break;
        case SettingKind::ListFile:
            break;
        }
    }
    settings.invite = c.BoxInvite->toPlainText();
    settings.muzzle = c.BoxMuzzle->toPlainText();
    return settings;
}

QLineEdit* SettingsPanel::textField(int slot) const
{
    // Guards the index into m_fields: slot 0 and out-of-range slots give null.
    if (slot < 1 || slot >= SettingSlotCount)
        return nullptr;
    return m_fields[static_cast<std::size_t>(slot)].text;
}

void SettingsPanel::connectRules()
{
    const SettingsControls& c = m_controls;
    // Every filtered text field under the client area gets the Enter rule and the focus-leave
    // handling.
    for (FilteredLineEdit* field : m_clientArea->findChildren<FilteredLineEdit*>()) {
        connect(field, &FilteredLineEdit::enterTyped, this,
                [this, field] { runEnterRule(field->objectName()); });
        connect(field, &FilteredLineEdit::focusLeft, this, [this, field] { onFieldLeft(field); });
    }
    // The series list and the latency box are not filtered line edits, so Enter on them is caught
    // by eventFilter instead.
    c.ListSerie->installEventFilter(this);
    c.Check_Latency->installEventFilter(this);

    connect(c.ListSerie, &QComboBox::currentIndexChanged, this, &SettingsPanel::onSeriesChanged);
    for (QRadioButton* option : c.OptionSierra)
        connect(option, &QRadioButton::toggled, this, &SettingsPanel::onAddressTypeToggled);
    connect(c.TextIP, &AddressField::copyRequested, this, &SettingsPanel::onCopyRequested);
    connect(c.ButtonCOPY, &QPushButton::clicked, this, &SettingsPanel::onCopyRequested);

    connect(c.Check_Latency, &QCheckBox::stateChanged, this, [this] { ApplyLatencyRule(*this); });
    connect(c.Check_LPI, &QCheckBox::stateChanged, this, [this] { ApplyLpiRule(*this); });
    // Each rating box applies the rule of its own row; the category is captured by value.
    for (RatingCategory category : RatingCategories) {
        connect(rating(category).on, &QCheckBox::stateChanged, this,
                [this, category] { ApplyRatingRule(*this, category); });
    }
    connect(c.open_server, &QCheckBox::stateChanged, this, [this] { ApplyOpenServerRule(*this); });
}

QWidget* SettingsPanel::controlNamed(const QString& name) const
{
    // Only controls in the tab order can be named; an Enter rule that points anywhere else finds
    // nothing and does nothing.
    for (QWidget* control : m_tabOrder) {
        if (control->objectName() == name)
            return control;
    }
    return nullptr;
}

bool SettingsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and Enter on a watched control run its Enter rule and are consumed, even when no
        // rule exists for it; other events pass on.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            runEnterRule(watched->objectName());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SettingsPanel::runEnterRule(const QString& fieldName)
{
    const std::optional<EnterRule> rule = EnterRuleFor(fieldName);
    if (!rule)
        return;
    // Whether the rule's usual target exists and is enabled decides the step ResolveEnter picks.
    const QWidget* target = controlNamed(rule->move.target);
    const std::optional<EnterStep> step = ResolveEnter(*rule, target && target->isEnabled());
    if (!step)
        return;
    QWidget* destination = controlNamed(step->target);
    // A missing or disabled destination leaves the focus where it is.
    if (!destination || !destination->isEnabled())
        return;
    destination->setFocus(Qt::OtherFocusReason);
    // Selecting all lets the next keystrokes replace the field's text.
    if (auto* field = qobject_cast<QLineEdit*>(destination); field && step->selectAll)
        field->selectAll();
}

void SettingsPanel::onFieldLeft(FilteredLineEdit* field)
{
    // Clamped before the blank-password test, so clamping runs even while refuseBlankPassword
    // moves the focus.
    if (const std::optional<RangeClamp> clamp = ClampFor(field->objectName())) {
        const QString clamped = ClampText(field->text(), *clamp);
        // The text is set only when it differs, so a value already in range is not reset.
        if (clamped != field->text())
            field->setText(clamped);
    }
    // Only a blank password field goes on to the queued check, and never during the focus return
    // of refuseBlankPassword.
    if (field->filter() != FieldFilter::Password || !field->text().isEmpty() || m_restoringFocus)
        return;
    // Checked once the focus has settled, so the message and the return of the focus do not
    // run inside the focus change itself. By then a save may have refused the blank password
    // and put the focus back already: the check is then done.
    QPointer<FilteredLineEdit> left(field);
    QMetaObject::invokeMethod(
        this,
        [this, left] {
            // The QPointer skips a field deleted before the queued call runs; a field that holds
            // the focus again needs no check.
            if (left && left->window()->focusWidget() != left)
                checkBlankPassword(left);
        },
        Qt::QueuedConnection);
}

void SettingsPanel::checkBlankPassword(FilteredLineEdit* field)
{
    // A disabled field cannot be changed by the customer, and a filled one passes.
    if (!field->isEnabled() || !field->text().isEmpty())
        return;
    const SettingEntry* entry = SettingForWidget(field->objectName());
    // Of the Password slots only the access password (slot 3) has blankRefused false, so it may be
    // blank, with a notice. Boss and admin fields, and a field the table does not name, are
    // refused.
    if (entry && !entry->blankRefused) {
        m_boxes.show({QStringLiteral("A blank access password leaves the server open to public, ") +
                          maxPlayersPublic() + QStringLiteral(" players max"),
                      QStringLiteral("Tollvex Client"), MessageBoxes::Icon::Information,
                      MessageBoxes::Buttons::Ok});
        return;
    }
    refuseBlankPassword(field);
}

void SettingsPanel::refuseBlankPassword(QLineEdit* field)
{
    // The focus goes back first, so the check queued by the focus leaving the field finds it
    // there while the message is up and does not say it twice.
    m_restoringFocus = true;
    field->setFocus(Qt::OtherFocusReason);
    m_restoringFocus = false;
    m_boxes.show({QStringLiteral("You cannot leave a blank password"), QStringLiteral("Tollvex Client Error"),
                  MessageBoxes::Icon::Error, MessageBoxes::Buttons::Ok});
}

void SettingsPanel::onAddressTypeToggled(bool selected)
{
    // toggled fires for the option switched off and for the one switched on; acting on the second
    // only updates the display once per switch.
    if (selected)
        UpdateAddressDisplay(*this);
}

void SettingsPanel::onSeriesChanged()
{
    UpdateAddressDisplay(*this);
}

void SettingsPanel::onCopyRequested()
{
    CopyAddress(*this, m_clipboard, m_boxes);
}

QString SettingsPanel::chosenSeriesText() const
{
    // Empty when no series is chosen (index -1).
    return m_controls.ListSerie->currentIndex() >= 0 ? m_controls.ListSerie->currentText() : QString();
}

void SettingsPanel::clearSeriesChoice()
{
    m_controls.ListSerie->setCurrentIndex(-1);
}

void SettingsPanel::focusSeriesList()
{
    m_controls.ListSerie->setFocus();
}

bool SettingsPanel::settingsUnlocked() const
{
    // The lock state is read from whether the invite list editor is enabled.
    return m_controls.BoxInvite->isEnabled();
}

} // namespace tollvex
