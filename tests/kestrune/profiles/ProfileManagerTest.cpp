/*
 * Tests the profile manager window against a freshly reset local store: the form's defaults,
 * saving and asking to connect, scheme and port handling, port refusal, creating, renaming,
 * toggling and deleting list rows, store writes that fail, and the window's reuse. The fixture
 * records every connect request and list removal posted to the notification center, so tests can
 * count them. Most tests call open() first, which shows the window and waits for the list's first
 * fetch. Each test then drives the list and the detail form and checks the posted profiles, the
 * rows read back from the store, and any alerts.
 */
#include <kestrune/AppNotifications.h>
#include <kestrune/data/records/DBProfile.h>
#include <kestrune/data/records/DBProfileDAO.h>
#include <kestrune/data/state/DataBaseBO.h>
#include <kestrune/profiles/DBProfileAdminViewController.h>
#include <kestrune/profiles/DBProfileAdminWindowController.h>
#include <kestrune/profiles/DBProfileDetailViewController.h>
#include <kestrune/profiles/DBProfileListViewController.h>
#include <kestrune/profiles/DBProfileListViewDataDelegate.h>
#include <kestrune/profiles/DBProfileState.h>
#include <kestrune/profiles/DBProfileStateManager.h>
#include <kestrune/shell/Startup.h>

#include <corbelan/sqlite/XXXDBManager.h>

#include <bastwick/platform/NotificationCenter.h>
#include <bastwick/platform/SerialQueue.h>

#include "kestrune/ShellTestHelpers.h"
#include "support/FreshLocalStore.h"
#include "support/QueueHold.h"
#include "support/WaitFor.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <gtest/gtest.h>

// The profile manager on a fresh local database file.
namespace {

using namespace ShellTest;

// Reads every saved profile through a new DAO on each call, so a check sees what the store holds
// now rather than the form's copy; a DAO that cannot be made reads as an empty store.
QList<std::shared_ptr<DBProfile>> stored()
{
    const auto dao = DBProfileDAO::create();
    return dao ? dao->findAllProfiles() : QList<std::shared_ptr<DBProfile>>();
}

class ProfileManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Kestrune::registerAllClasses();
        // The file is reset before it is opened, so each test starts with no profiles.
        ASSERT_TRUE(TestSupport::resetLocalStore());
        ASSERT_TRUE(Kestrune::openLocalStore());
        // Connect requests are appended in the order they are posted; tests check their count and
        // read the profile each one carries.
        Bastwick::NotificationCenter::defaultCenter().addObserver(
            &context, kDBProfileRequestConnectMsg, [this](const auto &n) {
                requests.append(n.object.template value<std::shared_ptr<DBProfile>>());
            });
        Bastwick::NotificationCenter::defaultCenter().addObserver(
            &context, kDBProfileListRemoveMsg,
            [this](const auto &n) { removed.append(n.object.template value<std::shared_ptr<DBProfile>>()); });
    }
    void TearDown() override { closeAlerts(); }

    // Opens the window and waits for the list's first fetch.
    void open()
    {
        // The spy is made before showWindow so a fetch emitted during the call is counted, which
        // is why an already recorded emission is accepted before waiting.
        QSignalSpy fetched(list(), &DBProfileListViewController::profilesFetched);
        admin.showWindow();
        ASSERT_TRUE(fetched.count() > 0 || fetched.wait(5000));
        // The tester is made only after the first fetch, and in Fatal mode any inconsistency the
        // model reports afterwards stops the test.
        tester = std::make_unique<QAbstractItemModelTester>(
            list()->dataDelegate(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    DBProfileListViewController *list()
    {
        return admin.profileAdminViewController()->dBProfileListViewController();
    }
    DBProfileDetailViewController *form()
    {
        return admin.profileAdminViewController()->dBProfileDetailViewController();
    }
    QTableView *table() { return list()->dBProfileListView(); }
    QString listed(int row) { return list()->dataDelegate()->index(row, 0).data().toString(); }
    void pick(const QString &scheme)
    {
        // The scheme's position in schemes() selects the pop-up entry, then the form's scheme
        // handler is run directly.
        form()->dbTypePopUpBtn()->setCurrentIndex(
            int(DBProfileDetailViewController::schemes().indexOf(scheme)));
        form()->schemaSelectedAction();
    }
    // Runs an action that makes the list fetch again, and waits for the fetch.
    template <class Action> void refetching(Action action)
    {
        // wait() looks only for an emission after it starts, so the action's fetch must arrive
        // after action() returns; open() and the refusal loop also accept one already recorded.
        QSignalSpy fetched(list(), &DBProfileListViewController::profilesFetched);
        action();
        ASSERT_TRUE(fetched.wait(5000));
    }

    QObject context;
    QList<std::shared_ptr<DBProfile>> requests;
    QList<std::shared_ptr<DBProfile>> removed;
    DBProfileAdminWindowController admin;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ProfileManager, AFreshFormSavesADerazProfileAndAsksToConnectIt)
{
    open();
    EXPECT_EQ(list()->dataDelegate()->rowCount(), 0);
    EXPECT_EQ(form()->hostTextFld()->text(), "127.0.0.1");
    EXPECT_EQ(form()->userTextFld()->text(), "root");
    EXPECT_EQ(form()->passwordTextFld()->text(), "");
    EXPECT_EQ(form()->portTextFld()->text(), "6379");
    EXPECT_EQ(form()->dbTypePopUpBtn()->currentText(), "deraz");
    EXPECT_FALSE(form()->isConnecting());

    form()->userTextFld()->clear();
    QTest::keyClicks(form()->userTextFld(), "admin");
    form()->portTextFld()->setText(QString::number(server().port()));
    // The click saves the profile, posts one connect request and makes the list fetch again.
    refetching([&] { form()->connectionBtn()->click(); });

    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first()->scheme(), "deraz");
    EXPECT_EQ(requests.first()->name(), "deraz") << "an unnamed profile is named after its scheme";
    EXPECT_EQ(requests.first()->username(), "admin") << "typing reaches the profile";
    EXPECT_TRUE(form()->isConnecting());
    const auto saved = stored();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first()->port(), server().port());
    EXPECT_EQ(listed(0), "deraz");

    // The request's outcome is simulated by posting the status message directly; no server answers
    // here.
    Bastwick::NotificationCenter::defaultCenter().post(kDBConnectServerStatusMsg);
    EXPECT_FALSE(form()->isConnecting()) << "a completed connection stops the spinner";
}

