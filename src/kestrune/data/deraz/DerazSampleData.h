#pragma once

#include "kestrune/data/deraz/RespWriter.h"
#include "kestrune/data/deraz/WriteOutcome.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

class HiredisClient;

// The sample data behind DerazDatabase: random commands over a word list, and their
// write in one transaction on the connection's queue, the database selected.
class DerazSampleData
{
public:
    // Writes count random commands over the sample-data word list.
    static WriteOutcome write(HiredisClient &client, qint64 count);

    // Command builders over a word list (which must not be empty).
    static DerazArgv randomCmd(const QStringList &words);
    static QByteArray randomKey(const QStringList &words);
    static DerazArgv randomStringCmd(const QStringList &words);
    static DerazArgv randomHashCmd(const QStringList &words);
    static DerazArgv randomListCmd(const QStringList &words);
    static DerazArgv randomSetCmd(const QStringList &words);
    static DerazArgv randomZSetCmd(const QStringList &words);
};
