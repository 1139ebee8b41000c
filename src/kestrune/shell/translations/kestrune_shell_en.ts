<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Localizable</name>
    <message>
        <source>KeySelectedNil</source>
        <translation>Select the keys to remove first.</translation>
    </message>
    <message>
        <source>DataBaseSelectedNil</source>
        <translation>Select a database first.</translation>
    </message>
    <message>
        <source>WarningStr</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>OkStr</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>ConnnectNodeSelectedNil</source>
        <translation>Select the connections to close first.</translation>
    </message>
    <message>
        <source>DropKeyMessage</source>
        <translation>Remove the keys %1 from %2? This cannot be undone.</translation>
    </message>
    <message>
        <source>CloseConnectionMessage</source>
        <translation>Close the connections%1?</translation>
    </message>
    <message>
        <source>CloseOneConnectionMessage</source>
        <translation>Close the connection%1?</translation>
    </message>
    <message>
        <source>HomePageNotOpenedMessage</source>
        <translation>No program is set up to open web pages, so the home page could not be shown.
You can open it yourself:
%1</translation>
    </message>
    <message>
        <source>HomePageNotWrittenMessage</source>
        <translation>The home page could not be shown: it could not be written to %1.</translation>
    </message>
    <message>
        <source>MagicTestDataMessage</source>
        <translation>Add %1 sample keys to %2?</translation>
    </message>
    <message>
        <source>ProfileDeleteMessage</source>
        <translation>Delete the profile “%1”?</translation>
    </message>
    <message>
        <source>ConnectionClosedAfterFailure</source>
        <translation>The connection was closed: connect again once the server answers.</translation>
    </message>
    <message>
        <source>ProfileHostNil</source>
        <translation>The profile “%1” has no host, so it cannot connect at start. Give it a host in the connection manager.</translation>
    </message>
    <message>
        <source>ProfileSchemeNotConnectable</source>
        <translation>The profile “%1” is for “%2” servers, so it cannot connect at start: only Deraz servers can be connected.</translation>
    </message>
    <message>
        <source>ProfileSchemeNotSupported</source>
        <translation>The profile is saved, but only Deraz servers can be connected, not “%1”.</translation>
    </message>
    <message>
        <source>PortOutOfRangeMessage</source>
        <translation>The port “%1” is not a number from 1 to 65535, so no server can be reached on it. Nothing was connected.</translation>
    </message>
    <message>
        <source>LocalStoreUnusableMessage</source>
        <translation>Saved connections cannot be read or stored: the local database %1 cannot be used (%2).</translation>
    </message>
    <message>
        <source>LocalStoreLeftAsItIsMessage</source>
        <translation>The file has been left as it is.</translation>
    </message>
    <message>
        <source>LocalStoreLacksATableMessage</source>
        <translation>The local database %1 lacks the application’s table %2, so %3. What it holds is used as it is; nothing has been added to the file.</translation>
    </message>
    <message>
        <source>LocalStoreLacksTablesMessage</source>
        <translation>The local database %1 lacks the application’s tables %2, so %3. What it holds is used as it is; nothing has been added to the file.</translation>
    </message>
    <message>
        <source>LocalStoreWithoutDBProfile</source>
        <translation>saved connections can be neither read nor stored</translation>
    </message>
    <message>
        <source>LocalStoreWithoutDerazCommand</source>
        <translation>the console’s command help will find no commands</translation>
    </message>
    <message>
        <source>LocalStoreWithoutXXXAppVersion</source>
        <translation>the database’s version can be neither read nor recorded</translation>
    </message>
    <message>
        <source>LocalStoreWithoutTable</source>
        <translation>what needs %1 will fail</translation>
    </message>
    <message>
        <source>LocalStoreReadOnlyMessage</source>
        <translation>The local database %1 cannot be written (%2), so saved connections are shown but none can be added, changed or deleted.</translation>
    </message>
    <message>
        <source>LocalStoreReadOnlyFile</source>
        <translation>the file is read-only</translation>
    </message>
    <message>
        <source>LocalStoreReadOnlyFolder</source>
        <translation>its folder %1 is read-only</translation>
    </message>
    <message>
        <source>LocalStoreReadOnlyAnd</source>
        <translation> and </translation>
    </message>
    <message>
        <source>LocalStoreReadOnlyFileSystem</source>
        <translation>it is on a read-only file system</translation>
    </message>
    <message>
        <source>LocalStoreLacksAColumnMessage</source>
        <translation>The local database %1 lacks the application’s column %2, so %3.</translation>
    </message>
    <message>
        <source>LocalStoreLacksColumnsMessage</source>
        <translation>The local database %1 lacks the application’s columns %2, so %3.</translation>
    </message>
    <message>
        <source>LocalStoreColumnsOfDBProfile</source>
        <translation>no connection can be saved</translation>
    </message>
    <message>
        <source>LocalStoreColumnsOfTable</source>
        <translation>what reads or writes those columns of %1 will fail</translation>
    </message>
    <message>
        <source>LocalStoreNoRowsInATableMessage</source>
        <translation>The local database %1 holds none of the rows the application ships in its table %2, so %3.</translation>
    </message>
    <message>
        <source>LocalStoreNoRowsInTablesMessage</source>
        <translation>The local database %1 holds none of the rows the application ships in its tables %2, so %3.</translation>
    </message>
    <message>
        <source>LocalStoreNoRowsInDerazCommand</source>
        <translation>the console’s command help will find no commands</translation>
    </message>
    <message>
        <source>LocalStoreNoRowsInTable</source>
        <translation>what reads %1 will find nothing</translation>
    </message>
    <message>
        <source>LocalStoreUsedAsItIsMessage</source>
        <translation>What it holds is used as it is; nothing has been added to the file.</translation>
    </message>
    <message>
        <source>ProfileSaveFailedMessage</source>
        <translation>The connection profile “%1” could not be saved: %2</translation>
    </message>
    <message>
        <source>ProfileDeleteFailedMessage</source>
        <translation>The connection profile “%1” could not be deleted: %2</translation>
    </message>
    <message>
        <source>CreateNewTable</source>
        <translation>Add a key</translation>
    </message>
    <message>
        <source>DeleteSeletedTable</source>
        <translation>Remove the selected keys</translation>
    </message>
    <message>
        <source>CreateNewProfile</source>
        <translation>New profile</translation>
    </message>
    <message>
        <source>DeleteSeletedProfile</source>
        <translation>Delete the selected profile</translation>
    </message>
    <message>
        <source>ReloadData</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>RemoveItemNil</source>
        <translation>Select the keys to remove first.</translation>
    </message>
    <message>
        <source>ExportDataNil</source>
        <translation>There are no keys to export.</translation>
    </message>
    <message>
        <source>EmptyAllKeyMessage</source>
        <translation>Remove every key of %1 from the server?</translation>
    </message>
    <message>
        <source>EmptyQueryKeysMessage</source>
        <translation>Remove the keys of %1 that match %2 from the server? Matching keys: %3. This cannot be undone.</translation>
    </message>
    <message>
        <source>QueryKeysNoneToRemove</source>
        <translation>There is nothing to remove: no keys were found. Run a query that finds the keys to remove first.</translation>
    </message>
    <message>
        <source>QueryKeysRemoved</source>
        <translation>Keys removed: %1 of the %2 found.</translation>
    </message>
    <message>
        <source>ConsoleCommandRunning</source>
        <translation>A command is running: waiting for its reply.</translation>
    </message>
    <message>
        <source>ConsoleCommandsQueued</source>
        <translation>A command is running; sent after its reply: %1</translation>
    </message>
    <message>
        <source>ConsoleManyLines</source>
        <translation>… (%1 lines in all)</translation>
    </message>
    <message>
        <source>ConsoleManyElements</source>
        <translation>(%1 elements in all)</translation>
    </message>
    <message>
        <source>ConsoleNotSentNoDatabase</source>
        <translation>Not sent: no database is chosen yet, or the one chosen is still being selected on its server.</translation>
    </message>
    <message>
        <source>ConsoleQueuedNotSent</source>
        <translation>Not sent, %1: %2</translation>
    </message>
    <message>
        <source>ConsoleQueueNotToBeSent</source>
        <translation>Not to be sent, %1: %2</translation>
    </message>
    <message>
        <source>ConsoleTypedForAnotherDatabase</source>
        <translation>typed for %1, which is no longer the database chosen</translation>
    </message>
    <message>
        <source>ConsoleTypedForNoDatabase</source>
        <translation>typed while no database was chosen</translation>
    </message>
    <message>
        <source>NoDatabaseChosenYet</source>
        <translation>No database is chosen yet, or the one chosen is still being selected on its server.</translation>
    </message>
    <message>
        <source>InsertNewData</source>
        <translation>Add a key</translation>
    </message>
    <message>
        <source>DeleteSeletedRowData</source>
        <translation>Remove the selected keys</translation>
    </message>
    <message>
        <source>RandomGenerateData</source>
        <translation>Add sample keys</translation>
    </message>
    <message>
        <source>ImportDataFromFile</source>
        <translation>Import commands from a file</translation>
    </message>
    <message>
        <source>ExportDataAsFile</source>
        <translation>Export the keys to a file</translation>
    </message>
    <message>
        <source>EmptyAllData</source>
        <translation>Remove all keys</translation>
    </message>
    <message>
        <source>GoFirstPage</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>GoPrePage</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>GoNextPage</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>GoLastPage</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>facebook</source>
        <translation>Facebook</translation>
    </message>
    <message>
        <source>twitter</source>
        <translation>Twitter</translation>
    </message>
    <message>
        <source>sinaweibo</source>
        <translation>Sina Weibo</translation>
    </message>
    <message>
        <source>tencentweibo</source>
        <translation>Tencent Weibo</translation>
    </message>
</context>
</TS>
