/*
 * Runs the add-key sheet. beginWithUnit opens it as a sheet over the window. A type click shows
 * that type before the base panel handles the click. ok() ends an untouched sheet directly.
 */
#include <kestrune/keys/sheets/DerazAddKeyPanel.h>

#include <kestrune/keys/sheets/DerazKeyEditorViewController.h>

DerazAddKeyPanel::DerazAddKeyPanel(QWidget *parent)
    : DerazKeyPanel(parent)
{
    setWindowTitle(tr("Add Key"));
}

void DerazAddKeyPanel::beginWithUnit(QWidget *window, const QVariant &unit)
{
    Q_UNUSED(unit);
    setParentWindow(window);
    beginAsSheet(window);
}

void DerazAddKeyPanel::keyTypeChangeBtnClicked(int segment)
{
    // Switched first, so the base panel works with the editor of the new type.
    showKeyType(segment);
    DerazKeyPanel::keyTypeChangeBtnClicked(segment);
}

void DerazAddKeyPanel::ok()
{
    // An untouched sheet has nothing to save and nothing to tell.
    if (!isSaving() && currentViewController() && currentViewController()->holdsNothing()) {
        XXXPanel::ok();
        return;
    }
    DerazKeyPanel::ok();
}