// The form joins the profile state on the state's own queue. With that queue busy when the
// form wakes (held here until someone waits for it), a profile selected right after the
// waking still reaches the form: it waits for its joining step.
TEST_F(ProfileManager, AFormWokenWhileTheProfileStateIsBusyHearsTheNextSelection)
{
    const std::shared_ptr<DBProfileState> state = DBProfileStateManager::sharedInstance().state();
    // The hold below needs the state's queue to be a SerialQueue, so the test stops if it is
    // another kind.
    auto *queue = dynamic_cast<Bastwick::SerialQueue *>(state->moduleQueue());
    ASSERT_TRUE(queue);
    auto selected = std::make_shared<DBProfile>();
    selected->setScheme(kDerazURLScheme);
    selected->setHost(QStringLiteral("10.0.0.7"));
    selected->setUsername(QStringLiteral("picked"));
    selected->setPort(7000);
    DBProfileDetailViewController late;
    {
        // While the hold lasts the queue runs nothing: view() builds the form, whose joining step
        // waits behind the hold, and the selection is changed before that step has run.
        TestSupport::QueueHold hold(*queue);
        late.view();
        state->profileSelectedChanged(selected);
    }
    // The joining step has run, and the selection's deliveries with it.
    ASSERT_TRUE(TestSupport::waitForQueue(*queue));
    EXPECT_EQ(late.hostTextFld()->text(), "10.0.0.7") << "the form never heard the selection";
    EXPECT_EQ(late.userTextFld()->text(), "picked");
    EXPECT_EQ(late.currentProfile(), selected);
}

TEST_F(ProfileManager, SchemesSetTheirPortsAndOnlyDerazProfilesAskToConnect)
{
    open();
    // The name is set to mysql so the first pick shows the rename: postgres renames a profile
    // named mysql, but the later mysql pick leaves the name postgres.
    form()->currentProfile()->setName(QStringLiteral("mysql"));
    pick(kPostgreSQLURLScheme);
    EXPECT_EQ(form()->portTextFld()->text(), "5432");
    EXPECT_EQ(form()->currentProfile()->name(), "postgres") << "a profile named mysql follows the scheme";
    pick(kMySQLURLScheme);
    EXPECT_EQ(form()->portTextFld()->text(), "3306");
    EXPECT_EQ(form()->currentProfile()->name(), "postgres") << "only the name mysql follows";

    pick(kPostgreSQLURLScheme);
    const auto edited = form()->currentProfile();
    // A postgres profile is saved and the list fetches again, but no connect request is posted;
    // one alert says why.
    refetching([&] { form()->connectionBtn()->click(); });
    EXPECT_TRUE(requests.isEmpty());
    ASSERT_EQ(openAlerts().size(), 1) << "the user is told why nothing connects";
    EXPECT_FALSE(form()->isConnecting());
    closeAlerts();
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first()->scheme(), "postgres");
    EXPECT_EQ(stored().first()->port(), 5432);
    // The reload selects the saved profile again: the form takes the new copy.
    ASSERT_TRUE(waitFor([&] { return form()->currentProfile() != edited; }));

    // Only the leading digits of the port count.
    pick(kDerazURLScheme);
    // The port text " 63a79" keeps only its leading digits, 63, after the space; the request and
    // the saved row both carry 63.
    form()->portTextFld()->setText(QStringLiteral(" 63a79"));
    refetching([&] { form()->connectionBtn()->click(); });
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first()->port(), 63);
    EXPECT_EQ(stored().first()->port(), 63);
}

