#include <kestrune/keys/console/DerazConsoleViewController.h>

#include <kestrune/Localized.h>
#include <kestrune/data/deraz/DerazConnection.h>
#include <kestrune/data/deraz/DerazDatabase.h>
#include <kestrune/data/deraz/DerazDatabaseIdentity.h>
#include <kestrune/data/deraz/DerazDatabaseText.h>
#include <kestrune/data/records/CellText.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/records/DerazCommandLine.h>
#include <kestrune/data/records/DerazReply.h>
#include <kestrune/data/state/DataStoreBO.h>
#include <kestrune/data/state/SimpleDBStateManager.h>
#include <kestrune/data/state/SimpleDBViewState.h>
#include <kestrune/keys/console/DerazConsoleTextView.h>

#include <bastwick/ByteText.h>
#include <bastwick/FontAdditions.h>
#include <bastwick/platform/DispatchQueue.h>
#include <bastwick/platform/Log.h>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QShowEvent>
#include <QtGui/QTextBlock>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using Kestrune::L;

namespace {

// Commands whose reply is the server's own report, written as lines of text to be read
// (INFO and its kind): their text is shown as it stands, line by line, unless it holds
// bytes that are not text.
bool isReportCommand(const QList<QByteArray> &arguments)
{
    if (arguments.isEmpty())
        return false;
    const QByteArray name = arguments.constFirst().toUpper();
    if (name == "INFO" || name == "LOLWUT")
        return true;
    if (arguments.size() < 2)
        return false;
    const QByteArray sub = arguments.at(1).toUpper();
    return (name == "CLIENT" && (sub == "LIST" || sub == "INFO")) ||
           (name == "CLUSTER" && (sub == "INFO" || sub == "NODES")) ||
           ((name == "MEMORY" || name == "LATENCY") && sub == "DOCTOR");
}

// The first kReplyLines lines of a text of many lines, and a last line that gives the
// count of them all.
QString firstLines(const QString &text)
{
    qsizetype end = -1;
    qsizetype lines = 1;
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0;
         at = text.indexOf(QLatin1Char('\n'), at + 1)) {
        if (lines == DerazConsoleViewController::kReplyLines)
            end = at;
        ++lines;
    }
    if (end < 0)
        return text;
    return text.left(end + 1) + DerazConsoleViewController::manyLinesNote(lines);
}

// A report's text: line ends as line breaks when it is text, else its display form.
QString reportText(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7f)
            return Kestrune::displayText(bytes);
    }
    if (!Bastwick::isValidUtf8(bytes))
        return Kestrune::displayText(bytes);
    QByteArray text = bytes;
    text.replace("\r\n", "\n");
    // The report's last line end is kept (a blank line before the prompt, as after any
    // reply), but it starts no line of its own in the count.
    const bool lineEnd = text.endsWith('\n');
    if (lineEnd)
        text.chop(1);
    QString shown = firstLines(QString::fromUtf8(text));
    if (lineEnd)
        shown += QLatin1Char('\n');
    return shown;
}

QString elementText(const DerazReply &reply, bool nested);

// A nested array on one line: its elements in parentheses, separated by a comma; of a
// long one, the elements that fit in the bound of a shown line and the count of them all.
QString nestedArrayText(const DerazReply &reply)
{
    QString text(QLatin1Char('('));
    qsizetype shown = 0;
    for (const DerazReply &element : reply.elements()) {
        if (shown > 0 && text.size() > Kestrune::kLongTextPrefix)
            break;
        if (shown++ > 0)
            text.append(QStringLiteral(", "));
        text.append(elementText(element, true));
    }
    text.append(QLatin1Char(')'));
    if (shown < reply.size())
        text.insert(text.size() - 1, QStringLiteral(", \u2026"))
            .append(QLatin1Char(' ') + L(QStringLiteral("ConsoleManyElements")).arg(reply.size()));
    return text;
}

