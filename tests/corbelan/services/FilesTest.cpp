/*
 * Tests three things: the file-panel wrapper XXXOpenFileManager against a scripted fake panel, the
 * Qt-backed FileDialogPanel against real QFileDialogs, and the FileManager singleton's listing,
 * header-import and path helpers. The fake keeps the options each run received and returns a
 * preset answer. That lets a test check both what the manager passed to the panel and what reached
 * its callbacks. The dialog tests queue a zero-delay timer before each blocking runOpenPanel or
 * runSavePanel call, so the answer runs inside the dialog's own modal loop. The directory tests
 * build a tree in a TempDir with touch and compare sorted lists, since listing order is not
 * pinned.
 */
#include <corbelan/services/FileManager.h>
#include <corbelan/services/XXXOpenFileManager.h>

#include "QtPrinters.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

// Answers the panels as told and keeps the options it was shown with.
class FakePanel : public Corbelan::FilePanel
{
public:
    // std::nullopt plays a cancelled panel, while an empty list plays OK pressed with nothing
    // chosen; the two cases are told apart below.
    std::optional<QStringList> openAnswer;
    std::optional<QString> saveAnswer;
    Corbelan::OpenPanelOptions openShown;
    Corbelan::SavePanelOptions saveShown;
    // Counts open and save runs together, so a test can check that the manager asked the panel
    // exactly once.
    int runs = 0;

    std::optional<QStringList> runOpenPanel(const Corbelan::OpenPanelOptions &options) override
    {
        ++runs;
        openShown = options;
        return openAnswer;
    }
    std::optional<QString> runSavePanel(const Corbelan::SavePanelOptions &options) override
    {
        ++runs;
        saveShown = options;
        return saveAnswer;
    }
};

