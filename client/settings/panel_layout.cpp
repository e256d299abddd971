// Where every settings control sits on the main window's client area, and how it looks.
#include "settings_panel.h"

#include "client/settings/copy_icon.h"
#include "client/settings/setting_table.h"
#include "client/settings/text_fit.h"
#include "platform/choice_list.h"
#include "platform/ui_units.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

namespace tollvex {

namespace {

// The point size handed to DialogFont for the text of the labels, fields, boxes, options, editors
// and group box built here. MakeLabel and MakeOption pass a bold flag beside it.
constexpr qreal DialogPoints = 8.25;

// The colour the palette gives window text in its disabled group, so headings and separator lines
// share the grey of disabled captions.
QColor GreyText(const QWidget* widget)
{
    return widget->palette().color(QPalette::Disabled, QPalette::WindowText);
}

// Builds a FittedLabel at the given place. Only the height may change: it grows downward from the
// same top while the width stays. fitTexts later measures this geometry against the controls that
// overlap it.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QRect place, bool bold,
                  Qt::Alignment horizontal = Qt::AlignLeft)
{
    auto* label = new FittedLabel(parent);
    label->setObjectName(name);
    label->setText(text);
    label->setFont(DialogFont(DialogPoints, bold));
    // Top alignment keeps the text at the place's top edge when the place is taller than its text.
    label->setAlignment(horizontal | Qt::AlignTop);
    // Tall enough for the letters of our font; the places below keep room for it.
    place.setHeight(std::max(place.height(), QFontMetrics(label->font()).height()));
    label->setGeometry(place);
    return label;
}

// A grey label that sits on a separator line and hides the line behind its text.
QLabel* MakeHeading(QWidget* parent, const QString& name, const QString& text, QRect place)
{
    // Built as an ordinary label first, then recoloured. The place should straddle a separator's
    // height so the text covers the line, as the Options and Files headings do.
    QLabel* heading = MakeLabel(parent, name, text, place, false);
    QPalette palette = heading->palette();
    palette.setColor(QPalette::WindowText, GreyText(heading));
    heading->setPalette(palette);
    // The automatic fill paints the window background across the whole label, which is what blanks
    // out the part of the line behind it.
    heading->setAutoFillBackground(true);
    return heading;
}

// fromX, toX and y are in the units of the TwipsRect places elsewhere here. Each one goes through
// Twips on its own, so both ends land where Twips puts those positions.
QFrame* MakeLine(QWidget* parent, const QString& name, const QString& accessibleName, int fromX, int toX,
                 int y)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setAccessibleName(accessibleName);
    // A plain one-pixel horizontal rule, drawn with the WindowText role that is set to the
    // disabled grey just below.
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, GreyText(line));
    line->setPalette(palette);
    // Three pixels high with the line drawn in the middle row, at the given height.
    line->setGeometry(Twips(fromX), Twips(y) - 1, Twips(toX) - Twips(fromX), 3);
    return line;
}

// A text field with the character filter and typing limit of its setting. It is named by the
// caption beside it: a buddy label, or an accessible name made of the caption's words where one
// caption serves several controls.
FilteredLineEdit* MakeField(QWidget* parent, const QString& name, QRect place)
{
    // The setting entry is found by the same name that becomes the field's object name. A name
    // without an entry stops at the assertion in debug builds.
    const SettingEntry* entry = SettingForWidget(name);
    Q_ASSERT(entry);
    // FilterOf's result is dereferenced as it stands, so every setting built through MakeField has
    // to carry a character filter.
    auto* field = new FilteredLineEdit(*FilterOf(*entry), parent);
    field->setObjectName(name);
    field->setFont(DialogFont(DialogPoints));
    // Each field takes its typing limit from its own setting entry rather than a value shared by
    // all fields.
    field->setTypingLimit(entry->typingLimit);
    field->setGeometry(place);
    return field;
}

