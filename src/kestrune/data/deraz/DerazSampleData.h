#pragma once

#include "kestrune/data/deraz/WriteOutcome.h"

#include <QtCore/QtGlobal>

class HiredisClient;

// The sample data behind DerazDatabase: random commands over a word list, and their
// write in one transaction on the connection's queue, the database selected.
class DerazSampleData
{
public:
    // Writes count random commands over the sample-data word list.
    static WriteOutcome write(HiredisClient &client, qint64 count);
};
