#pragma once

#include <kestrune/data/deraz/DerazDatabaseIdentity.h>
#include <kestrune/data/state/SimpleDBStateDelegate.h>

#include <kestrune/keys/probe/DerazKeysBrowseViewDataDelegate.h>
#include <pavisade/tables/X3TableViewXibPageController.h>

#include <bastwick/IndexSet.h>
#include <bastwick/platform/Error.h>

#include <QtCore/QByteArrayList>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

class DerazDatabase;
class DerazUnit;
class SimpleDBViewState;
class XXXPageManager;

// What the key browser and the key query share: a table of key records (five columns:
// key, value, type, size, time to live) paged through a page manager, the reload and
// paging buttons, the column widths that follow the screen, the double click that asks
// for the update sheet, and the view-state membership. A subclass names its key source
// (the database's key list or its last query's keys).
//
// The page asked of the server always lies inside the key source: the geometry may have
// been built for another database or a longer list, so the range is clipped to the keys
// the source holds now. A page already on its way is not asked again (behind a slow
// server a second read would only wait out its own time limit behind the first); an
// older read that a newer page replaced still reports its failure. When the connection
// is closed, the reads under way for it end without a word and the screen shows no page.
//
// Rows and pages are those of one database, the one shown: when another becomes current
// the screen empties at once (before anything of the new one is read), a read that fails
// leaves no rows behind its message, and a double click or a removal acts only on rows
// read from the current database. While the key tree's choice waits for its server, no
// database is current: the screen empties when the choice is made and shows no rows
// until it is told.
// Main thread.
class DerazKeysPageViewController : public X3TableViewXibPageController, public SimpleDBStateDelegate
{
    Q_OBJECT

public:
    explicit DerazKeysPageViewController(QWidget *parent = nullptr);
    ~DerazKeysPageViewController() override;

    // The five key columns, the same in both screens.
    static XXXNSTableColumnFieldList keyColumnsDef();
    static XXXButtonToolBarItem imageItem(qint64 tag, const QString &image, const QString &tooltipKey);
    static XXXButtonToolBarItem labelItem(const QString &identifier, qint64 width, const QString &title,
                                          bool highlighted);

    std::shared_ptr<SimpleDBViewState> stateDelegate() const;
    DerazKeysBrowseViewDataDelegate *dataDelegate();

    XXXNSTableColumnFieldList tableColumnsDef() const override { return keyColumnsDef(); }
    void tableViewStyleConfig() override;
    void tableViewColumnConfig() override;
    void tableViewDelegateConfig() override;
    void resizeUI() override;

    // The narrowest the value and key columns get on a narrow screen.
    static constexpr int kValueMinWidth = 120;
    static constexpr int kKeyMinWidth = 100;

    // Widths by column, all inside the screen's width: type, size and time to live as
    // wide as their titles and the values shown (at least 60), key 150 and value the rest;
    // on a narrow screen the key, then the value, give way down to their minimums.
    void resizeTableColumnWidth();
    // A new page geometry from the current key source: page 1, the page-size preference
    // (20 when it is 0 or below). Nothing without a current database. Callers have made
    // the current database the one shown (adoptCurrentDatabase).
    void updatePageSizeInfo();
    // Reads the current page's records of the database shown and shows them (nothing new
    // when that page is already being read); without a current database, no page.
    void refreshDataView();
    // What a reload, a page button and an announced change of keys do: when another
    // database than the one shown has become the current one, the screen empties and shows
    // that database from its start; otherwise the current page is read again.
    void refreshChosenDatabase();
    // The key indexes of the current page, inside [0, count).
    Bastwick::IndexSet currentPageIndexes(qsizetype count) const;
    // Asks for the update sheet of the selected row's record. While the tree shows a
    // database chosen that is being chosen or read again, the warning of
    // Kestrune::noCurrentDatabaseText() instead.
    void doubleClickRow();

    // The key names of the selected rows, in row order; none while the rows were read
    // from another database than the current one.
    QByteArrayList selectedKeys() const;

