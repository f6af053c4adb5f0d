// Share links: the request body of a meeting's link parameters, waiting callers, the current
// meeting's kept link and its end with the room service.
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivopreferenceprivate.h"
#include "services/kivoroomlinkparam.h"
#include "services/kivoroomservice.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>

namespace {

// A fixed meeting in which the number and password vary. The quotes in the subject and the accents
// in the host name are there to test JSON escaping and UTF-8.
KivoRoomLinkParam meeting(const QString &number, const QString &password = QString())
{
    KivoRoomLinkParam param;
    param.duration = 45;
    param.beginTime = QDateTime::fromMSecsSinceEpoch(1765701000000);
    param.subject = QStringLiteral("Plan \"Q1\"");
    param.conferenceId = number;
    param.password = password;
    param.host = QStringLiteral("Hélène");
    return param;
}

// Scripts a share link reply. A text can be combined with an error to check that the text is then
// ignored.
KivoAppDCScript link(const QByteArray &text, int error = 0)
{
    return KivoAppDCScript::payload(text, error);
}

} // namespace

// Tests a preference object of its own against the scripted library. Two paths are covered:
// getShareLink() answers a waiting caller and leaves the kept link alone, while
// updateRoomShareLink() has no caller and stores the answer for the current meeting. The last test
// uses the preference of the app-misc service instead, because the room service's teardown acts on
// that one.
class TestKivoConferenceShareLink : public QObject
{
    Q_OBJECT

private:
    // Created without a parent, so cleanup() has to delete it. It is null after the teardown test,
    // where that delete does nothing.
    KivoPreference *m_preference = nullptr;

private slots:
    void init()
    {
        startScriptedLibrary();
        m_preference = new KivoPreference(QStringLiteral("RiloVideoConference"), nullptr);
    }

    void cleanup()
    {
        delete m_preference;
        m_preference = nullptr;
        finishScriptedLibrary();
    }

    // Checks the request body itself without sending it, together with the log line that is
    // written while building it.
    void bodyHoldsSixTextsAndTheLogMasksThePassword()
    {
        KivoLogCapture log;
        const QString json = meeting(QStringLiteral("123456789"), QStringLiteral("pw-9911")).toJson();
        // The body must be compact JSON on a single line.
        QVERIFY(!json.contains(QLatin1Char('\n')));
        const QJsonObject body = QJsonDocument::fromJson(json.toUtf8()).object();
        QCOMPARE(body.size(), 6);
        // Numbers are sent as text too: a duration of 45 becomes "45", and the begin time becomes
        // its milliseconds as a string.
        for (const QString &key : body.keys())
            QVERIFY2(body.value(key).isString(), qPrintable(key));
        QCOMPARE(body.value("conference_subject").toString(), QStringLiteral("Plan \"Q1\""));
        QCOMPARE(body.value("conference_id").toString(), QStringLiteral("123456789"));
        QCOMPARE(body.value("conference_password").toString(), QStringLiteral("pw-9911"));
        QCOMPARE(body.value("conference_begin").toString(), QStringLiteral("1765701000000"));
        QCOMPARE(body.value("conference_host").toString(), QStringLiteral("Hélène"));
        QVERIFY(log.contains(QStringLiteral("[Preference][KivoRoomLinkParam::toJson] subject:Plan \"Q1\", conference id:123456789, "
                                            "password:***, duration:45, beginTime:1765701000000, host:Hélène")));
        QVERIFY(!log.contains(QStringLiteral("pw-9911")));

        // Without a password the key stays in the body with an empty text, so the number of keys
        // does not change.
        const QString plain = meeting(QStringLiteral("1")).toJson();
        QVERIFY(plain.contains(QStringLiteral(R"("conference_duration":"45")")));
        QVERIFY(plain.contains(QStringLiteral(R"("conference_password":"")")));
        // A default parameter still gives six keys, with "0" for the begin time and duration. The
        // keys appear in alphabetical order because QJsonObject sorts them.
        QCOMPARE(KivoRoomLinkParam().toJson(),
                 QStringLiteral(R"({"conference_begin":"0","conference_duration":"0","conference_host":"",)"
                                R"("conference_id":"","conference_password":"","conference_subject":""})"));
    }