TEST(OpenFileManager, OpenPanelHandsOverAPathOrAList)
{
    const QStringList two{QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b.txt")};
    // Each row gives the panel's answer and the selection mode, then how many times the open
    // callback should fire and the exact QVariant it should get.
    const struct
    {
        const char *what;
        std::optional<QStringList> answer;
        bool multiple;
        int calls;
        QVariant received;
    } cases[] = {
        {"single selection gets the first path", two, false, 1, QVariant(two.first())},
        {"multiple selection gets the list", two, true, 1, QVariant(two)},
        {"one file with multiple selection is still a list", QStringList{two.first()}, true, 1,
         QVariant(QStringList{two.first()})},
        {"cancelled", std::nullopt, true, 0, QVariant()},
        {"OK without a path", QStringList{}, false, 0, QVariant()},
    };
    // A fresh panel and manager per case keep runs and the recorded options from leaking between
    // rows.
    for (const auto &c : cases) {
        auto panel = std::make_shared<FakePanel>();
        panel->openAnswer = c.answer;
        XXXOpenFileManager manager(panel);
        manager.allowsMultipleSelection = c.multiple;
        manager.canChooseFiles = true;
        int calls = 0;
        QVariant received;
        // Captures by reference: the checks right after showOpenPanel assume the callback has
        // already run by then.
        manager.openCallback = [&](const QVariant &v) {
            ++calls;
            received = v;
        };
        // The capture is made before the call so it gathers the lines showOpenPanel logs.
        TestSupport::LogCapture log;
        manager.showOpenPanel();
        EXPECT_EQ(panel->runs, 1) << c.what;
        // Each chosen file is logged as its URL.
        for (const QString &path : c.answer.value_or(QStringList())) {
            EXPECT_EQ(log.count(QStringLiteral("showOpenPanel patn file://") + path), 1)
                << c.what << " " << path.toStdString();
        }
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(received, c.received) << c.what;
        // QVariant equality can convert between types, so the meta type is compared as well; this
        // is what keeps a one-element QStringList from passing as a bare QString.
        EXPECT_EQ(received.metaType(), c.received.metaType()) << c.what;
    }
}

TEST(OpenFileManager, PanelOptionsComeFromTheFields)
{
    auto panel = std::make_shared<FakePanel>();
    panel->openAnswer = QStringList{QStringLiteral("/d")};
    XXXOpenFileManager manager(panel);
    manager.canChooseDirectories = true;
    // canChooseFiles is left unset here, and the next checks show it reaches the panel as false.
    manager.showOpenPanel(); // no callback set: nothing to call, nothing fails
    EXPECT_TRUE(panel->openShown.canChooseDirectories);
    EXPECT_FALSE(panel->openShown.canChooseFiles);
    EXPECT_TRUE(panel->openShown.allowedFileTypes.isEmpty());
    // fileTypes feeds the open panel's allowedFileTypes; saveFileExtensions feeds the save panel's
    // allowedFileTypes below.
    manager.fileTypes = {QStringLiteral("txt")};
    manager.showOpenPanel();
    EXPECT_EQ(panel->openShown.allowedFileTypes, QStringList{QStringLiteral("txt")});

    manager.saveTitle = QStringLiteral("Export");
    manager.saveMessage = QStringLiteral("Choose where to export");
    manager.saveFileExtensions = {QStringLiteral("json")};
    manager.fileName = QStringLiteral("keys.json");
    manager.showSavePanel();
    EXPECT_EQ(panel->saveShown.title, QStringLiteral("Export"));
    EXPECT_EQ(panel->saveShown.message, QStringLiteral("Choose where to export"));
    EXPECT_EQ(panel->saveShown.allowedFileTypes, QStringList{QStringLiteral("json")});
    EXPECT_EQ(panel->saveShown.fileName, QStringLiteral("keys.json"));
}

TEST(OpenFileManager, SavePanelCallsPathThenURLOnlyOnOK)
{
    // The path contains a blank, so the URL and bookmark checks also cover percent-encoding round
    // trips; the empty optional plays Cancel.
    for (const std::optional<QString> &answer :
         {std::optional<QString>(QStringLiteral("/tmp/out file.json")), std::optional<QString>()}) {
        auto panel = std::make_shared<FakePanel>();
        panel->saveAnswer = answer;
        XXXOpenFileManager manager(panel);
        QStringList order;
        QUrl url;
        QByteArray bookmark;
        manager.saveCallback = [&](const QString &path) { order << QStringLiteral("path:") + path; };
        manager.saveURLCallback = [&](const QUrl &u, const QByteArray &b) {
            order << QStringLiteral("url");
            url = u;
            bookmark = b;
        };
        manager.showSavePanel();
        // On Cancel neither the path callback nor the URL callback may run.
        if (!answer) {
            EXPECT_TRUE(order.isEmpty());
            continue;
        }
        // The path callback runs before the URL callback, and the bookmark bytes decode as an
        // encoded URL back to the same local file.
        EXPECT_EQ(order, (QStringList{QStringLiteral("path:/tmp/out file.json"), QStringLiteral("url")}));
        EXPECT_EQ(url.toLocalFile(), QStringLiteral("/tmp/out file.json"));
        EXPECT_EQ(QUrl::fromEncoded(bookmark).toLocalFile(), QStringLiteral("/tmp/out file.json"));
    }
}

// Answers the next application-modal file dialog once the event loop runs it.
void answerNextDialog(const std::function<void(QFileDialog *)> &answer)
{
    // A zero-delay single shot is delivered by the next event-loop pass, which is the modal loop
    // the blocking run call starts; by then the dialog is the active modal widget.
    QTimer::singleShot(0, [answer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(dialog);
    });
}

TEST(OpenFileManager, FileDialogPanelsReturnTheAnswer)
{
    TestSupport::TempDir dir;
    const QString existing = dir.path(QStringLiteral("keys.txt"));
    // The temporary QFile creates the empty file and closes it at the end of the statement; an
    // ExistingFile dialog only accepts a file that exists.
    QFile(existing).open(QIODevice::WriteOnly);
    Corbelan::FileDialogPanel panel;

    Corbelan::OpenPanelOptions open;
    open.canChooseFiles = true;
    open.allowedFileTypes = {QStringLiteral("txt")};
    answerNextDialog([&](QFileDialog *d) {
        // canChooseFiles without multiple selection is expected to become ExistingFile mode.
        EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
        d->selectFile(existing);
        static_cast<QDialog *>(d)->accept(); // QFileDialog checks the choice, then closes
    });
    EXPECT_EQ(panel.runOpenPanel(open), QStringList{existing});
    // Rejecting the dialog is the real counterpart of the fake's nullopt answer.
    answerNextDialog([](QFileDialog *d) { d->reject(); });
    EXPECT_FALSE(panel.runOpenPanel(open).has_value());

    Corbelan::SavePanelOptions save;
    save.title = QStringLiteral("Export keys");
    save.message = QStringLiteral("Where should the keys go?");
    save.allowedFileTypes = {QStringLiteral("json")};
    save.fileName = QStringLiteral("keys");
    answerNextDialog([&](QFileDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Export keys"));
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        d->setDirectory(dir.path());
        d->selectFile(QStringLiteral("keys"));
        static_cast<QDialog *>(d)->accept(); // QFileDialog checks the choice, then closes
    });
    // Only the bare name keys was typed; the expected answer shows the json suffix from
    // allowedFileTypes appended to it, in the folder the dialog was moved to.
    EXPECT_EQ(panel.runSavePanel(save), std::optional<QString>(dir.path(QStringLiteral("keys.json"))));
}

// The real dialogs open in the folder the options name (the exports' folder, for the
// browser's import and export), not in the process's working folder.
TEST(OpenFileManager, FileDialogPanelsStartInTheGivenFolder)
{
    TestSupport::TempDir dir;
    const QString folder = dir.path(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Makes sure the check below cannot pass merely because the working folder happens to be the
    // exports folder.
    ASSERT_NE(QDir::current().absolutePath().toStdString(), folder.toStdString());
    // Qt's own dialog on every platform: a native one has no widget whose folder can be read.
    struct WidgetDialogs
    {
        // The default member initializer runs before the constructor body, so the old attribute
        // value is saved before it is changed and restored on every exit, early ASSERT returns
        // included.
        const bool before = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
        WidgetDialogs() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true); }
        ~WidgetDialogs() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, before); }
    } widgetDialogs;
    Corbelan::FileDialogPanel panel;

    std::string shown;
    // Reads the folder the dialog opened in, then rejects, so both runs return no value.
    const auto readAndClose = [&](QFileDialog *d) {
        shown = d->directory().absolutePath().toStdString();
        d->reject();
    };
    Corbelan::OpenPanelOptions open;
    open.canChooseFiles = true;
    open.directory = folder;
    answerNextDialog(readAndClose);
    EXPECT_FALSE(panel.runOpenPanel(open).has_value());
    EXPECT_EQ(shown, folder.toStdString()) << "open panel";

    // Cleared so a value left from the open run cannot satisfy the save check.
    shown.clear();
    Corbelan::SavePanelOptions save;
    save.directory = folder;
    save.fileName = QStringLiteral("keys.txt");
    answerNextDialog(readAndClose);
    EXPECT_FALSE(panel.runSavePanel(save).has_value());
    EXPECT_EQ(shown, folder.toStdString()) << "save panel";
}

