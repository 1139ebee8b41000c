#pragma once

// The screens of the main window made as it makes them, for tests that drive several of
// them together against a server.

#include <kestrune/shell/Startup.h>
#include <kestrune/tree/DerazKeysViewController.h>

#include "kestrune/data/StateTestHelpers.h"

#include <QtCore/QSize>

#include <memory>

namespace ScreensTest {

// No connection an earlier test made is left, and the classes the screens make by name
// are registered: where every test of the screens together starts.
inline void startAfresh()
{
    StateTest::forgetSharedConnections();
    Kestrune::registerAllClasses();
}

// The key tree, its own window for its sheets and alerts, set up and shown.
inline std::unique_ptr<DerazKeysViewController> shownKeyTree()
{
    auto keys = std::make_unique<DerazKeysViewController>();
    keys->setParentWindow(keys.get());
    keys->view();
    keys->resize(320, 700);
    keys->show();
    return keys;
}

// A screen beside the tree (the key browser, the query screen, the console), set up and
// shown at the size.
template <class Screen> std::unique_ptr<Screen> shownScreen(const QSize &size = QSize(1000, 600))
{
    auto screen = std::make_unique<Screen>();
    screen->view();
    screen->resize(size);
    screen->show();
    return screen;
}

} // namespace ScreensTest