// The box carries no text; the label beside it names it. It is never drawn smaller than its indicator.
TriStateBox* MakeBox(QWidget* parent, const QString& name, QRect place)
{
    auto* box = new TriStateBox(parent);
    box->setObjectName(name);
    box->setFont(DialogFont(DialogPoints));
    // The indicator size comes from the box's own style. Only width and height can grow; the
    // top-left corner stays where the place puts it.
    const int indicatorWidth = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
    const int indicatorHeight = box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box);
    place.setWidth(std::max(place.width(), indicatorWidth));
    place.setHeight(std::max(place.height(), indicatorHeight));
    box->setGeometry(place);
    return box;
}

// The bold flag is set for the Sierra and IP options and left off for the lap and date format
// options.
QRadioButton* MakeOption(QWidget* parent, const QString& name, const QString& text, QRect place, bool bold)
{
    auto* option = new QRadioButton(text, parent);
    option->setObjectName(name);
    option->setFont(DialogFont(DialogPoints, bold));
    option->setGeometry(place);
    return option;
}

// A borderless frame holding one option pair, which makes the pair a group of its own.
QFrame* MakeOptionFrame(QWidget* parent, const QString& name, const QString& accessibleName, QRect place)
{
    // The accessible name stands for the pair as a whole, since the frame shows no caption text of
    // its own.
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setAccessibleName(accessibleName);
    // No border is drawn, so the frame only groups its children, which are placed in coordinates
    // inside it.
    frame->setFrameShape(QFrame::NoFrame);
    frame->setGeometry(place);
    return frame;
}

// Tab enters an option pair at its selected option, at the first while neither is selected:
// only that one is a tab stop. The arrow keys move within the pair.
void KeepTabStopOnSelection(const std::array<QRadioButton*, 2>& pair)
{
    // Worked through: with neither option checked, second is false, so pair[0] gets StrongFocus
    // and pair[1] ClickFocus. Checking pair[1] swaps the two. ClickFocus still lets a click focus
    // an option that Tab passes over.
    const bool second = pair[1]->isChecked();
    pair[0]->setFocusPolicy(second ? Qt::ClickFocus : Qt::StrongFocus);
    pair[1]->setFocusPolicy(second ? Qt::StrongFocus : Qt::ClickFocus);
}

void GroupPair(QFrame* frame, const std::array<QRadioButton*, 2>& pair)
{
    // The group is a child of the frame and is deleted with it. Ids 0 and 1 match the pair's
    // indexes.
    auto* group = new QButtonGroup(frame);
    group->setExclusive(true);
    group->addButton(pair[0], 0);
    group->addButton(pair[1], 1);
    // buttonToggled fires both for the option turning off and for the one turning on. Each call
    // recomputes both policies from pair[1]. The lambda holds its own copy of the two pointers.
    QObject::connect(group, &QButtonGroup::buttonToggled, frame, [pair] { KeepTabStopOnSelection(pair); });
    // Adding buttons to a group emits no toggle, so the policies are set once here for the pair's
    // starting state.
    KeepTabStopOnSelection(pair);
}

QPlainTextEdit* MakeEditor(QWidget* parent, const QString& name, QRect place)
{
    // Built as a ListEditor though returned as its QPlainTextEdit base, so the storable-character
    // rules apply to both list boxes.
    auto* editor = new ListEditor(parent);
    editor->setObjectName(name);
    editor->setFont(DialogFont(DialogPoints));
    // One name a line: lines are not wrapped, and Tab moves on as in every other field.
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setTabChangesFocus(true);
    editor->setGeometry(place);
    return editor;
}

// Builds the row caption from fixed runs of spaces. For "RC" it yields "Rating RC", two spaces,
// "min", ten spaces, "max", then nine spaces. "SW" alone gets a single space before "min".
QString RatingLabelText(const QString& category)
{
    const QString gap = category == QLatin1String("SW") ? QStringLiteral(" ") : QStringLiteral("  ");
    return QStringLiteral("Rating ") + category + gap + QStringLiteral("min") + QString(10, u' ') +
           QStringLiteral("max") + QString(9, u' ');
}

} // namespace

