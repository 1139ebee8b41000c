#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace TestSupport {

// The variables that give a process the home folder `home` and XDG folders inside it, the
// folders made: whatever the process stores (the local store, its settings) goes there and
// nowhere else. `home` must be a folder only its owner can enter, as the runtime folder must.
inline QList<QPair<QByteArray, QByteArray>> homeEnvironment(const QString &home)
{
    const QByteArray h = QFile::encodeName(home);
    QList<QPair<QByteArray, QByteArray>> vars{{"HOME", h}, {"XDG_RUNTIME_DIR", h}};
    for (const char *var :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR"}) {
        const QByteArray sub = h + "/" + QByteArray(var).toLower();
        QDir().mkpath(QFile::decodeName(sub));
        vars.append({var, sub});
    }
    return vars;
}

} // namespace TestSupport
