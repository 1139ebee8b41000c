#pragma once

#include <QtCore/QString>

#include <optional>

class QWidget;

namespace Kestrune {

// The port a connection form's port field names (its leading number, as intValue reads
// it), or nothing, with a warning on the window that quotes the text, when no server can
// listen on that number (outside 1 to 65535). Main thread.
std::optional<qint64> connectablePortOrWarn(const QString &text, QWidget *window);

} // namespace Kestrune