// fitTexts runs last because it reads the finished geometry of every label and option against the
// controls built in the steps before it.
void SettingsPanel::build(QWidget* clientArea)
{
    // Lines first: the headings and frames are drawn over them.
    buildSeparators(clientArea);
    // Each step stores its controls in m_controls, which fitTexts and buildTabOrder read
    // afterwards.
    buildServerOptions(clientArea);
    buildRatingRestriction(clientArea);
    buildAddress(clientArea);
    buildOpenServer(clientArea);
    buildFiles(clientArea);
    fitTexts(clientArea);
}

// Labels are found at any depth, so those inside the frames and the open-server group box are
// fitted too. Each label is compared only with its own siblings, and only line edits, buttons and
// combo boxes among them count.
void SettingsPanel::fitTexts(QWidget* clientArea)
{
    for (FittedLabel* label : clientArea->findChildren<FittedLabel*>()) {
        QList<QWidget*> over;
        for (QObject* sibling : label->parent()->children()) {
            auto* control = qobject_cast<QWidget*>(sibling);
            if (!control || !(qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractButton*>(control) ||
                              qobject_cast<QComboBox*>(control)))
                continue;
            // The intersection is empty, with height 0, when a control misses the label's
            // rectangle, so a control to the right of where the label ends never counts. Example:
            // a rating caption has top boxTop and height 225, while its min field starts 30 higher
            // and runs 285. The shared height is therefore the full 225, and both of that row's
            // fields are counted.
            const QRect shared = control->geometry().intersected(label->geometry());
            if (control->x() > label->x() && shared.height() * 2 >= label->height())
                over.append(control);
        }
        // Labels with nothing over them are passed an empty list.
        label->keepClearOf(over);
    }
    // Relies on build having created all three frames, since their pointers are used directly.
    // Each option's text may run only up to the nearest option to its right in the same frame, or
    // to the frame's width when none lies further right. In Frame3, Sierra at 135 stops at IP's
    // 1290, and IP runs to the frame's edge.
    for (QFrame* frame : {m_controls.Frame1, m_controls.Frame2, m_controls.Frame3}) {
        const QList<QRadioButton*> options = frame->findChildren<QRadioButton*>();
        for (QRadioButton* option : options) {
            int rightLimit = frame->width();
            for (const QRadioButton* other : options) {
                // Every other option is compared, so the order in which findChildren returns them
                // does not matter.
                if (other->x() > option->x())
                    rightLimit = std::min(rightLimit, other->x());
            }
            FitOptionText(option, rightLimit);
        }
    }
}

// Each heading's place straddles its line. Label8 spans 780 to 975 around the Options line at 900,
// and Label23 spans 3855 to 4050 around the Files line at 3945.
void SettingsPanel::buildSeparators(QWidget* clientArea)
{
    SettingsControls& c = m_controls;
    c.Line1[0] =
        MakeLine(clientArea, QStringLiteral("Line1(0)"), QStringLiteral("Options separator"), 30, 5685, 900);
    c.Line1[1] =
        MakeLine(clientArea, QStringLiteral("Line1(1)"), QStringLiteral("Bottom separator"), 30, 8280, 5805);
    c.Line1[2] =
        MakeLine(clientArea, QStringLiteral("Line1(2)"), QStringLiteral("Files separator"), 30, 8280, 3945);
    c.Label8 = MakeHeading(clientArea, QStringLiteral("Label8"), QStringLiteral("Options"),
                           TwipsRect(2610, 780, 555, 195));
    c.Label23 = MakeHeading(clientArea, QStringLiteral("Label23"), QStringLiteral("Files"),
                            TwipsRect(2730, 3855, 315, 195));
    // adjustSize sets Label23 to its text's size hint, so its fill covers only as much of the
    // Files line as the word needs. Label8 keeps its given width.
    c.Label23->adjustSize();
}

