#include <kestrune/KeyActions.h>

#include <kestrune/Localized.h>
#include <kestrune/data/records/CellText.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QAbstractItemView>

namespace Kestrune {

namespace {

void addAction(QAbstractItemView *view, const QString &name, const QString &text,
               const QList<QKeySequence> &keys, std::function<void()> run)
{
    auto *action = new QAction(text, view);
    action->setObjectName(name);
    action->setShortcuts(keys);
    // Only while the view itself has the focus: a cell being edited keeps its keys.
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, view, [run = std::move(run)] { run(); });
    view->addAction(action);
}

} // namespace

void addKeyActions(QAbstractItemView *view, std::function<void()> open, std::function<void()> remove)
{
    addAction(view, QStringLiteral("openKeyAction"), QCoreApplication::translate("KeyActions", "Edit Key"),
              {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, std::move(open));
    addAction(view, QStringLiteral("removeKeysAction"),
              QCoreApplication::translate("KeyActions", "Remove Keys"),
              QKeySequence::keyBindings(QKeySequence::Delete), std::move(remove));
}

QString dropKeyMessage(const QStringList &names, const QString &databases)
{
    // Each name is bounded, and so are the names together (a selection of thousands). One
    // pass fills both places, so nothing of a name is read as a placeholder.
    return L(QStringLiteral("DropKeyMessage")).arg(boundedText(names.join(QLatin1Char(','))), databases);
}

} // namespace Kestrune