    void waitingCallerGetsTheLinkOrTheError()
    {
        // Scripts are used in the order of the requests, so meeting 111 gets the link and meeting
        // 222 the error.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ShareLink, link("https://m/1"));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ShareLink, link("junk", 30001));
        QObject caller;
        QStringList answers;
        // Joins link and error into one text for comparison. The reply "junk" with error 30001 has
        // to arrive as "|30001", that is, without its text.
        auto record = [&](QString l, int e) { answers << QStringLiteral("%1|%2").arg(l).arg(e); };
        QVERIFY(m_preference->getShareLink(meeting("111"), &caller, record));
        QVERIFY(m_preference->getShareLink(meeting("222"), &caller, record));
        const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf("kivo_appdc_preference_share_link");
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.first().args.value(0).toString(), meeting("111").toJson());
        QCOMPARE(calls.first().args.value(1).toInt(), 1);
        deliver();
        QCOMPARE(answers, (QStringList{"https://m/1|0", "|30001"}));
        QVERIFY(m_preference->findChild<KivoPreferencePrivate *>()->pendingShareLinks.isEmpty());
        // Answering a caller does not touch the kept link of the current meeting.
        QVERIFY(m_preference->roomShareLink().isEmpty());
    }

    void refusedOrAbandonedRequestsCallNobody()
    {
        KivoLogCapture log;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ShareLink, KivoAppDCScript::refused());
        int calls = 0;
        // On the heap, so that it can be deleted while its second request is still open.
        auto *caller = new QObject;
        QVERIFY(!m_preference->getShareLink(meeting("1"), caller, [&](QString, int) { ++calls; }));
        QVERIFY(log.contains(QStringLiteral("[Preference][KivoPreference::getShareLink] update room share link failed")));

        // The refusal was used up by the first request, so this one is accepted and its reply
        // meets a deleted caller.
        QVERIFY(m_preference->getShareLink(meeting("1"), caller, [&](QString, int) { ++calls; }));
        delete caller;
        deliver();
        QCOMPARE(calls, 0);
        QVERIFY(log.contains(QStringLiteral("CALLBACK IS NOT VALID!!! caller is nullptr")));
    }

    // Follows the kept link through success, a new meeting, a failed answer and a refused request.
    void currentMeetingKeepsItsLatestLink()
    {
        QVERIFY(m_preference->roomShareLink().isEmpty());
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ShareLink, link("https://m/first"));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ShareLink, link("https://m/second"));
        m_preference->updateRoomShareLink(meeting("111"));
        deliver();
        QCOMPARE(m_preference->roomShareLink(), QStringLiteral("https://m/first"));
        // Asking for the next meeting's link clears the old one at once, before an answer is
        // there. This way the link of meeting 111 cannot be shown for meeting 222.
        m_preference->updateRoomShareLink(meeting("222"));
        // The previous meeting's link is gone as soon as the next one is asked for.
        QVERIFY(m_preference->roomShareLink().isEmpty());
        deliver();
        QCOMPARE(m_preference->roomShareLink(), QStringLiteral("https://m/second"));

        // A failed answer keeps what there is; a refused request is only logged.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ShareLink, link("", 5));
        m_preference->updateRoomShareLink(meeting("333"));
        deliver();
        // Empty because the request for meeting 333 had already cleared the second link, and the
        // failed answer put nothing in its place.
        QVERIFY(m_preference->roomShareLink().isEmpty());
        // An answer to an earlier meeting's request that arrives after a refused one is not kept.
        KivoLogCapture log;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ShareLink, link("https://m/late"));
        m_preference->updateRoomShareLink(meeting("444"));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ShareLink, KivoAppDCScript::refused());
        // The refused request for meeting 555 still ends the wait for meeting 444. The late link
        // delivered below therefore finds no entry and is dropped.
        m_preference->updateRoomShareLink(meeting("555"));
        QVERIFY(log.contains(QStringLiteral("[Preference][KivoPreference::updateRoomShareLink] update room share link failed")));
        deliver();
        QVERIFY(m_preference->roomShareLink().isEmpty());
        QVERIFY(log.contains(QStringLiteral("CALLBACK IS NOT FOUND!!!")));
    }

    void embeddedLibraryBuildsTheLinkFromTheInvitationDomain()
    {
        // No reply is scripted here. The library builds the link itself from this domain, "/j/"
        // and the meeting number.
        KivoAppDCTesting::setPreferenceConfig(QStringLiteral("invite_domain"), "join.rilo.invalid");
        QString got;
        int code = -1;
        QObject caller;
        QVERIFY(m_preference->getShareLink(meeting("123456789", "secret"), &caller, [&](QString l, int e) {
            got = l;
            code = e;
        }));
        deliver();
        QCOMPARE(code, 0);
        QCOMPARE(got, QStringLiteral("https://join.rilo.invalid/j/123456789"));
        // The password is part of the request but must not end up in a link that is passed around.
        QVERIFY(!got.contains(QStringLiteral("secret")));
    }

    void roomServiceTearDownForgetsTheMeetingLink()
    {
        // This test works with the app-misc service's preference, so the fixture's own object is
        // removed first.
        delete m_preference;
        m_preference = nullptr;
        KivoCoreService *core = KivoCoreService::instance();
        core->initAppMiscService();
        core->appMiscService()->initialize();
        KivoPreference *preference = core->appMiscService()->preference();
        QVERIFY(preference);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ShareLink, link("https://m/room"));
        preference->updateRoomShareLink(meeting("555"));
        deliver();
        QCOMPARE(preference->roomShareLink(), QStringLiteral("https://m/room"));

        // The room service is created just to be taken down again: its end has to clear the link
        // that was stored before.
        core->initRoomService();
        QVERIFY(core->roomService());
        core->uninitRoomService();
        QVERIFY(preference->roomShareLink().isEmpty());
        // Starting the room service also created the document service, so it is ended here, before
        // the app-misc service.
        core->uninitDocumentService();
        core->uninitAppMiscService();
    }
};

QTEST_MAIN(TestKivoConferenceShareLink)
#include "tst_kivoconferencesharelink.moc"