void SettingsPanel::buildServerOptions(QWidget* clientArea)
{
    SettingsControls& c = m_controls;
    // Right-aligned, so the caption ends at the label's right edge at 600, just before the series
    // list that starts at 630.
    c.Label4 = MakeLabel(clientArea, QStringLiteral("Label4"), QStringLiteral("Serie :"),
                         TwipsRect(-60, 1065, 660, 210), true, Qt::AlignRight);
    c.ListSerie = new ChoiceList(clientArea);
    c.ListSerie->setObjectName(QStringLiteral("ListSerie"));
    c.ListSerie->setFont(DialogFont(DialogPoints));
    c.Label4->setBuddy(c.ListSerie);
    // A placeholder keeps the list from choosing its first entry by itself when it is filled;
    // a blank one shows nothing while no series is chosen.
    c.ListSerie->setPlaceholderText(QStringLiteral(" "));
    c.ListSerie->setGeometry(TwipsRect(630, 1020, 2070, 315));

    c.Label6 =
        MakeLabel(clientArea, QStringLiteral("Label6"), QStringLiteral("Pass : Access (optional) / Boss"),
                  TwipsRect(45, 1365, 2745, 225), true);
    // One caption for both passwords: each field is named by its part of it.
    c.Text_PWacess = MakeField(clientArea, QStringLiteral("Text_PWacess"), TwipsRect(45, 1620, 1230, 285));
    c.Text_PWacess->setAccessibleName(QStringLiteral("Pass : Access (optional)"));
    // The slash spans 1320 to 1500 and so reaches 15 past the Boss field's left edge at 1485.
    // Their heights overlap by 195, more than half the label, so fitTexts passes that field to
    // this label's keepClearOf.
    c.Label7 = MakeLabel(clientArea, QStringLiteral("Label7"), QStringLiteral("/"),
                         TwipsRect(1320, 1695, 180, 225), true);
    c.Text_PWboss = MakeField(clientArea, QStringLiteral("Text_PWboss"), TwipsRect(1485, 1605, 1275, 285));
    c.Text_PWboss->setAccessibleName(QStringLiteral("Boss"));
    c.Label14 = MakeLabel(clientArea, QStringLiteral("Label14"), QStringLiteral("Admin password"),
                          TwipsRect(60, 1995, 1530, 225), true);
    c.Text_PWadmin = MakeField(clientArea, QStringLiteral("Text_PWadmin"), TwipsRect(1485, 1935, 1275, 285));
    c.Label14->setBuddy(c.Text_PWadmin);
    c.Label10 = MakeLabel(clientArea, QStringLiteral("Label10"), QStringLiteral("Limit latency (100-800) :"),
                          TwipsRect(45, 2310, 2175, 240), true);
    c.Text_Latency = MakeField(clientArea, QStringLiteral("Text_Latency"), TwipsRect(2115, 2265, 405, 285));
    c.Label10->setBuddy(c.Text_Latency);
    // Hidden, with no caption of its own.
    c.Check_Latency = MakeBox(clientArea, QStringLiteral("Check_Latency"), TwipsRect(2640, 2310, 165, 195));
    c.Check_Latency->setAccessibleName(QStringLiteral("Limit latency"));
    c.Check_Latency->hide();
    c.Label12 = MakeLabel(clientArea, QStringLiteral("Label12"), QStringLiteral("Disable the chat filter"),
                          TwipsRect(285, 2610, 2130, 225), true);
    c.Check_chatfilter =
        MakeBox(clientArea, QStringLiteral("Check_chatfilter"), TwipsRect(60, 2565, 180, 285));
    c.Label12->setBuddy(c.Check_chatfilter);

    // Frame1 starts at -45, left of the client area's edge. Label16's x of 60 is counted from that
    // frame edge, as are the option places.
    c.Frame1 = MakeOptionFrame(clientArea, QStringLiteral("Frame1"), QStringLiteral("LapFormat"),
                               TwipsRect(-45, 2790, 2910, 450));
    c.Label16 = MakeLabel(c.Frame1, QStringLiteral("Label16"), QStringLiteral("LapFormat"),
                          TwipsRect(60, 150, 960, 240), true);
    c.Option_LapFormat[0] = MakeOption(c.Frame1, QStringLiteral("Option_LapFormat(0)"),
                                       QStringLiteral("Time"), TwipsRect(1050, 150, 855, 225), false);
    c.Option_LapFormat[1] = MakeOption(c.Frame1, QStringLiteral("Option_LapFormat(1)"),
                                       QStringLiteral("Speed"), TwipsRect(1980, 165, 870, 195), false);
    // Makes Time and Speed one exclusive pair and keeps the Tab stop on whichever of them is
    // checked.
    GroupPair(c.Frame1, c.Option_LapFormat);

    c.Frame2 = MakeOptionFrame(clientArea, QStringLiteral("Frame2"), QStringLiteral("DateFormat"),
                               TwipsRect(-60, 3105, 3015, 420));
    c.Label17 = MakeLabel(c.Frame2, QStringLiteral("Label17"), QStringLiteral("DateFormat"),
                          TwipsRect(75, 150, 1110, 225), true);
    c.OptionDateformat[0] = MakeOption(c.Frame2, QStringLiteral("OptionDateformat(0)"),
                                       QStringLiteral("mm/jj/aa"), TwipsRect(1065, 135, 1005, 225), false);
    c.OptionDateformat[1] = MakeOption(c.Frame2, QStringLiteral("OptionDateformat(1)"),
                                       QStringLiteral("jj/mm/aa"), TwipsRect(1995, 150, 945, 195), false);
    GroupPair(c.Frame2, c.OptionDateformat);

    // Outside the window's area and never shown; filled by a load, never written.
    c.Label5 = MakeLabel(clientArea, QStringLiteral("Label5"), QStringLiteral("Max Players (1-42) :"),
                         TwipsRect(6450, 6765, 2565, 300), true);
    c.Label5->hide();
    // Text_MP still goes through MakeField, so it gets its setting's filter and typing limit like
    // a shown field, and it stays in the tab order list.
    c.Text_MP = MakeField(clientArea, QStringLiteral("Text_MP"), TwipsRect(10500, 3315, 390, 285));
    c.Label5->setBuddy(c.Text_MP);
    c.Text_MP->hide();
}

