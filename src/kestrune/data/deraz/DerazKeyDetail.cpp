/*
 * Reads the type of each given key in one pass, on the connection's queue with a client whose
 * database is already selected, and builds a result set holding one record object per key. Each
 * record gets only its key and the connection, and the record class is chosen by the type read, so
 * the values themselves are not read here.
 */
#include "kestrune/data/deraz/DerazKeyDetail.h"

#include "kestrune/data/deraz/DerazHash.h"
#include "kestrune/data/deraz/DerazList.h"
#include "kestrune/data/deraz/DerazPageRead.h"
#include "kestrune/data/deraz/DerazResultSet.h"
#include "kestrune/data/deraz/DerazSet.h"
#include "kestrune/data/deraz/DerazSortedSet.h"
#include "kestrune/data/deraz/DerazString.h"
#include "kestrune/data/records/DerazType.h"

#include <bastwick/platform/Log.h>

using namespace Kestrune;

std::shared_ptr<DerazResultSet>
DerazKeyDetail::readRecords(HiredisClient &client, const std::shared_ptr<DerazConnection> &connection,
                            const QByteArrayList &keys)
{
    // The types are read as a page's are, so an answer that holds no list of their results
    // fails the read rather than reading as a database without keys.
    DerazTypedPage page;
    // The types are read through DerazPageRead::readTypes, so a failed or malformed answer is
    // logged and returns null rather than an empty result set.
    if (const std::optional<Bastwick::Error> error = DerazPageRead::readTypes(client, keys, false, page)) {
        XXXLogError(QStringLiteral("keyDetail: %1").arg(error->description));
        return nullptr;
    }
    QList<DBRecordPtr> records;
    records.reserve(page.units.size());
    for (const DerazUnit &unit : std::as_const(page.units)) {
        const QByteArray &key = unit.key();
        switch (unit.type()) {
        case DerazKeyTypeString:
            records.append(std::make_shared<DerazString>(key, connection));
            break;
        case DerazKeyTypeHash:
            records.append(std::make_shared<DerazHash>(key, connection));
            break;
        case DerazKeyTypeList:
            records.append(std::make_shared<DerazList>(key, connection));
            break;
        case DerazKeyTypeSet:
            records.append(std::make_shared<DerazSet>(key, connection));
            break;
        case DerazKeyTypeZSet:
            records.append(std::make_shared<DerazSortedSet>(key, connection));
            break;
        // A unit of any type outside the five known ones gets no record, so the result set can
        // hold fewer records than keys were asked for.
        default:
            break;
        }
    }
    return std::make_shared<DerazResultSet>(records);
}
