#pragma once

// The application as the benchmark programs start it: configured and registered, its
// local store open, and a profile for the server at 127.0.0.1:port.

#include <kestrune/data/records/DBProfile.h>
#include <kestrune/shell/Startup.h>
#include <kestrune/tree/DerazKeysViewController.h>
#include <kestrune/tree/DerazKeysViewDataDelegate.h>

#include "BenchServer.h"

#include <QtWidgets/QApplication>

#include <memory>

namespace KestruneBench {

inline std::shared_ptr<DBProfile> startApplication(QApplication &app, int port)
{
    Kestrune::configureApplication(app);
    Kestrune::registerAllClasses();
    Kestrune::openLocalStore();
    auto profile = std::make_shared<DBProfile>();
    profile->setName(QStringLiteral("bench"));
    profile->setScheme(kDerazURLScheme);
    profile->setHost(QStringLiteral("127.0.0.1"));
    profile->setPort(port);
    return profile;
}

// Shows the key tree, width pixels wide, and connects it to the profile's server; false,
// said on standard error, when its databases did not show.
inline bool connectTree(DerazKeysViewController &tree, const std::shared_ptr<DBProfile> &profile, int width)
{
    tree.setParentWindow(&tree);
    tree.view();
    tree.resize(width, 700);
    tree.show();
    tree.connectProfile(profile);
    auto *model = tree.dataDelegate();
    if (!runUntil([&] { return model->rowCount() == 1 && model->rowCount(model->index(0, 0)) > 0; },
                  600000)) {
        std::fprintf(stderr, "the tree did not connect\n");
        return false;
    }
    return true;
}

} // namespace KestruneBench
