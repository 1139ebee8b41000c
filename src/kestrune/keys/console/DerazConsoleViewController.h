#pragma once

#include <kestrune/data/deraz/DerazDatabaseIdentity.h>
#include <kestrune/data/state/SimpleDBStateDelegate.h>

#include <pavisade/viewcontrollers/X3CommonViewController.h>

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtGui/QColor>

#include <memory>
#include <optional>

class DataStoreBO;
class DerazConsoleTextView;
class DerazDatabase;
class DerazReply;
class QLabel;
class QPushButton;
class SimpleDBStateManager;
class SimpleDBViewState;

// The console tab: a terminal over the selected server in one editable text. The user
// types a command behind the prompt "host:port>" and presses Return; the last line's
// text behind its first ">" goes to the prompt's database as one command line (read with
// the command-text rules: single blanks split, double-quoted tokens hold blanks and
// escapes), and the reply is written under it, followed by a fresh prompt. There is no
// history and no reply time limit; a line waits until its reply arrives or the connection
// is closed. A command typed while a reply is still coming is taken off its line and
// queued: the strip under the text says a command is running and which wait, and each
// waiting command is written behind a fresh prompt and sent once the reply before it
// arrived.
//
// The prompt names the database the next command goes to: the one the key tree announced
// last (kNoDatabasePrompt when it announced none, or when that database's connection was
// closed: a line typed then is not sent, and the console says why). Before the first
// announcement it names the view state's current database. While the prompt's database
// is being chosen, or its connection's key lists are being read again (also when it was
// announced before any object stood for it, the prompt then naming its server), a line
// typed is not sent either, and the console says so as every screen does: "Nothing was
// done: DB3 of 127.0.0.1:7350 is being read again. Try again once its keys show."; with no
// database, a line typed while the tree shows one being chosen or read again gets that
// database's sentence. A line goes to the database of the prompt it was typed behind, and
// a queued line to the database that was the prompt's when it was typed, or nowhere: once
// another database is chosen it is not sent, and the console says so, naming the server
// and database it was typed for. A choice replaces the text by the new prompt, except
// while a command runs (or its reply came after the choice began): the reply is written
// under the line it answers, and the new prompt follows it. The end of a reread is no new
// choice: the text stays.
//
// A line too long to lay out quickly (a pasted value of a megabyte, a reply as large) is
// shown bounded: its start and its length (CellText.h). A pasted line so shown is still
// sent whole. A reply of many lines (KEYS * on a million keys) shows its first
// kReplyLines lines and their count; a nested array its first elements and their
// count. The text keeps its last kMaxLines lines. The memory such a reply took goes back
// to the system once it is shown, and that of the text once Clear empties it.
// Showing the console (its tab chosen, not its window brought back) gives its text the
// keyboard. Main thread.
class DerazConsoleViewController : public X3CommonViewController, public SimpleDBStateDelegate
{
    Q_OBJECT

public:
    // The prompt of a console with no database.
    static const QString kNoDatabasePrompt;
    // The lines shown of a reply, and of the whole text.
    static constexpr qsizetype kReplyLines = 1000;
    static constexpr qsizetype kMaxLines = 5000;
    // The console's text colour (its background is the tables' "2c3135").
    static const QColor kTextColor;
    static const QColor kBackgroundColor;
    // The colour of the status text in the strip under the console.
    static const QColor kStatusColor;

    explicit DerazConsoleViewController(QWidget *parent = nullptr);
    ~DerazConsoleViewController() override;

    // Where the console finds the current database and the database of a node URL (the
    // shared ones unless set before the view loads).
    void setDataSources(DataStoreBO *registry, SimpleDBStateManager *states);

    DerazConsoleTextView *textView() const { return m_textView; }
    QPushButton *clearButton() const { return m_clearButton; }
    // Says whether a command runs and which typed commands wait for its reply.
    QLabel *statusLabel() const { return m_statusLabel; }
    // True from sending a command until its reply is written.
    bool isRunning() const { return m_runningOn != nullptr; }
    // The commands typed while a reply was coming, in the order they will be sent (or
    // said not to be, when another database was chosen since).
    QStringList queuedCommands() const;
    // The database whose server the prompt shows; null until one is selected, and after
    // the key tree announced none.
    std::shared_ptr<DerazDatabase> database() const { return m_database; }

    // The prompt for a database: "<host>:<port>>" of its connection's profile, the server
    // named as every text names it ("[::1]:6379>" for an IPv6 host), or kNoDatabasePrompt
    // for none.
    static QString dbHostURL(const std::shared_ptr<DerazDatabase> &database);
    // The prompt shown now: that of the prompt's database or, for a database the key tree
    // announced while no object stood for it yet, of its server.
    QString dbHostURL() const;
    // How a reply reads in the console (without the prompt that follows it): every text
    // element in its display form (CellText.h), except a server report (INFO and its
    // kind: report true) whose lines are shown as lines.
    static QString replyText(const DerazReply &reply, bool report = false);
    // The line that ends a reply shown cut: "… (<lines> lines in all)".
    static QString manyLinesNote(qsizetype lines);
    // The text as the console shows it: each line bounded (CellText.h). With
    // remember, the console keeps each bounded line's whole text, which a command line
    // holding the bounded form sends.
    QString shownText(const QString &text, bool remember);
    // The line with every bounded form the console remembers replaced by its whole text.
    QString fullLine(const QString &line) const;