QString elementText(const DerazReply &reply, bool nested)
{
    switch (reply.kind()) {
    case DerazReply::Kind::NoReply:
        // The connection failed or was closed: say so instead of showing "(nil)".
        return reply.errorText().isEmpty() ? L(QStringLiteral("No reply from the server"))
                                           : reply.errorText();
    case DerazReply::Kind::Nil:
        return QStringLiteral("(nil)");
    case DerazReply::Kind::String:
    case DerazReply::Kind::Status:
    case DerazReply::Kind::Error:
        // Each element in its display form: an empty one reads "", a line break inside
        // one is an escape and never looks like a second element.
        return Kestrune::displayText(reply.text());
    case DerazReply::Kind::Integer:
        return QString::number(reply.integer());
    case DerazReply::Kind::Array:
        if (nested)
            return nestedArrayText(reply);
        break;
    }
    // The first lines of a long reply (KEYS * on a million keys) and the count.
    const qsizetype shown = qMin(reply.size(), DerazConsoleViewController::kReplyLines);
    QStringList lines;
    lines.reserve(shown + 1);
    for (qsizetype i = 0; i < shown; ++i)
        lines.append(elementText(reply.at(i), true));
    if (shown < reply.size())
        lines.append(DerazConsoleViewController::manyLinesNote(reply.size()));
    return lines.join(QLatin1Char('\n'));
}

// Hands the memory the C heap holds free back to the system. Memory freed in large
// amounts (a reply of a million lines, built on the connection's thread) mostly stays
// with the heap, which returns little of it by itself: the process would keep most of
// the reply's peak for good. Giving it back takes some milliseconds, so it runs off the
// main thread.
void giveBackFreedMemory()
{
#ifdef __GLIBC__
    Bastwick::globalQueue()->async([] { malloc_trim(0); });
#endif
}

} // namespace

// Names no server: without a database nothing typed is sent anywhere.
const QString DerazConsoleViewController::kNoDatabasePrompt = QStringLiteral("(no database)>");
const QColor DerazConsoleViewController::kTextColor = QColor::fromRgbF(38 / 255.0, 170 / 255.0, 48 / 255.0);
const QColor DerazConsoleViewController::kBackgroundColor = QColor(0x2c, 0x31, 0x35);
// Light grey on the console's background: well above 4.5:1.
const QColor DerazConsoleViewController::kStatusColor = QColor(0xe8, 0xea, 0xec);

DerazConsoleViewController::DerazConsoleViewController(QWidget *parent)
    : X3CommonViewController(parent)
{
}

DerazConsoleViewController::~DerazConsoleViewController()
{
    removeDBViewStateObserver();
}

void DerazConsoleViewController::setDataSources(DataStoreBO *registry, SimpleDBStateManager *states)
{
    m_registry = registry;
    m_states = states;
}

SimpleDBStateManager &DerazConsoleViewController::states() const
{
    return m_states ? *m_states : SimpleDBStateManager::sharedInstance();
}

DataStoreBO &DerazConsoleViewController::registry() const
{
    return m_registry ? *m_registry : DataStoreBO::sharedInstance();
}

std::shared_ptr<SimpleDBViewState> DerazConsoleViewController::stateDelegate() const
{
    return states().dbViewState();
}

void DerazConsoleViewController::loadInterface()
{
    m_textView = new DerazConsoleTextView(this);
    m_textView->setObjectName(QStringLiteral("textView"));
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The oldest lines go once there are more: the text stays bounded however long the
    // console runs.
    m_textView->setMaximumBlockCount(int(kMaxLines));
    QFont font = Bastwick::monospacedFont();
    font.setPixelSize(13);
    m_textView->setFont(font);
    m_textView->setInsertNewlineHandler([this] { return insertNewline(); });
    m_textView->setInsertTextFilter([this](const QString &text) { return shownText(text, true); });

    m_clearButton = new QPushButton(L(QStringLiteral("Clear")), this);
    m_clearButton->setObjectName(QStringLiteral("clearBtn"));
    connect(m_clearButton, &QPushButton::clicked, this, [this] { clearBtnClicked(); });

    // Says that a command is running and which typed commands wait for its reply.
    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette status = m_statusLabel->palette();
    status.setColor(QPalette::WindowText, kStatusColor);
    m_statusLabel->setPalette(status);

    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(6, 4, 6, 4);
    strip->addWidget(m_statusLabel, 1);
    strip->addWidget(m_clearButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_textView, 1);
    layout->addLayout(strip);
}