// The connect narrows a port to 16 bits, so 72836 would reach the server on 7300: the
// form refuses such a port, and any text that is no port, before it saves or connects.
TEST_F(ProfileManager, APortNoServerCanListenOnIsRefusedBeforeAnythingIsSaved)
{
    open();
    // Each value is typed in turn, from just above 65535 up to well past 32 bits, then 0, a
    // negative and non-digits.
    for (const QString &typed :
         {QStringLiteral("72836"), QStringLiteral("65536"), QStringLiteral("4294973675"), QStringLiteral("0"),
          QStringLiteral("-1"), QStringLiteral("abc")}) {
        form()->portTextFld()->setText(typed);
        form()->connectionBtn()->click();
        // The previous alert was closed, so exactly one alert per typed value is expected.
        ASSERT_TRUE(waitFor([] { return openAlerts().size() == 1; })) << qPrintable(typed);
        EXPECT_EQ(
            openAlerts().first()->informativeText(),
            QStringLiteral("The port \u201c%1\u201d is not a number from 1 to 65535, so no server can be "
                           "reached on it. Nothing was connected.")
                .arg(typed));
        EXPECT_EQ(openAlerts().first()->icon(), QMessageBox::Warning);
        EXPECT_FALSE(form()->isConnecting()) << qPrintable(typed);
        closeAlerts();
    }
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_TRUE(stored().isEmpty()) << "nothing was saved";
    // The refused text never reaches the profile, which keeps the form's default port.
    EXPECT_EQ(form()->currentProfile()->port(), 6379) << "the shown profile keeps its port";

    // 65535, the highest port allowed, passes without an alert and reaches the request unchanged.
    form()->portTextFld()->setText(QStringLiteral("65535"));
    refetching([&] { form()->connectionBtn()->click(); });
    EXPECT_TRUE(openAlerts().isEmpty());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first()->port(), 65535);
}

TEST_F(ProfileManager, NewProfilesAreListedRenamedToggledAndDeletedAfterConfirmation)
{
    open();
    // A new profile is stored with automatic connection on and is listed under the default name.
    refetching([&] { list()->createNewProfile(); });
    ASSERT_EQ(list()->dataDelegate()->rowCount(), 1);
    EXPECT_EQ(listed(0), "untitledProfile");
    ASSERT_TRUE(stored().first()->autoLogin());
    // The fetch selects the first profile: without scheme and port it leaves the pop-up
    // and the port as they were, and gets the default host.
    ASSERT_TRUE(waitFor([&] { return form()->currentProfile()->name() == "untitledProfile"; }));
    EXPECT_EQ(form()->hostTextFld()->text(), "127.0.0.1");
    EXPECT_EQ(form()->currentProfile()->host(), "127.0.0.1");
    EXPECT_EQ(form()->portTextFld()->text(), "6379");
    EXPECT_EQ(form()->dbTypePopUpBtn()->currentText(), "deraz");
    EXPECT_TRUE(form()->autoLoginBtn()->isChecked());

    // One click turns automatic connection off and writes it to the store at once, without a
    // fetch.
    form()->autoLoginBtn()->click();
    EXPECT_FALSE(stored().first()->autoLogin()) << "the check box saves at once";

    ASSERT_TRUE(
        list()->dataDelegate()->setData(list()->dataDelegate()->index(0, 0), QStringLiteral("renamed")));
    EXPECT_EQ(stored().first()->name(), "renamed");

    // dropProfile acts on the selected row, so row 0 is selected first and stays selected for the
    // second drop.
    table()->selectRow(0);
    list()->dropProfile();
    ASSERT_EQ(openAlerts().size(), 1);
    EXPECT_EQ(openAlerts().first()->informativeText(),
              QStringLiteral("Delete the profile \u201crenamed\u201d?"));
    // Rejecting the question leaves both the list row and the stored profile.
    press(openAlerts().first(), QMessageBox::RejectRole);
    EXPECT_EQ(list()->dataDelegate()->rowCount(), 1);
    EXPECT_EQ(stored().size(), 1);

    list()->dropProfile();
    ASSERT_EQ(openAlerts().size(), 1);
    press(openAlerts().first(), QMessageBox::AcceptRole);
    EXPECT_EQ(list()->dataDelegate()->rowCount(), 0);
    EXPECT_TRUE(stored().isEmpty());
    // Only the accepted deletion posts a removal, carrying the renamed profile.
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first()->name(), "renamed");
}