void touch(const QString &path)
{
    // Creates missing parent folders first, so nested names such as sub/deep/g.plist can be
    // touched directly.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

TEST(FileManager, DirectoryToolsListTheTree)
{
    TestSupport::TempDir dir;
    const QString root = dir.path();
    // The names mix letter cases and extensions so each listing below selects a different subset.
    for (const char *name : {"a.png", "b.JPG", "c.PNG", "notes.txt", "sub/d.png", "sub/e.h", "sub/f.m",
                             "sub/deep/g.plist", "sub/deep/h.mm", "x.xib", "y.xml", "z.hpp"})
        touch(root + QLatin1Char('/') + QString::fromLatin1(name));
    FileManager &fm = FileManager::sharedFileManager();

    // Not recursive, extension in any letter case.
    EXPECT_EQ(sorted(fm.imageFilePathAtFolder(root)),
              (QStringList{root + "/a.png", root + "/b.JPG", root + "/c.PNG"}));
    // With the second argument group there is no result for this tree.
    EXPECT_FALSE(fm.imageFilePathAtFolder(root, QStringLiteral("group")).has_value());

    // Recursive, name patterns case-sensitive; the listing ends in an empty entry.
    QStringList pngs = fm.imageFilesAtDirectory(root);
    ASSERT_FALSE(pngs.isEmpty());
    EXPECT_EQ(pngs.takeLast(), QString());
    EXPECT_EQ(sorted(pngs), (QStringList{root + "/a.png", root + "/sub/d.png"}));
    // A missing folder still yields the single trailing empty entry.
    EXPECT_EQ(fm.imageFilesAtDirectory(root + "/missing"), QStringList{QString()});

    // Expected are the .h, .m, .mm, .plist, .xib and .xml files at any depth, not .hpp, .txt or
    // images; the trailing slash on root still gives single-slash paths.
    EXPECT_EQ(sorted(fm.unusedImageFilesAtDirectory(root + "/")),
              sorted({root + "/sub/e.h", root + "/sub/f.m", root + "/sub/deep/g.plist",
                      root + "/sub/deep/h.mm", root + "/x.xib", root + "/y.xml"}));
    EXPECT_TRUE(fm.unusedImageFilesAtDirectory(root + "/missing").isEmpty());

    // Empties the folder but keeps it; hidden entries are included in the emptiness check so none
    // can remain unnoticed.
    FileManager::clearAllFilesAtPath(root);
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_TRUE(QDir(root).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(FileManager, HeaderImportLines)
{
    TestSupport::TempDir dir;
    const QString root = dir.path();
    for (const char *name : {"Foo.h", "Bar.h", "Bar.m", "Inner/Baz.h", "Inner/Deeper/Qux.h", "Foo/Skipped.h"})
        touch(root + QLatin1Char('/') + QString::fromLatin1(name));
    FileManager &fm = FileManager::sharedFileManager();

    // Level by level; with a prefix, the entries named after it are skipped whole.
    EXPECT_EQ(fm.findHeaderFilesAtPaths({root}, QStringLiteral("Foo")),
              (QStringList{"#import <Foo/Bar.h>", "#import <Foo/Baz.h>", "#import <Foo/Qux.h>"}));
    // The order is level by level: root headers by name first (Bar, Foo, Skipped from the Foo
    // folder), then Inner's Baz.h, then Deeper's Qux.h.
    EXPECT_EQ(fm.findHeaderFilesAtPaths({root}),
              (QStringList{"#import \"Bar.h\"", "#import \"Foo.h\"", "#import \"Skipped.h\"",
                           "#import \"Baz.h\"", "#import \"Qux.h\""}));
    EXPECT_TRUE(fm.findHeaderFilesAtPaths({root + "/missing"}).isEmpty());
}

// A linked folder is listed by name but never entered: a link back up the tree would
// otherwise walk the same folders again and again, listing their files once per turn.
TEST(FileManager, LinkedFoldersAreNeverEntered)
{
    TestSupport::TempDir dir;
    // A second TempDir, so the away link points outside the scanned tree.
    TestSupport::TempDir elsewhere;
    const QString root = dir.path();
    for (const char *name : {"Top.h", "top.png", "Inner/Inner.h", "Inner/inner.png"})
        touch(root + QLatin1Char('/') + QString::fromLatin1(name));
    touch(elsewhere.path() + QStringLiteral("/Outside.h"));
    touch(elsewhere.path() + QStringLiteral("/outside.png"));
    // A link from inside the tree back to its own root; entering it would revisit every folder.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/Inner/loop")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), root + QStringLiteral("/away")));
    FileManager &fm = FileManager::sharedFileManager();

    // Neither Outside.h through away nor a second Top.h through loop appears.
    EXPECT_EQ(fm.findHeaderFilesAtPaths({root}), (QStringList{"#import \"Top.h\"", "#import \"Inner.h\""}));
    QStringList pngs = fm.imageFilesAtDirectory(root);
    ASSERT_FALSE(pngs.isEmpty());
    EXPECT_EQ(pngs.takeLast(), QString());
    EXPECT_EQ(sorted(pngs), (QStringList{root + "/Inner/inner.png", root + "/top.png"}));
    // The unused-file listing also stays out of both links, giving only the two headers of the
    // real tree.
    EXPECT_EQ(sorted(fm.unusedImageFilesAtDirectory(root)),
              (QStringList{root + "/Inner/Inner.h", root + "/Top.h"}));
}

TEST(FileManager, ImageFilterAndPaths)
{
    const struct
    {
        const char *path;
        bool valid;
    } cases[] = {
        {"/p/icon.png", true},     {"/p/Icon.png", false},     {"/p/Icon-72.png", false},
        {"/p/Default.png", false}, {"/p/a@2x.png", false},     {"/p/x.bundle/a.png", false},
        {"/p/a~iPad.png", false},  {"/p/A~IPAD/b.png", false}, {"/p/default.png", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileManager::sharedFileManager().isValidImageAtPath(QString::fromLatin1(c.path)), c.valid)
            << c.path;

    EXPECT_FALSE(FileManager::appPath().isEmpty());
    // The document path and the application path are the same folder, and the JSON cache lives
    // under it.
    EXPECT_EQ(FileManager::userDocumentPath(), FileManager::appPath());
    EXPECT_EQ(FileManager::jsonCachePath(), FileManager::appPath() + QStringLiteral("/JSONCache"));
    EXPECT_TRUE(FileManager::fileExistsAtPath(FileManager::appPath()));
}

} // namespace