void SettingsPanel::buildRatingRestriction(QWidget* clientArea)
{
    SettingsControls& c = m_controls;
    c.Label11 = MakeLabel(clientArea, QStringLiteral("Label11"), QStringLiteral("Enable LPI restriction"),
                          TwipsRect(3300, 1035, 1995, 270), true);
    c.Check_LPI = MakeBox(clientArea, QStringLiteral("Check_LPI"), TwipsRect(3075, 1035, 195, 210));
    c.Label11->setBuddy(c.Check_LPI);
    c.Label9 = MakeLabel(clientArea, QStringLiteral("Label9"), QStringLiteral("Minimum LPI rating (1-255)"),
                         TwipsRect(3300, 1320, 1875, 240), false);
    c.rtg_min_LPI = MakeField(clientArea, QStringLiteral("rtg_min_LPI"), TwipsRect(5265, 1260, 420, 285));
    c.Label9->setBuddy(c.rtg_min_LPI);

    // Each row holds the addresses of its four members in m_controls, so the loop below fills them
    // in place. boxTop also sets the caption's top, and each field's top is 30 above it, for
    // example 1605 against 1575 for RC.
    struct Row {
        QString category;
        QString labelName;
        int boxTop;
        int fieldTop;
        TriStateBox** box;
        QLabel** label;
        FilteredLineEdit** min;
        FilteredLineEdit** max;
    };
    const std::array<Row, 4> rows{{
        {QStringLiteral("RC"), QStringLiteral("Label13"), 1605, 1575, &c.rtg_RC_on, &c.Label13, &c.rtg_RC_min,
         &c.rtg_RC_max},
        {QStringLiteral("SS"), QStringLiteral("Label15"), 1935, 1905, &c.rtg_SS_on, &c.Label15, &c.rtg_SS_min,
         &c.rtg_SS_max},
        {QStringLiteral("ST"), QStringLiteral("Label18"), 2250, 2220, &c.rtg_ST_on, &c.Label18, &c.rtg_ST_min,
         &c.rtg_ST_max},
        {QStringLiteral("SW"), QStringLiteral("Label19"), 2565, 2535, &c.rtg_SW_on, &c.Label19, &c.rtg_SW_min,
         &c.rtg_SW_max},
    }};
    // One caption for a row's box and fields: each is named by the caption's words it stands by.
    for (const Row& row : rows) {
        // For "RC" this gives the object names rtg_RC_on, rtg_RC_min and rtg_RC_max, which
        // MakeField looks up as setting names.
        const QString prefix = QStringLiteral("rtg_") + row.category;
        // The accessible names become "Rating RC" for the box, and "Rating RC min" and "Rating RC
        // max" for the fields.
        const QString caption = QStringLiteral("Rating ") + row.category;
        *row.label = MakeLabel(clientArea, row.labelName, RatingLabelText(row.category),
                               TwipsRect(3525, row.boxTop, 2250, 225), false);
        *row.box = MakeBox(clientArea, prefix + QStringLiteral("_on"), TwipsRect(3300, row.boxTop, 180, 210));
        (*row.box)->setAccessibleName(caption);
        *row.min =
            MakeField(clientArea, prefix + QStringLiteral("_min"), TwipsRect(4635, row.fieldTop, 315, 285));
        (*row.min)->setAccessibleName(caption + QStringLiteral(" min"));
        *row.max =
            MakeField(clientArea, prefix + QStringLiteral("_max"), TwipsRect(5385, row.fieldTop, 300, 285));
        (*row.max)->setAccessibleName(caption + QStringLiteral(" max"));
    }

    // Leave_Timeout, from 4815 to 5220, lies within this caption's span from 3090 to 5700. It
    // shares 225 of the caption's 240 in height, so fitTexts passes it to this label's
    // keepClearOf.
    c.Label20 =
        MakeLabel(clientArea, QStringLiteral("Label20"), QStringLiteral("Auto leave timeout :        sec"),
                  TwipsRect(3090, 2940, 2610, 240), true);
    c.Leave_Timeout = MakeField(clientArea, QStringLiteral("Leave_Timeout"), TwipsRect(4815, 2910, 405, 255));
    c.Label20->setBuddy(c.Leave_Timeout);
}

