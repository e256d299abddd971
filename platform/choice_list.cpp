#include "choice_list.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>

namespace tollvex {

namespace {

// What a screen reader sees of a ChoiceList: a combo box whose entries are its popup's list,
// which opens on the menu and press actions, and which takes the focus on the focus action.
class ChoiceListAccessible final : public QAccessibleWidget {
public:
    explicit ChoiceListAccessible(ChoiceList* list)
        : QAccessibleWidget(list, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        // The chosen entry is the name, as the desktop's bridge expects of a combo box: a screen
        // reader reads it out when it changes. With nothing chosen, the list's own name or caption.
        const QString chosen = list()->currentText();
        if (kind == QAccessible::Value || (kind == QAccessible::Name && !chosen.isEmpty()))
            return chosen;
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 1; }

    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == list()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames(); // the focus action while it can take it
        names << showMenuAction() << pressAction();
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    ChoiceList* list() const { return static_cast<ChoiceList*>(widget()); }
};

QAccessibleInterface* ChoiceListInterface(const QString& className, QObject* object)
{
    if (className != QLatin1String(ChoiceList::staticMetaObject.className()))
        return nullptr;
    auto* list = qobject_cast<ChoiceList*>(object);
    return list ? new ChoiceListAccessible(list) : nullptr;
}

} // namespace

ChoiceList::ChoiceList(QWidget* parent)
    : QComboBox(parent)
{
    // Installed with the first list; installing it again changes nothing.
    QAccessible::installFactory(ChoiceListInterface);
    setEditable(false);
}

} // namespace tollvex
