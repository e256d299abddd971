#include "access_dialog.h"

#include "client/auxiliary/app_icon.h"
#include "platform/ui_units.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

namespace tollvex {

namespace {

// Every typed character of the code shows as "*", whatever mark the desktop's style would draw.
class AsteriskEcho final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

FormPW::FormPW(const QString& serverNumber, MessageBoxes& boxes, Steps steps, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_boxes(boxes)
    , m_steps(std::move(steps))
{
    setObjectName(QStringLiteral("FormPW"));
    setWindowTitle(QStringLiteral("Tollvex Access"));
    setWindowIcon(TollvexDialogIcon());
    setFont(DialogFont(8.25));
    setFixedSize(Twips(3780), Twips(1590));

    m_label1 = new QLabel(QStringLiteral("Enter your access code"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFont(DialogFont(12, true));
    m_label1->setGeometry(TwipsRect(495, 195, 2850, 300));

    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setEchoMode(QLineEdit::Password);
    // Made after the field and owned by the dialog, so it outlives the field it draws.
    auto* echo = new AsteriskEcho;
    echo->setParent(this);
    m_text1->setStyle(echo);
    m_text1->setGeometry(TwipsRect(525, 570, 2790, 330));
    m_label1->setBuddy(m_text1); // the field is named by the caption above it

    m_command1 = new QPushButton(QStringLiteral("OK"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(TwipsRect(1290, 1095, 1125, 405));
    m_command1->setAutoDefault(false);
    m_command1->setDefault(false);
    connect(m_command1, &QPushButton::clicked, this, &FormPW::onOk);

    // The dialog sees Enter and Esc before the focused control does.
    m_text1->installEventFilter(this);
    m_command1->installEventFilter(this);
    setTabOrder(m_text1, m_command1);
    m_text1->setFocus();

    // Loading the dialog names the server it unlocks.
    setWindowTitle(QStringLiteral("Server QZ") + serverNumber + QStringLiteral(" Access"));
}

bool FormPW::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            onOk();
            return true;
        }
        if (key == Qt::Key_Escape) {
            finishBy(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FormPW::onOk()
{
    const Status tried = m_steps.tryCode(m_text1->text());
    if (tried) {
        finishBy(false);
        return;
    }
    const MessageBoxes::Answer answer =
        m_boxes.show({tried.error().message, QStringLiteral("QZ Error"), MessageBoxes::Icon::None,
                      MessageBoxes::Buttons::RetryCancel});
    if (answer == MessageBoxes::Answer::Retry) {
        m_text1->setFocus();
        m_text1->selectAll();
        return;
    }
    finishBy(true);
}

void FormPW::finishBy(bool giveUp)
{
    if (giveUp)
        m_steps.giveUp();
    m_closingByStep = true;
    done(giveUp ? QDialog::Rejected : QDialog::Accepted);
}

void FormPW::reject()
{
    // The window frame's close and Esc both end here; only the frame still has to give up.
    if (!m_closingByStep) {
        m_steps.giveUp();
        m_closingByStep = true;
    }
    QDialog::reject();
}

void FormPW::closeEvent(QCloseEvent* event)
{
    if (!m_closingByStep) {
        m_steps.giveUp();
        m_closingByStep = true;
    }
    QDialog::closeEvent(event);
}

} // namespace tollvex
