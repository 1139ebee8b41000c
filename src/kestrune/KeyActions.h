#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

#include <functional>

QT_BEGIN_NAMESPACE
class QAbstractItemView;
QT_END_NAMESPACE

namespace Kestrune {

// The keyboard's way to what a double click and the remove button do on a view that
// lists keys, while the view has the focus: Return (or Enter) runs open, which shows the
// selected key's update sheet, and Delete runs remove, which asks to remove the selected
// keys. The two actions belong to the view ("openKeyAction", "removeKeysAction").
void addKeyActions(QAbstractItemView *view, std::function<void()> open, std::function<void()> remove);

// The question that confirms a removal of keys, whichever view asks it: the names
// (bounded together) and the databases they go from, each with its server.
QString dropKeyMessage(const QStringList &names, const QString &databases);

} // namespace Kestrune
