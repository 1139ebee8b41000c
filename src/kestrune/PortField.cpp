/*
 * Reads a port field's number and warns on the window, quoting the text, when that number cannot
 * be a server port.
 */
#include <kestrune/PortField.h>

#include <kestrune/IntValue.h>
#include <kestrune/Localized.h>
#include <kestrune/data/records/DBProfile.h>

namespace Kestrune {

std::optional<qint64> connectablePortOrWarn(const QString &text, QWidget *window)
{
    const qint64 port = intValue(text);
    if (DBProfile::isConnectablePort(port))
        return port;
    // A pasted text is quoted by its start only.
    constexpr qsizetype kShownCharacters = 40;
    QString shown = text.trimmed();
    // A 50-character text shows as its first 40 characters plus an ellipsis: 41 characters in all.
    if (shown.size() > kShownCharacters)
        shown = shown.left(kShownCharacters) + QChar(0x2026);
    showWarning(window, fillPlaceholder(L(QStringLiteral("PortOutOfRangeMessage")), shown));
    return std::nullopt;
}

} // namespace Kestrune