void DerazConsoleViewController::showEvent(QShowEvent *event)
{
    X3CommonViewController::showEvent(event);
    // What the user types next belongs to the console, once its tab is chosen. A window
    // brought back from the dock (a spontaneous show) keeps the keyboard where it was.
    if (m_textView && !event->spontaneous())
        m_textView->setFocus(Qt::OtherFocusReason);
}

void DerazConsoleViewController::awakeFromNib()
{
    X3CommonViewController::awakeFromNib();
    viewStyleConfig();
    // Whatever is typed or pasted takes the console's colour.
    connect(m_textView->document(), &QTextDocument::contentsChanged, this, [this] { colorRefresh(); });
    addDBViewStateObserver();
}

void DerazConsoleViewController::viewStyleConfig()
{
    setAutoFillBackground(true);
    QPalette own = palette();
    own.setColor(QPalette::Window, kBackgroundColor);
    setPalette(own);
    QPalette text = m_textView->palette();
    text.setColor(QPalette::Base, kBackgroundColor);
    text.setColor(QPalette::Window, kBackgroundColor);
    text.setColor(QPalette::Text, kTextColor);
    m_textView->setPalette(text);
    m_textView->setAutoFillBackground(true);
    colorRefresh();
}

void DerazConsoleViewController::colorRefresh()
{
    // A plain-text view draws all of its text in the palette's text colour; this keeps
    // it so when something changed the palette since.
    if (m_textView && m_textView->palette().color(QPalette::Text) != kTextColor) {
        QPalette text = m_textView->palette();
        text.setColor(QPalette::Text, kTextColor);
        m_textView->setPalette(text);
    }
}

namespace {

// The prompt of the server the profile names, or kNoDatabasePrompt for none.
QString serverPrompt(const DBProfile *profile)
{
    return profile ? derazServerText(profile->host(), profile->port()) + QLatin1Char('>')
                   : DerazConsoleViewController::kNoDatabasePrompt;
}

} // namespace

QString DerazConsoleViewController::dbHostURL(const std::shared_ptr<DerazDatabase> &database)
{
    const auto connection = database ? database->derazConnection() : nullptr;
    return serverPrompt(connection ? connection->profile().get() : nullptr);
}

QString DerazConsoleViewController::dbHostURL() const
{
    if (m_database || m_pendingURL.isEmpty())
        return dbHostURL(m_database);
    // The database told while no object stands for it yet: its server, as the prompt of
    // that database will name it.
    return serverPrompt(registry().profileByNodeURL(m_pendingURL).get());
}

std::optional<DerazDatabaseIdentity> DerazConsoleViewController::aimedDatabase() const
{
    return m_database ? derazDatabaseIdentity(m_database.get())
                      : SimpleDBStateManager::databaseIdentity(m_pendingURL);
}

QString DerazConsoleViewController::replyText(const DerazReply &reply, bool report)
{
    if (report && reply.kind() == DerazReply::Kind::String)
        return reportText(reply.text());
    return elementText(reply, false);
}

QString DerazConsoleViewController::manyLinesNote(qsizetype lines)
{
    return L(QStringLiteral("ConsoleManyLines")).arg(lines);
}

QString DerazConsoleViewController::shownText(const QString &text, bool remember)
{
    if (text.size() <= Kestrune::kLongText)
        return text;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.size() <= Kestrune::kLongText)
            continue;
        const QString shown = Kestrune::boundedText(line);
        if (remember)
            m_longLines.insert(shown, line);
        line = shown;
    }
    return lines.join(QLatin1Char('\n'));
}

