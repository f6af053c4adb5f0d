#pragma once
// The seam of the event-tracking kit: it sees every start, record, sign-in, flush and shut-down,
// may refuse a start, and carries out each delivery. The program runs on this base class, the
// embedded default: a delivery succeeds at once without any network connection (this build
// never uploads). The test face (a library of its own that only tests link) installs its own
// when a test first uses it. Called from any thread, possibly with the kit's lock held (a
// delivery never): an interceptor must not call the kit.

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// One start of the kit.
struct SensorsAnalyticsInitCall
{
    QString stagingFile;
    QString serverUrl;
    QString distinctId;
    bool isLoginId = false;
    int maxRecords = 0;
    bool result = false;
};

// One record the kit accepted.
struct SensorsAnalyticsRecord
{
    QString kind; // "track" or "profile_set"
    QString event;
    QString distinctId;
    QString loginId;
    QJsonObject properties;
    QHash<QString, QString> types; // "string", "number", "bool", "datetime", "list"
    QStringList order;             // property names in set order
};

class SensorsAnalyticsInterceptor
{
public:
    virtual ~SensorsAnalyticsInterceptor();

    // The interceptor in use: the embedded default until another is installed; installing null
    // goes back to it. The installed object must outlive its use.
    static SensorsAnalyticsInterceptor *current();
    static void install(SensorsAnalyticsInterceptor *interceptor);

    // Whether a start may succeed (it still needs its file and identity).
    virtual bool initAllowed();
    virtual void initCalled(const SensorsAnalyticsInitCall &call);
    virtual void recorded(const SensorsAnalyticsRecord &record);
    virtual void loggedIn(const QString &loginId);
    // A flush: 0 for "everything", else the part size.
    virtual void flushed(int partSize);
    // Delivers `count` staged records; true when they were taken.
    virtual bool deliver(int count);
    // Records delivered and left the staging file.
    virtual void delivered(int count);
    virtual void shutDown();
};