void SettingsPanel::buildAddress(QWidget* clientArea)
{
    SettingsControls& c = m_controls;
    c.Frame3 = MakeOptionFrame(clientArea, QStringLiteral("Frame3"), QStringLiteral("Address type"),
                               TwipsRect(2910, 3285, 2850, 555));
    // Index 1 is Sierra, built first and placed on the left; index 0 is IP, on the right. While
    // neither is checked, GroupPair gives the Tab stop to index 0, so Tab first reaches the
    // right-hand IP option.
    c.OptionSierra[1] = MakeOption(c.Frame3, QStringLiteral("OptionSierra(1)"), QStringLiteral("Sierra"),
                                   TwipsRect(135, 15, 1275, 195), true);
    c.OptionSierra[0] = MakeOption(c.Frame3, QStringLiteral("OptionSierra(0)"), QStringLiteral("IP"),
                                   TwipsRect(1290, -30, 1035, 270), true);
    GroupPair(c.Frame3, c.OptionSierra);

    c.TextIP = new AddressField(clientArea);
    c.TextIP->setObjectName(QStringLiteral("TextIP"));
    c.TextIP->setAccessibleName(QStringLiteral("Connection address")); // it has no caption
    c.TextIP->setFont(DialogFont(DialogPoints));
    QPalette palette = c.TextIP->palette();
    // The shade of a scroll bar's track marks the field as one to read, not to type into.
    palette.setColor(QPalette::Base, palette.color(QPalette::Midlight));
    c.TextIP->setPalette(palette);
    c.TextIP->setGeometry(TwipsRect(3360, 3525, 1950, 285));

    c.ButtonCOPY = new QPushButton(clientArea);
    c.ButtonCOPY->setObjectName(QStringLiteral("ButtonCOPY"));
    c.ButtonCOPY->setAccessibleName(QStringLiteral("Copy")); // it shows a picture only
    // The tooltip's Ctrl-C is the key AddressField turns into its copyRequested signal.
    c.ButtonCOPY->setToolTip(QStringLiteral("Copy (Ctrl-C)"));
    c.ButtonCOPY->setIcon(CopyIcon());
    c.ButtonCOPY->setIconSize(CopyIconSize());
    // The button spans 5355 to 5775, just right of the address field, which ends at 5310.
    c.ButtonCOPY->setGeometry(TwipsRect(5355, 3465, 420, 360));
}

