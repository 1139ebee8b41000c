#pragma once

#include <kestrune/keys/sheets/DerazKeyPanel.h>

// The sheet that adds new keys: the type control switches the editor and the type image.
// Saves take the add road (existing keys are written over, nothing is deleted first).
// OK on an editor the user put nothing into (see holdsNothing) ends the sheet with OK:
// nothing is written, nothing is announced, the editor keeps its (blank) rows. Typed
// content that would not be saved (a value or a time to live without a key) is refused
// with a warning instead, as DerazKeyPanel tells. Main thread.
class DerazAddKeyPanel : public DerazKeyPanel
{
    Q_OBJECT

public:
    explicit DerazAddKeyPanel(QWidget *parent = nullptr);

    // The unit is ignored.
    void beginWithUnit(QWidget *window, const QVariant &unit) override;
    void keyTypeChangeBtnClicked(int segment) override;

public slots:
    void ok() override;
};
