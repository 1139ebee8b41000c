#pragma once

#include <kestrune/keys/probe/DerazKeysPageViewController.h>

#include <optional>
#include <utility>

class QPlainTextEdit;
class WriteOutcome;
class QPushButton;

// The "Query" tab: the user types a key pattern ("user:*", or a whole "keys ..."
// command) and runs it with the run button or Return; the keys found are shown page by
// page in the browser's table, with a one-line result log under the field. The toolbar
// removes the selected results (through the key tree), removes all results from the
// server (itself), reloads and pages. The last query runs again when a connection
// completes. Main thread.
class DerazKeysQueryViewController : public DerazKeysPageViewController
{
    Q_OBJECT

public:
    explicit DerazKeysQueryViewController(QWidget *parent = nullptr);
    ~DerazKeysQueryViewController() override;

    QList<XXXButtonToolBarItem> toolbarItemsConfig() const override;
    void toolButtonClicked(QAbstractButton *sender) override;

    QPlainTextEdit *queryTextView() const { return m_queryTextView; }
    QPlainTextEdit *logTextView() const { return m_logTextView; }
    QPushButton *runButton() const { return m_runButton; }
    QPushButton *clearButton() const { return m_clearButton; }
    // The last query that was run (empty before the first).
    QString query() const { return m_query; }

    // Actions.
    void runButtonClicked();
    void clearButtonClicked();
    // Asks, then asks the key tree to remove the selected results: only while the
    // database they were found in is still the one shown and current.
    void removeSelectedKey();
    // Asks whether to remove the keys the last query found, naming their pattern and
    // number (with none found, says there is nothing to remove and asks nothing); the log
    // then says how many the server removed. A removal that failed is
    // told in an alert too, and only one that may have removed keys is announced. Ok
    // removes nothing, and says so, once the database asked about is no longer the one
    // shown and current.
    void trashAllQueryKey();
    // That question for the database's last query.
    static QString removeAllQueryKeyMessage(const DerazDatabase &db);
    // Reloads the table through the event loop, with the spinner shown meanwhile.
    void fetchData();

    // SimpleDBStateDelegate
    void dataStoreConnectCompletion(SimpleDBState *state) override;
    void dataStoreDerazDBChanged(SimpleDBViewState *state, const QString &nodeURL) override;
    void dataStoreDerazKeyChanged(SimpleDBViewState *state, const QString &nodeURL,
                                  const QByteArray &key) override;
    void dataStoreDerazKeyRemoved(SimpleDBViewState *state, const QString &nodeURL,
                                  const QByteArrayList &keys) override;
    void dataStoreDerazKVChanged(SimpleDBViewState *state, const QString &nodeURL,
                                 const QVariantList &kvs) override;

protected:
    void loadInterface() override;
    void awakeFromNib() override;
    void layoutTableArea() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    qsizetype keyCount(const DerazDatabase &db) const override;
    void fetchPage(DerazDatabase &db, const Bastwick::IndexSet &indexes,
                   std::function<void(const QList<DerazUnit> &)> success,
                   std::function<void(const Bastwick::Error &)> failure) override;
    void pageSizeInfoWillChange(qsizetype rows) override;
    // Another database is shown: the result log is emptied with the table and the pages.
    void shownDatabaseChanged() override;
    DerazKeysBrowseViewDataDelegate *makeDataDelegate() override;
    void removeSelectedKeys() override { removeSelectedKey(); }

private:
    // Runs the trimmed text as the query (nothing for an empty text; without a current
    // database, the log says so); the log is cleared first.
    void runQuery(const QString &text);
    // The log's text, which speaks of db (nothing for no text).
    void showLog(const QString &text, const DerazDatabase *db);
    // Removes the rows from the table and asks the key tree to remove their keys.
    void removeRows(const XXXTableViewDataDelegate::RowList &rows, const QByteArrayList &keys);
    // The removal of every match the user confirmed: its database, that database's node,
    // and the number of matches the question named.
    struct MatchRemoval
    {
        std::shared_ptr<DerazDatabase> db;
        QString nodeURL;
        qsizetype found = 0;
    };
    // Removes the matches of the last query from the database.
    void removeEveryMatch(const MatchRemoval &removal);
    // The removal ended: the alert and the log say how, the rows go when the keys did,
    // and the key lists of the database's server hear of it.
    void everyMatchRemoved(const MatchRemoval &removal, const QByteArrayList &keys, qint64 removed,
                           const WriteOutcome &outcome);

    QPlainTextEdit *m_queryTextView = nullptr;
    QPlainTextEdit *m_logTextView = nullptr;
    QPushButton *m_runButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QString m_query;
    // What the last removal of all results removed, until the user runs a query.
    QString m_removalNote;
    // The database the log and the removal note speak of (its connection and name).
    std::optional<std::pair<qint64, QString>> m_logDatabase;
};