void SettingsPanel::buildOpenServer(QWidget* clientArea)
{
    SettingsControls& c = m_controls;
    // Children of the group box are placed in its coordinates, and fitTexts compares each label
    // here only with the other children of this box.
    c.Frame_open_server = new QGroupBox(InitialOpenServerCaption(), clientArea);
    c.Frame_open_server->setObjectName(QStringLiteral("Frame_open_server"));
    c.Frame_open_server->setFont(DialogFont(DialogPoints));
    c.Frame_open_server->setGeometry(TwipsRect(5880, 675, 2460, 2700));
    QWidget* frame = c.Frame_open_server;

    c.Label24 = MakeLabel(frame, QStringLiteral("Label24"), QStringLiteral("Active Open Server"),
                          TwipsRect(315, 330, 2040, 225), false);
    // Each box or field in the group sits at x 45 or 60, left of its caption at 315 or more.
    // fitTexts's rightward test therefore leaves it out of that caption's list.
    c.open_server = MakeBox(frame, QStringLiteral("open_server"), TwipsRect(60, 345, 180, 195));
    c.Label24->setBuddy(c.open_server);
    c.Label25 = MakeLabel(frame, QStringLiteral("Label25"), QStringLiteral("min. boss idle limit"),
                          TwipsRect(510, 660, 1680, 225), false);
    c.boss_idle_limit = MakeField(frame, QStringLiteral("boss_idle_limit"), TwipsRect(60, 630, 405, 285));
    c.Label25->setBuddy(c.boss_idle_limit);
    c.Label26 = MakeLabel(frame, QStringLiteral("Label26"), QStringLiteral("Disable Boss commands"),
                          TwipsRect(345, 975, 1845, 195), false);
    c.disable_boss_commands =
        MakeBox(frame, QStringLiteral("disable_boss_commands"), TwipsRect(60, 960, 210, 225));
    c.Label26->setBuddy(c.disable_boss_commands);
    c.Label27 = MakeLabel(frame, QStringLiteral("Label27"), QStringLiteral("Disable cancel weekend"),
                          TwipsRect(345, 1245, 1815, 195), false);
    c.disable_cancel_weekend =
        MakeBox(frame, QStringLiteral("disable_cancel_weekend"), TwipsRect(60, 1230, 255, 225));
    c.Label27->setBuddy(c.disable_cancel_weekend);
    c.Label28 = MakeLabel(frame, QStringLiteral("Label28"), QStringLiteral("min. Practice length limit"),
                          TwipsRect(510, 1545, 1740, 225), false);
    c.practice_length_limit =
        MakeField(frame, QStringLiteral("practice_length_limit"), TwipsRect(60, 1500, 405, 285));
    c.Label28->setBuddy(c.practice_length_limit);
    c.Label29 = MakeLabel(frame, QStringLiteral("Label29"), QStringLiteral("Race percent limit"),
                          TwipsRect(510, 1890, 1800, 180), false);
    c.race_percent_limit =
        MakeField(frame, QStringLiteral("race_percent_limit"), TwipsRect(60, 1845, 405, 285));
    c.Label29->setBuddy(c.race_percent_limit);
    c.Label30 = MakeLabel(frame, QStringLiteral("Label30"), QStringLiteral("Restart limit"),
                          TwipsRect(510, 2235, 1485, 225), false);
    c.restart_limit = MakeField(frame, QStringLiteral("restart_limit"), TwipsRect(45, 2190, 405, 285));
    c.Label30->setBuddy(c.restart_limit);
}