QString DerazConsoleViewController::fullLine(const QString &line) const
{
    QString full = line;
    for (auto it = m_longLines.cbegin(); it != m_longLines.cend(); ++it) {
        for (qsizetype at = full.indexOf(it.key()); at >= 0;
             at = full.indexOf(it.key(), at + it.value().size()))
            full.replace(at, it.key().size(), it.value());
    }
    return full;
}

QString DerazConsoleViewController::settlePrompt()
{
    // The prompt names the database the next command goes to, also when that one was
    // chosen before the console was first shown. Once the key tree announced a choice (or
    // none), the prompt follows its announcements alone.
    if (!m_announced) {
        if (const std::shared_ptr<DerazDatabase> current = states().currentDatabase())
            m_database = current;
    }
    forgetClosedDatabase();
    return dbHostURL();
}

void DerazConsoleViewController::forgetClosedDatabase()
{
    // A database whose connection was closed (or made again under a new store) is no
    // database: a line sent to it would open that connection again, to a server no row
    // shows.
    if (m_database && !registry().dbStoreServing(*m_database))
        m_database.reset();
}

QStringList DerazConsoleViewController::queuedCommands() const
{
    QStringList commands;
    for (const Queued &queued : m_queued)
        commands.append(queued.command);
    return commands;
}

void DerazConsoleViewController::clearBtnClicked()
{
    view();
    m_keepText = false;
    m_longLines.clear();
    m_textView->setPlainText(settlePrompt());
    m_textView->moveCursor(QTextCursor::End);
    colorRefresh();
    // The text that went, and what the replies in it left, go back to the system.
    giveBackFreedMemory();
}

QString DerazConsoleViewController::lastLine() const
{
    return m_textView->document()->lastBlock().text();
}

