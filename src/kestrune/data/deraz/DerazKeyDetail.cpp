#include "kestrune/data/deraz/DerazKeyDetail.h"

#include "kestrune/data/deraz/DerazHash.h"
#include "kestrune/data/deraz/DerazList.h"
#include "kestrune/data/deraz/DerazResultSet.h"
#include "kestrune/data/deraz/DerazSet.h"
#include "kestrune/data/deraz/DerazSortedSet.h"
#include "kestrune/data/deraz/DerazString.h"
#include "kestrune/data/deraz/DerazTransactions.h"
#include "kestrune/data/deraz/DerazValueReads.h"
#include "kestrune/data/deraz/HiredisClient.h"

using namespace Kestrune;

std::shared_ptr<DerazResultSet>
DerazKeyDetail::readRecords(HiredisClient &client, const std::shared_ptr<DerazConnection> &connection,
                            const QByteArrayList &keys)
{
    // Per key its TYPE and its TTL, so the TYPE reply of key i is element 2i.
    const DerazReply exec = runTransaction(client, 2 * keys.size(), [&keys](qsizetype i) {
        return DerazArgv{i % 2 == 0 ? QByteArrayLiteral("TYPE") : QByteArrayLiteral("ttl"), keys.at(i / 2)};
    });
    QList<DBRecordPtr> records;
    for (qsizetype i = 0; exec.isArray() && i < keys.size(); ++i) {
        switch (typeCode(exec.at(2 * i))) {
        case 0:
            records.append(std::make_shared<DerazString>(keys.at(i), connection));
            break;
        case 1:
            records.append(std::make_shared<DerazHash>(keys.at(i), connection));
            break;
        case 2:
            records.append(std::make_shared<DerazList>(keys.at(i), connection));
            break;
        case 3:
            records.append(std::make_shared<DerazSet>(keys.at(i), connection));
            break;
        case 4:
            records.append(std::make_shared<DerazSortedSet>(keys.at(i), connection));
            break;
        default:
            break;
        }
    }
    return std::make_shared<DerazResultSet>(records);
}