void SettingsPanel::buildFiles(QWidget* clientArea)
{
    SettingsControls& c = m_controls;
    // Both captions are centred in their places at 4020, below the Files line at 3945. Their
    // height of 255 runs to 4275, past the editors' top at 4230.
    c.Label21 = MakeLabel(clientArea, QStringLiteral("Label21"), QStringLiteral("invite.txt"),
                          TwipsRect(615, 4020, 1335, 255), false, Qt::AlignHCenter);
    c.BoxInvite = MakeEditor(clientArea, QStringLiteral("BoxInvite"), TwipsRect(15, 4230, 2700, 1455));
    c.Label21->setBuddy(c.BoxInvite);
    c.Label22 = MakeLabel(clientArea, QStringLiteral("Label22"), QStringLiteral("muzzle.txt"),
                          TwipsRect(3720, 4020, 1215, 255), false, Qt::AlignHCenter);
    // Both editors measure 2700 by 1455 and sit side by side, at 15 and 3045.
    c.BoxMuzzle = MakeEditor(clientArea, QStringLiteral("BoxMuzzle"), TwipsRect(3045, 4230, 2700, 1455));
    c.Label22->setBuddy(c.BoxMuzzle);
}

// Must run after build, which stores every control read here. Hidden controls such as Text_MP and
// Check_Latency stay in the chain, and Qt's Tab moves past widgets that are not visible.
void SettingsPanel::buildTabOrder()
{
    const SettingsControls& c = m_controls;
    m_tabOrder = {c.ListSerie,
                  c.Text_MP,
                  c.Text_PWacess,
                  c.Text_PWboss,
                  c.Check_Latency,
                  c.Text_Latency,
                  c.Check_LPI,
                  c.Check_chatfilter,
                  c.Option_LapFormat[0],
                  c.Option_LapFormat[1],
                  c.OptionDateformat[0],
                  c.OptionDateformat[1],
                  c.rtg_min_LPI,
                  c.rtg_RC_on,
                  c.rtg_RC_min,
                  c.rtg_RC_max,
                  c.rtg_SS_max,
                  c.rtg_SS_min,
                  c.rtg_SS_on,
                  c.rtg_ST_max,
                  c.rtg_ST_min,
                  c.rtg_ST_on,
                  c.rtg_SW_max,
                  c.rtg_SW_min,
                  c.rtg_SW_on,
                  c.Text_PWadmin,
                  c.Leave_Timeout,
                  c.BoxInvite,
                  c.BoxMuzzle,
                  c.OptionSierra[0],
                  c.OptionSierra[1],
                  c.TextIP,
                  c.ButtonCOPY,
                  c.open_server,
                  c.boss_idle_limit,
                  c.disable_boss_commands,
                  c.disable_cancel_weekend,
                  c.practice_length_limit,
                  c.race_percent_limit,
                  c.restart_limit};
    // Pairs start at index 1, so a list of one control or none sets no order. Each call places
    // m_tabOrder[i] right after m_tabOrder[i - 1] in the focus chain.
    for (qsizetype i = 1; i < m_tabOrder.size(); ++i)
        QWidget::setTabOrder(m_tabOrder[i - 1], m_tabOrder[i]);
}

} // namespace tollvex