    // Whether the database is the one whose rows, pages and messages the screen shows, and
    // still the current one: the same database number of the same connection (a reconnect
    // makes new database objects for the same databases).
    bool showsDatabase(const DerazDatabase *db) const;
    // What an action the user confirmed for the database does at Ok: act runs while the
    // database is still the one shown and current; otherwise nothing runs and a warning
    // says that nothing was done, naming the database.
    void actIfStillShown(const DerazDatabase &db, const std::function<void()> &act);

    // SimpleDBStateDelegate: the key tree chose a database or a key, or the current
    // database changed (to none while a choice waits). Another database than the one
    // shown empties the screen at once.
    void dataStoreSelectedSchemaChanged(SimpleDBState *state, const QString &nodeURL) override;
    void dataStoreSelectedUnitChanged(SimpleDBViewState *state, const QString &nodeURL) override;
    void dataStoreDerazDBChanged(SimpleDBViewState *state, const QString &nodeURL) override;

protected:
    void awakeFromNib() override;
    void resizeEvent(QResizeEvent *event) override;

    // The view state's current database (SimpleDBStateManager::currentDatabase()).
    std::shared_ptr<DerazDatabase> currentDatabase() const;
    // The key source of the screen.
    virtual qsizetype keyCount(const DerazDatabase &db) const = 0;
    virtual void fetchPage(DerazDatabase &db, const Bastwick::IndexSet &indexes,
                           std::function<void(const QList<DerazUnit> &)> success,
                           std::function<void(const Bastwick::Error &)> failure) = 0;
    // Called with the row count before a new page geometry is made.
    virtual void pageSizeInfoWillChange(qsizetype rows) { Q_UNUSED(rows); }
    virtual DerazKeysBrowseViewDataDelegate *makeDataDelegate() = 0;

    // When the current database is not the one shown: empties the table and the pages,
    // drops the reads under way, takes the current database as the one shown and calls
    // shownDatabaseChanged(). Answers whether it did.
    bool adoptCurrentDatabase();
    // The screen now shows another database (or none), still without rows.
    virtual void shownDatabaseChanged() {}
    // Another database was chosen and adopted: shows it (nothing here).
    virtual void showChosenDatabase() {}
    // Follows the current database: when it is another than the one shown, adopts and
    // shows it.
    void followCurrentDatabase();

    // Handles the reload and paging tags (8 to 12); answers whether the tag was one of them.
    bool pagingButtonClicked(qint64 tag);
    // The double click, and Return and Delete on the table (the update sheet of the
    // selected row, the removal of the selected keys).
    void registerTableRowDoubleClick();
    // What the screen's remove button does with the selected rows.
    virtual void removeSelectedKeys() = 0;
    void addDBViewStateObserver();
    void removeDBViewStateObserver();

    // A one-button warning with the text of a string-table key.
    void showWarningKey(const QString &key);
    // The "Ok"/"Cancel" confirmation; onCancel logs what was cancelled.
    void confirm(const QString &text, std::function<void()> onOk, const QString &cancelledLog);
    // The question that names the keys to remove, each in its display form, and the
    // database they go from with its server.
    static QString dropKeyMessage(const QByteArrayList &keys, const DerazDatabase &db);

private:
    // The newest page read under way.
    struct PageRead
    {
        std::weak_ptr<DerazDatabase> database;
        Bastwick::IndexSet indexes;
    };

    // An empty table, no pages, and the reads under way are dropped.
    void showNoPage();
    void pageReadFailed(quint64 generation, const Bastwick::Error &error);

    DerazKeysBrowseViewDataDelegate *m_dataDelegate = nullptr;
    quint64 m_fetchGeneration = 0;
    // Reads of this generation or older belonged to a page nobody shows any more.
    quint64 m_droppedGeneration = 0;
    std::optional<PageRead> m_pageRead;
    // The database whose rows, pages and messages the screen shows (none before the first).
    std::optional<DerazDatabaseIdentity> m_shownDatabase;
    // A failed read emptied the pages: the next refresh makes them again.
    bool m_pagesDropped = false;
    bool m_joinedViewState = false;
};