TEST_F(ProfileManager, EveryWriteTheStoreRefusesIsSaidWithItsReason)
{
    auto kept = std::make_shared<DBProfile>();
    kept->setName(QStringLiteral("kept"));
    // The profile is saved before open() so the first fetch lists it as the only row.
    ASSERT_TRUE(kept->save());
    open();
    ASSERT_EQ(list()->dataDelegate()->rowCount(), 1);
    // The form shows the row the user picks.
    table()->clearSelection();
    table()->selectRow(0);
    ASSERT_TRUE(waitFor([&] { return form()->currentProfile()->name() == "kept"; }));
    // The store still reads, but refuses every write of a profile row.
    const bool refusing = XXXDBManager::sharedXXXDBManager()->queue()->inDatabase([](XXXRWDatabase *db) {
        for (const char *event : {"INSERT", "UPDATE", "DELETE"})
            ASSERT_TRUE(db->executeUpdate(QStringLiteral("CREATE TRIGGER refuse%1 BEFORE %1 ON DBProfile "
                                                         "BEGIN SELECT RAISE(ABORT, 'writes refused'); END")
                                              .arg(QLatin1String(event))));
    });
    ASSERT_TRUE(refusing);

    struct Case
    {
        const char *what;
        std::function<void()> action;
        QString said;
        bool refetches; // the list reads the store again afterwards
    };
    // The cases run in order and build on one another: the rename fails in the store but the form
    // keeps the new name, so the connecting case names renamed, while deleting reads kept from the
    // store.
    const Case cases[] = {
        {"toggling automatic connection", [&] { form()->autoLoginBtn()->click(); },
         QStringLiteral("The connection profile \u201ckept\u201d could not be saved: writes refused"), false},
        {"renaming",
         [&] {
             list()->dataDelegate()->setData(list()->dataDelegate()->index(0, 0), QStringLiteral("renamed"));
         },
         QStringLiteral("The connection profile \u201crenamed\u201d could not be saved: writes refused"),
         false},
        {"connecting", [&] { form()->connectionBtn()->click(); },
         QStringLiteral("The connection profile \u201crenamed\u201d could not be saved: writes refused"),
         true},
        {"creating", [&] { list()->createNewProfile(); },
         QStringLiteral(
             "The connection profile \u201cuntitledProfile\u201d could not be saved: writes refused"),
         true},
        {"deleting",
         [&] {
             table()->selectRow(0);
             list()->dropProfile();
             ASSERT_EQ(openAlerts().size(), 1);
             press(openAlerts().first(), QMessageBox::AcceptRole);
         },
         QStringLiteral("The connection profile \u201ckept\u201d could not be deleted: writes refused"),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        closeAlerts();
        // The spy is made before each action and a recorded emission counts, so a fetch that
        // happens during the action is not missed.
        QSignalSpy fetched(list(), &DBProfileListViewController::profilesFetched);
        c.action();
        ASSERT_TRUE(waitFor([] { return !openAlerts().isEmpty(); }));
        ASSERT_EQ(openAlerts().size(), 1);
        EXPECT_EQ(openAlerts().first()->informativeText(), c.said);
        EXPECT_EQ(openAlerts().first()->icon(), QMessageBox::Warning);
        // The list keeps showing what the store holds.
        if (c.refetches) {
            ASSERT_TRUE(fetched.count() > 0 || fetched.wait(5000));
        }
        // After every failure, including the failed creation, the list still shows the one stored
        // row.
        EXPECT_EQ(list()->dataDelegate()->rowCount(), 1);
    }
    // The stored row keeps its original name and automatic connection stays off after all five
    // failures.
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first()->name(), "kept");
    EXPECT_FALSE(stored().first()->autoLogin());
}

TEST_F(ProfileManager, TheWindowIsMadeOnceAndKeepsItsState)
{
    open();
    QWidget *window = admin.window();
    form()->hostTextFld()->setText(QStringLiteral("10.0.0.9"));
    // Closing only hides the window: showing it again gives back the same widget with the typed
    // host still in the form.
    window->close();
    admin.showWindow();
    EXPECT_EQ(admin.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(form()->hostTextFld()->text(), "10.0.0.9");
    // The list takes a third of the window.
    const QList<int> sizes = admin.profileAdminViewController()->splitView()->sizes();
    // The splitter's first pane must be within two pixels of a third of the window's width.
    EXPECT_NEAR(sizes.value(0), window->width() / 3.0, 2.0);
}

} // namespace
