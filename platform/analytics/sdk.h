#pragma once
// The event-tracking kit the analytics service drives. Events and profile updates are staged
// in a local file (one JSON record a line, at most max_staging_record_size records; the
// oldest go first when it is full) and leave it when they are flushed. This build has no
// uploader: a flush hands the records to the delivery stage and drops them from the staging
// file, and no network connection is ever opened; the collector address is only kept.
//
// Every function may be called from any thread; the kit serialises access itself. Track and
// ProfileSet before Init, after a failed Init or after Shutdown drop the record.

#include "platform/analytics/propertiesnode.h"

#include <string>

namespace sensors_analytics {

class Sdk
{
public:
    static bool Init(const std::string &staging_file_path, const std::string &server_url,
                     const std::string &distinct_id, bool is_login_id, int max_staging_record_size);
    // Later records are attributed to that user.
    static void Login(const std::string &login_id);
    static void Track(const std::string &event, const PropertiesNode &properties);
    static void ProfileSet(const PropertiesNode &properties);
    // Every staged record; true when all of them were delivered.
    static bool Flush();
    // At most part_size staged records, oldest first; failed ones stay staged unless
    // drop_failed_record is true.
    static bool FlushPart(int part_size, bool drop_failed_record);
    static void Shutdown();

    Sdk() = delete;
};

} // namespace sensors_analytics