void DerazConsoleViewController::replaceLastLine(const QString &text)
{
    QTextCursor cursor(m_textView->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    m_textView->setTextCursor(cursor);
    m_textView->ensureCursorVisible();
}

void DerazConsoleViewController::appendText(const QString &text)
{
    QTextCursor cursor(m_textView->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    m_textView->setTextCursor(cursor);
    m_textView->ensureCursorVisible();
}

bool DerazConsoleViewController::insertNewline()
{
    XXXLog(QStringLiteral("Return was pressed!"));
    if (isRunning()) {
        queueLastLine();
        return true;
    }
    runCmd();
    return lastLine().endsWith(QLatin1Char('>'));
}

void DerazConsoleViewController::runCmd()
{
    if (isRunning()) {
        queueLastLine();
        return;
    }
    const QString line = fullLine(lastLine());
    const qsizetype mark = line.indexOf(QLatin1Char('>'));
    // At least two characters behind the first ">" make a command.
    if (mark < 0 || mark + 1 >= line.size() - 1) {
        appendText(QLatin1Char('\n') + settlePrompt());
        return;
    }
    m_keepText = false;
    // The line goes where its prompt says, or nowhere.
    forgetClosedDatabase();
    if (const QString refusal = notSentText(); !refusal.isNull()) {
        appendText(QLatin1Char('\n') + refusal + QLatin1Char('\n') + settlePrompt());
        return;
    }
    send(line.mid(mark + 1), m_database);
}

QString DerazConsoleViewController::notSentText()
{
    // The prompt's database, or the one told while no object stood for it, while its choice
    // waits for its server or its connection's key lists are being read again: said as
    // every screen says it.
    const QString aimedAt =
        m_database ? registry().dbNodeURLServing(*m_database).value_or(QString()) : m_pendingURL;
    if (!aimedAt.isEmpty()) {
        if (const QString text = states().notReadyText(aimedAt); !text.isNull())
            return text;
    }
    if (m_database)
        return QString();
    // No database to send to. The tree may show one chosen all the same, whose choice
    // waits for its server (the console is told none until it is told that one).
    const QString text = states().notReadyText(states().chosenDatabaseNotReady());
    return text.isNull() ? L(QStringLiteral("ConsoleNotSentNoDatabase")) : text;
}

void DerazConsoleViewController::send(const QString &typed, const std::shared_ptr<DerazDatabase> &target)
{
    const QByteArray command = Bastwick::bytesFromText(typed);
    const QList<QByteArray> arguments = DerazCommandLine::split(command.trimmed());
    // Only the command's name and argument count reach the log: arguments may hold a
    // password or a value the user keeps private.
    XXXLog(QStringLiteral("cmd %1").arg(DerazCommandLine::logSummary(arguments)));
    m_runningOn = target;
    showStatus();
    const bool report = isReportCommand(arguments);
    QPointer<DerazConsoleViewController> self(this);
    target->execCommand(command, [self, report](const DerazReply &reply) {
        if (!self)
            return;
        self->replyArrived(replyText(reply, report));
        // A reply of many elements is freed once this returns: its memory is given back
        // then.
        if (reply.size() > kReplyLines)
            QTimer::singleShot(0, self, [] { giveBackFreedMemory(); });
    });
}

void DerazConsoleViewController::replyArrived(const QString &reply)
{
    const std::shared_ptr<DerazDatabase> answered = std::exchange(m_runningOn, nullptr);
    const QString prompt = settlePrompt();
    // The reply is written under the line it answers, also when another database was
    // chosen meanwhile (or its connection closed): the next choice then keeps it.
    if (!sameDerazDatabase(answered.get(), m_database.get()))
        m_keepText = true;
    QString text = shownText(reply, false) + QLatin1Char('\n');
    // The commands typed while the reply was coming go now, one at a time, each behind
    // its own prompt; those typed for a database that is no longer the prompt's go
    // nowhere, and the console says so.
    while (!m_queued.isEmpty()) {
        const Queued next = m_queued.takeFirst();
        if (sameDerazDatabase(next.target.get(), m_database.get())) {
            appendText(text + prompt + shownText(next.command, true) + QLatin1Char('\n'));
            send(next.command, m_database);
            showStatus();
            return;
        }
        text += notSentNote(next.command, next.target) + QLatin1Char('\n');
    }
    appendText(text + prompt);
    showStatus();
}

QString DerazConsoleViewController::notSentNote(const QString &command,
                                                const std::shared_ptr<DerazDatabase> &typedFor)
{
    return L(QStringLiteral("ConsoleQueuedNotSent"))
        .arg(notSentReason(typedFor), Kestrune::boundedText(command.trimmed()));
}

QString DerazConsoleViewController::notSentReason(const std::shared_ptr<DerazDatabase> &typedFor)
{
    if (!typedFor)
        return L(QStringLiteral("ConsoleTypedForNoDatabase"));
    return Kestrune::fillPlaceholder(L(QStringLiteral("ConsoleTypedForAnotherDatabase")),
                                     derazDatabaseText(*typedFor));
}

void DerazConsoleViewController::queueLastLine()
{
    QString command = fullLine(lastLine());
    // A line typed behind a prompt (after Clear, say) holds the prompt itself.
    const QString prompt = dbHostURL();
    if (command.startsWith(prompt))
        command = command.mid(prompt.size());
    if (command.trimmed().size() < 2)
        return;
    m_queued.append({command, m_database});
    // The line leaves the text for now and comes back behind its prompt when it is sent.
    replaceLastLine(QString());
    showStatus();
}

void DerazConsoleViewController::showStatus()
{
    if (!m_statusLabel)
        return;
    if (!isRunning()) {
        m_statusLabel->clear();
        return;
    }
    QStringList toSend;
    // The lines not to be sent, by the reason their notes will give, in queue order.
    QList<std::pair<QString, QStringList>> notToSend;
    for (const Queued &queued : m_queued) {
        const QString shown = shownText(queued.command.trimmed(), false);
        if (sameDerazDatabase(queued.target.get(), m_database.get())) {
            toSend.append(shown);
            continue;
        }
        const QString reason = notSentReason(queued.target);
        auto group = std::find_if(notToSend.begin(), notToSend.end(),
                                  [&](const auto &lines) { return lines.first == reason; });
        if (group == notToSend.end())
            notToSend.append({reason, {shown}});
        else
            group->second.append(shown);
    }
    QString status = toSend.isEmpty() ? L(QStringLiteral("ConsoleCommandRunning"))
                                      : Kestrune::fillPlaceholder(L(QStringLiteral("ConsoleCommandsQueued")),
                                                                  toSend.join(QStringLiteral("; ")));
    for (const auto &[reason, lines] : notToSend)
        status += QLatin1Char(' ') +
                  L(QStringLiteral("ConsoleQueueNotToBeSent")).arg(reason, lines.join(QStringLiteral("; ")));
    m_statusLabel->setText(status);
}

void DerazConsoleViewController::addDBViewStateObserver()
{
    if (m_joinedState)
        return;
    m_joinedState = stateDelegate();
    m_joinedState->addDelegate<SimpleDBStateDelegate>(this, Bastwick::mainQueue());
    // Joining runs on the state's queue; wait for it, so an announcement made right after
    // the view loads (the probe tab that shows it) already reaches the console.
    m_joinedState->deactivate();
}

void DerazConsoleViewController::removeDBViewStateObserver()
{
    if (!m_joinedState)
        return;
    m_joinedState->removeDelegate(this);
    m_joinedState.reset();
}

void DerazConsoleViewController::dataProbeTabIndexChanged(SimpleDBViewState *, const QString &, int viewIndex)
{
    if (viewIndex == 2 && m_textView && m_textView->document()->isEmpty())
        clearBtnClicked();
}

void DerazConsoleViewController::dataStoreConnectCompletion(SimpleDBState *)
{
    // The database chosen while its connection's key lists were read again stands now:
    // lines go to it, as the tree shows it chosen.
    if (!m_pendingURL.isEmpty())
        followChoice(m_pendingURL);
}

void DerazConsoleViewController::dataStoreDerazDBChanged(SimpleDBViewState *, const QString &nodeURL)
{
    followChoice(nodeURL);
}

void DerazConsoleViewController::followChoice(const QString &nodeURL)
{
    m_announced = true;
    const auto left = aimedDatabase();
    const QString leftPrompt = dbHostURL();
    // An empty node URL announces that no database is chosen (a choice under way, a
    // connection closed): the prompt then names none, at once. A node not found (the key
    // lists being read again) is taken once its connection is complete; until then the
    // prompt names its server, never the database left, and a line typed goes nowhere.
    m_database = nodeURL.isEmpty()
                     ? nullptr
                     : std::dynamic_pointer_cast<DerazDatabase>(registry().databaseByNodeURL(nodeURL));
    m_pendingURL = m_database ? QString() : nodeURL;
    // The same database (a reload makes new objects for it, a reread ends), or none
    // again: no new choice, the text stays.
    if (aimedDatabase() == left)
        return;
    // A command still running keeps its line: its reply comes under it, and the prompt
    // that follows names this database. The queued lines typed for the one left are
    // no longer to be sent.
    if (isRunning()) {
        showStatus();
        return;
    }
    writeChosenPrompt(leftPrompt);
}

void DerazConsoleViewController::writeChosenPrompt(const QString &left)
{
    if (!std::exchange(m_keepText, false)) {
        clearBtnClicked();
        return;
    }
    // A reply came after the choice began: it stays, and the prompt is written under it
    // (in place of a bare prompt of the database left).
    if (lastLine() == left)
        replaceLastLine(dbHostURL());
    else
        appendText(QLatin1Char('\n') + dbHostURL());
}