    void viewStyleConfig() override;
    // Sets the console's colour on all of its text.
    void colorRefresh();
    // Replaces the whole text by a bare prompt.
    void clearBtnClicked();
    // Handles Return: sends the last line's command, and answers whether the key was
    // consumed (true when the text then ends with a prompt).
    bool insertNewline();
    // Reads the command out of the last line and sends it (or writes a fresh prompt
    // when the line holds none); while a reply is coming, queues the line instead.
    void runCmd();

    // SimpleDBStateDelegate
    void dataProbeTabIndexChanged(SimpleDBViewState *state, const QString &nodeURL, int viewIndex) override;
    void dataStoreDerazDBChanged(SimpleDBViewState *state, const QString &nodeURL) override;
    void dataStoreConnectCompletion(SimpleDBState *state) override;

protected:
    void loadInterface() override;
    void showEvent(QShowEvent *event) override;
    void awakeFromNib() override;

private:
    std::shared_ptr<SimpleDBViewState> stateDelegate() const;
    SimpleDBStateManager &states() const;
    DataStoreBO &registry() const;
    QString lastLine() const;
    // Settles the database the next command goes to (the current one until the key tree
    // announces, none once its connection closed) and answers its prompt.
    QString settlePrompt();
    // Makes the database the key tree announced (by its node URL) the prompt's: none for
    // an empty node URL, and none for now for one no object stands for yet (kept in
    // m_pendingURL). A new choice (not while a command runs) writes its prompt.
    void followChoice(const QString &nodeURL);
    // The database the prompt is aimed at: m_database's, or the one m_pendingURL names;
    // nothing when it names none.
    std::optional<DerazDatabaseIdentity> aimedDatabase() const;
    // Why a line typed now is not sent, or a null text when it goes to the prompt's
    // database: SimpleDBStateManager::notReadyText() of the database the prompt is aimed
    // at while it is being chosen or read again; without a database, that of the database
    // the tree shows chosen while it is being chosen or read again, or
    // "ConsoleNotSentNoDatabase" when none is.
    QString notSentText();
    // Writes the prompt of the database just chosen: in place of the whole text, or, when a
    // reply came after the choice began, under that reply (in place of the bare prompt
    // `left` of the database left, when the text ends with it).
    void writeChosenPrompt(const QString &left);
    // Drops the database of the prompt when its connection was closed.
    void forgetClosedDatabase();
    // Sends the typed command text to the database.
    void send(const QString &typed, const std::shared_ptr<DerazDatabase> &target);
    void replyArrived(const QString &reply);
    // Says that a queued command typed for another database than the prompt's is not sent,
    // and why (notSentReason).
    static QString notSentNote(const QString &command, const std::shared_ptr<DerazDatabase> &typedFor);
    // Why a queued command is not sent, for the note that says so and for the status while
    // it waits: the database it was typed for (with its server) is no longer the one chosen,
    // or none was chosen when it was typed.
    static QString notSentReason(const std::shared_ptr<DerazDatabase> &typedFor);
    // Takes the last line off the text into the queue (a too short line stays).
    void queueLastLine();
    void showStatus();
    // Appends text at the end and leaves the caret behind it.
    void appendText(const QString &text);
    // Puts text in place of the last line and leaves the caret behind it.
    void replaceLastLine(const QString &text);
    void addDBViewStateObserver();
    void removeDBViewStateObserver();

    DerazConsoleTextView *m_textView = nullptr;
    QPushButton *m_clearButton = nullptr;
    QLabel *m_statusLabel = nullptr;
    // A command typed while a reply was coming, and the database of the prompt then.
    struct Queued
    {
        QString command;
        std::shared_ptr<DerazDatabase> target;
    };

    // The database the running command went to, from sending it until its reply is
    // written; null while none runs.
    std::shared_ptr<DerazDatabase> m_runningOn;
    QList<Queued> m_queued;
    std::shared_ptr<DerazDatabase> m_database;
    // A database announced while its connection's key lists were being read again (no
    // object stood for it yet): taken once the connection is complete; the prompt names
    // its server meanwhile, and a line typed is not sent.
    QString m_pendingURL;
    // Whether the key tree announced a database (or none) since the view loaded: the
    // prompt follows its announcements from then on.
    bool m_announced = false;
    // The last reply came after another database was chosen: the next choice writes its
    // prompt under it instead of replacing the text.
    bool m_keepText = false;
    DataStoreBO *m_registry = nullptr;
    SimpleDBStateManager *m_states = nullptr;
    std::shared_ptr<SimpleDBViewState> m_joinedState;
    // Whole texts of the bounded lines pasted, by their bounded form.
    QHash<QString, QString> m_longLines;
};
