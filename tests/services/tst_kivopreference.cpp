// The preference service: refresh, server configuration, links and texts, guest user, room
// configuration in and outside a meeting, application id and sign.
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "services/kivopreference.h"
#include "services/kivopreferenceprivate.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingsmodel.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>


namespace {

// writeDeployment() puts this pair into the settings and cipherHex() enciphers with it, so the
// service can decipher what the tests write. Each has 16 characters, the size of one AES block.
const char kKey[] = "0123456789abcdef";
const char kIv[] = "fedcba9876543210";

// Returns text that can stand directly behind app_id_cipher= or app_sign_cipher= in the settings.
QByteArray cipherHex(const QByteArray &plain)
{
    return KivoTestStart::deploymentCipher(plain, kKey, kIv);
}

} // namespace

// Each test gets a fresh service on top of a scripted library. A test queues the answers with
// scriptNext(), makes its requests and then calls deliver(), before which nothing is announced.
// Signals, getters and the captured log show what the service made of the answers.
class TestKivoPreference : public QObject
{
    Q_OBJECT

private:
    // Created without a parent in init(), so cleanup() has to delete it.
    KivoPreference *m_preference = nullptr;
    // Lives as long as the test object, so the tests share the directory. init() rewrites the
    // deployment before each of them, and no extra lines carry over.
    QTemporaryDir m_dir;

    void writeDeployment(const QByteArray &extra)
    {
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\nofficial_website=https://www.rilo.invalid\ncopyright_text=Copyright Rilo\n"
                                  "aes_key=" + QByteArray(kKey) + "\naes_iv=" + QByteArray(kIv) + "\n" + extra));
    }

    // The interface language as the user picks it in the settings: simplified Chinese or English.
    static void chooseLanguage(bool chinese)
    {
        // The settings model comes with this service, so it has to be started before the model is
        // asked for.
        KivoTestStart::startAppMiscService();
        KivoSettingsModel *settings = kivoSettingsModel();
        QVERIFY(settings);
        settings->setCurrentLanguage(chinese ? 0 : 2);
    }

private slots:
    void init()
    {
        // The service is constructed last, so it finds the scripted library and a known deployment
        // from its constructor on.
        startScriptedLibrary();
        writeDeployment(QByteArray());
        m_preference = new KivoPreference(QStringLiteral("RiloVideoConference"), nullptr);
    }

    void cleanup()
    {
        // The service goes first, while the library it talks to is still up, and the library is
        // finished last. QtTest calls this after a failed test too, so a meeting or a service left
        // behind halfway does not reach the next test.
        delete m_preference;
        m_preference = nullptr;
        KivoTestRoom::leave();
        KivoCoreService::instance()->uninitDocumentService();
        KivoCoreService::instance()->uninitAppMiscService();
        finishScriptedLibrary();
    }

    void updateReportsTheAnswer()
    {
        QSignalSpy spy(m_preference, &KivoPreference::updated);
        // Answers are used in the order they are queued: the first update() gets error 0 and
        // reports true, the second gets 500 and reports false.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::error(0));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::PreferenceUpdate, KivoAppDCScript::error(500));
        KivoLogCapture log;
        // Both requests are under way before any answer arrives, so each one must be reported by a
        // signal of its own.
        m_preference->update();
        m_preference->update();
        QVERIFY(log.contains(QStringLiteral("[Preference][KivoPreference::update] preference seq: ")));
        deliver();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).first().toBool(), true);
        QCOMPARE(spy.at(1).first().toBool(), false);
    }

    void serverConfigDefaults()
    {
        KivoLogCapture log;
        // The types are single bits. Type 32 falls back to 30, the types 1 to 16 to 1, and a known
        // type without a stored value is logged by its key.
        QCOMPARE(m_preference->getServerConfig(32), QVariant(30));
        QVERIFY(log.contains(QStringLiteral(
            "[Preference][KivoPreference::getServerConfig] key conference_begin_time_threshold is not exist: ")));
        for (int type : {1, 2, 4, 8, 16})
            QCOMPARE(m_preference->getServerConfig(type), QVariant(1));
        log.clear();
        // 3 combines the bits 1 and 2, and 64 lies beyond the known ones. Neither is a type, so
        // the result is an invalid variant and nothing is logged.
        QVERIFY(!m_preference->getServerConfig(3).isValid());
        QVERIFY(!m_preference->getServerConfig(64).isValid());
        QVERIFY(log.lines().isEmpty());
    }

    void serverConfigReplacesTheWholeMap()
    {
        // These three answers serve the next three updateServerConfig() calls: one with the camera
        // key (type 2), one with the microphone key (type 4), one that cannot be parsed.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ServerConfig,
                                     KivoAppDCScript::payload(QByteArrayLiteral("{\"allow_use_camera\":false}")));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ServerConfig,
                                     KivoAppDCScript::payload(QByteArrayLiteral("{\"allow_use_mic\":true}")));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ServerConfig, KivoAppDCScript::payload(QByteArrayLiteral("{x")));
        // Every answer is announced once it is stored, readable or not.
        QVariantList received; // the camera switch as read when the answer is announced
        // The service outlives this function. The context is declared after the list and so
        // destroyed before it, which cuts the connection before the lambda could write to a list
        // that is gone.
        QObject context;
        // Reading the value inside the slot proves the order: it is already false when the signal
        // comes, so it was stored first.
        connect(m_preference, &KivoPreference::serverConfigReceived, &context,
                [&] { received << m_preference->getServerConfig(2); });
        m_preference->updateServerConfig();
        QVERIFY(received.isEmpty());
        deliver();
        QCOMPARE(received, QVariantList{QVariant(false)});
        QCOMPARE(m_preference->getServerConfig(2), QVariant(false));
        // The second answer has no camera key. Were the maps merged, type 2 would still read false
        // instead of its default 1.
        m_preference->updateServerConfig();
        deliver();
        QCOMPARE(m_preference->getServerConfig(2), QVariant(1)); // gone: the default
        QCOMPARE(m_preference->getServerConfig(4), QVariant(true));

        // A reply that is not JSON keeps what was there.
        KivoLogCapture log;
        m_preference->updateServerConfig();
        deliver();
        QVERIFY(log.contains(QStringLiteral("[KivoPreferencePrivate::onPreferenceEvent] json parse error:")));
        QCOMPARE(m_preference->getServerConfig(4), QVariant(true));
        QCOMPARE(received.size(), 3);
        // So does JSON that is no object, and an answer with an error, whatever it carries.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ServerConfig, KivoAppDCScript::payload(QByteArrayLiteral("[1,2]")));
        // The payload is readable and would turn the microphone off. Type 4 staying true shows
        // that the error code decides, not the content.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ServerConfig,
                                     KivoAppDCScript::payload(QByteArrayLiteral("{\"allow_use_mic\":false}"), -102));
        for (int answer = 0; answer < 2; ++answer) {
            m_preference->updateServerConfig();
            deliver();
            QCOMPARE(m_preference->getServerConfig(4), QVariant(true));
        }
        // Three announcements from before plus these two: a rejected answer is still announced, so
        // receivers cannot take the signal as a sign of new values.
        QCOMPARE(received.size(), 5);

        // With the stored map dropped, type 4 goes from true back to its default 1.
        m_preference->clearServerConfig();
        QCOMPARE(m_preference->getServerConfig(4), QVariant(1));
    }

    // In English a link gets lang=en, joined by & if it already has a query and by ? if not:
    // price?from=app becomes price?from=app&lang=en, and price becomes price?lang=en. In Chinese
    // nothing is added. An empty "configured" column means the key is not set, and the link is
    // then built from the deployment's website.
    void links_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("configured");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("expected");

        const QByteArray withQuery("https://pay.example.org/price?from=app");
        const QByteArray plain("https://pay.example.org/price");
        QTest::newRow("pricing query en") << "pricing_link" << withQuery << false
                                          << "https://pay.example.org/price?from=app&lang=en";
        QTest::newRow("pricing plain en") << "pricing_link" << plain << false << "https://pay.example.org/price?lang=en";
        QTest::newRow("pricing query zh") << "pricing_link" << withQuery << true << QString::fromLatin1(withQuery);
        QTest::newRow("pricing missing en") << "pricing_link" << QByteArray() << false
                                            << "https://www.rilo.invalid/pricing?lang=en";
        QTest::newRow("pricing missing zh") << "pricing_link" << QByteArray() << true
                                            << "https://www.rilo.invalid/pricing";
        // A privacy link with a query gets a separator like every other link.
        QTest::newRow("privacy query en") << "privacy_policy_link" << QByteArray("https://x.org/p?v=2") << false
                                          << "https://x.org/p?v=2&lang=en";
        QTest::newRow("privacy missing en") << "privacy_policy_link" << QByteArray() << false
                                            << "https://www.rilo.invalid/privacy?lang=en";
        QTest::newRow("terms plain en") << "service_protocol_link" << QByteArray("https://x.org/t") << false
                                        << "https://x.org/t?lang=en";
        QTest::newRow("terms missing zh") << "service_protocol_link" << QByteArray() << true
                                          << "https://www.rilo.invalid/terms";
        QTest::newRow("site query en") << "app_offical_website" << QByteArray("https://x.org/?a=1") << false
                                       << "https://x.org/?a=1&lang=en";
        QTest::newRow("site missing en") << "app_offical_website" << QByteArray() << false
                                         << "https://www.rilo.invalid?lang=en";
        QTest::newRow("site missing zh") << "app_offical_website" << QByteArray() << true
                                         << "https://www.rilo.invalid";
        // The purchase link is the exception: it stays without a language in English too, both as
        // a fallback and when configured.
        QTest::newRow("purchase missing en") << "purchase_question_link" << QByteArray() << false
                                             << "https://www.rilo.invalid/purchase/question";
        QTest::newRow("purchase configured en") << "purchase_question_link" << QByteArray("https://q.org/?a") << false
                                                << "https://q.org/?a";
        // The invite domain has no fallback and stays empty when it is not configured.
        QTest::newRow("invite missing") << "invite_domain" << QByteArray() << false << QString();
        QTest::newRow("invite configured") << "invite_domain" << QByteArray("meet.example.org") << false
                                           << "meet.example.org";
        QTest::newRow("copyright missing") << "copyright_en_string" << QByteArray() << true << "Copyright Rilo";
        QTest::newRow("copyright configured") << "copyright_en_string" << QByteArray("(c) X") << false << "(c) X";
    }

    void links()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, configured);
        QFETCH(bool, chinese);
        QFETCH(QString, expected);
        // The language must be set before the getter runs, as it decides whether the parameter is
        // added.
        chooseLanguage(chinese);
        KivoAppDCTesting::setPreferenceConfig(key, configured.isEmpty() ? QByteArray() : configured);
        QString actual;
        if (key == QLatin1String("pricing_link"))
            actual = m_preference->pricingLink();
        else if (key == QLatin1String("privacy_policy_link"))
            actual = m_preference->privacyPolicyLink();
        else if (key == QLatin1String("service_protocol_link"))
            actual = m_preference->serviceProtocolLink();
        else if (key == QLatin1String("app_offical_website"))
            actual = m_preference->officialWebsite();
        else if (key == QLatin1String("purchase_question_link"))
            actual = m_preference->purchaseQuestionLink();
        else if (key == QLatin1String("invite_domain"))
            actual = m_preference->inviteDomain();
        else
            actual = m_preference->copyrightText();
        QCOMPARE(actual, expected);
    }

    void localizedTextFollowsTheLanguage()
    {
        // Traditional Chinese counts as Chinese, whatever the system's language; Japanese does not.
        const QPair<QString, QString> texts(QStringLiteral("中文"), QStringLiteral("English"));
        KivoTestStart::startAppMiscService();
        KivoSettingsModel *settings = kivoSettingsModel();
        QVERIFY(settings);
        // The order alternates between Chinese (1, 0) and other languages (3, 2), so each step has
        // to change the result and a text kept from the step before would be noticed.
        for (int index : {1, 3, 0, 2}) {
            settings->setCurrentLanguage(index);
            QCOMPARE(m_preference->localizedText(texts),
                     index == 0 || index == 1 ? QStringLiteral("中文") : QStringLiteral("English"));
        }
        // Chinese is chosen right before the model goes away, so the English text that follows
        // cannot be left over from the last language.
        settings->setCurrentLanguage(0);
        KivoCoreService::instance()->uninitAppMiscService();
        // Without a settings model the texts are English.
        QCOMPARE(m_preference->localizedText(texts), QStringLiteral("English"));
    }

    void guestUserAndSwitches()
    {
        // The guest set in the library is what the getters return until setDefaultUserInfo()
        // replaces it.
        KivoAppDCTesting::setGuestUser(QStringLiteral("guest_1"), QStringLiteral("Guest 1"), 1);
        QCOMPARE(m_preference->defaultUserId(), QStringLiteral("guest_1"));
        QCOMPARE(m_preference->defaultUserName(), QStringLiteral("Guest 1"));
        m_preference->setDefaultUserInfo(QStringLiteral("u7"), QStringLiteral("名字"), 2);
        QCOMPARE(m_preference->defaultUserId(), QStringLiteral("u7"));
        QCOMPARE(m_preference->defaultUserName(), QStringLiteral("名字"));

        // 0x81 is 128 + 1. The argument of isFeatureEnabled() is the mask itself, not a bit
        // number, so 1 and 128 are on and 2 is off.
        KivoAppDCTesting::setFeatureBits(0x81);
        QVERIFY(m_preference->isFeatureEnabled(1));
        QVERIFY(m_preference->isFeatureEnabled(128));
        QVERIFY(!m_preference->isFeatureEnabled(2));

        QVERIFY(m_preference->isMultiScreenSupported());
        QVERIFY(!m_preference->isRoomJoinStartMode());
        QVERIFY(m_preference->isTokenAuth());
        QVERIFY(m_preference->isFollowSharing());
    }

    void roomConfigFollowsTheCurrentMeeting()
    {
        const QString key = QStringLiteral("video_fps");
        // The engine has the value 24 from the start, so getting 15 outside a meeting shows that
        // the default is used on purpose and not for want of a value.
        KivoRoomEngineTesting::instance()->setRoomConfig(key, 24);
        // No room service, then a room service outside a meeting: the defaults.
        QCOMPARE(m_preference->getRoomConfig(key, 15), QVariant(15));
        KivoCoreService::instance()->initRoomService();
        QVERIFY(KivoCoreService::instance()->roomService());
        QCOMPARE(m_preference->getRoomConfig(key, 15), QVariant(15));

        // In a meeting: the meeting's value; keys it does not configure keep their defaults.
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        // The default passed in is 15, so 24 can only come from the engine.
        QCOMPARE(m_preference->getRoomConfig(key, 15).toInt(), 24);
        QCOMPARE(m_preference->getRoomConfig(QStringLiteral("max_file_size"), 7).toInt(), 7);

        // The engine's value was not removed, so the return to 15 comes from leaving the meeting
        // alone.
        KivoTestRoom::leave();
        QCOMPARE(m_preference->getRoomConfig(key, 15), QVariant(15));
    }

    void appIdAndSign()
    {
        // Not configured: 0 and empty.
        QCOMPARE(m_preference->appId(), 0u);
        QVERIFY(m_preference->appSign().isEmpty());

        // The 0 and the empty text read above were not cached, so values configured later are
        // still picked up. Once a real value has been read, it stays.
        writeDeployment("app_id_cipher=" + cipherHex("1234567") + "\napp_sign_cipher=" + cipherHex("s1gn") + "\n");
        QCOMPARE(m_preference->appId(), 1234567u);
        QCOMPARE(m_preference->appSign(), QStringLiteral("s1gn"));
        // Cached: later changes of the settings do not matter.
        writeDeployment(QByteArray());
        QCOMPARE(m_preference->appId(), 1234567u);
        QCOMPARE(m_preference->appSign(), QStringLiteral("s1gn"));
    }

    void undecipherableIdIsNotConfigured()
    {
        // These are 32 hex digits, 16 bytes, so the text has the form of one cipher block. What
        // cannot be deciphered to an id reads as 0, the same as no id at all.
        writeDeployment("app_id_cipher=00112233445566778899aabbccddeeff\n");
        QCOMPARE(m_preference->appId(), 0u);
    }

    void shareLinkReplies()
    {
        // The private object is a QObject child of the service, which is how the test reaches its
        // pending requests and its signal.
        auto *d = m_preference->findChild<KivoPreferencePrivate *>();
        QVERIFY(d);
        QObject caller;
        QStringList links;
        // Writes each call as link:error, so ":1" is an empty link with error 1, and a success
        // ends in ":0".
        auto record = [&links](QString link, int error) { links << QStringLiteral("%1:%2").arg(link).arg(error); };
        d->pendingShareLinks.insert(5, {&caller, record});
        d->pendingShareLinks.insert(6, {&caller, record});
        d->pendingShareLinks.insert(7, {&caller, record});
        // Request 5 has a callback as well, but is marked as the room's own. That no entry for it
        // appears in the list shows that the callback is passed over.
        d->roomShareLinkRequest = 5;

        // The room's own request only updates the room's link.
        emit d->preferenceEvent(5, 0, KivoPreferencePrivate::KeyShareLink, QStringLiteral("https://l/5"));
        // A failed reply answers its caller with an empty link and the code.
        emit d->preferenceEvent(6, 1, KivoPreferencePrivate::KeyShareLink, QStringLiteral("ignored"));
        // Lets replies that wait in the event loop reach their callers before the checks.
        QCoreApplication::processEvents();
        QCOMPARE(d->roomShareLink, QStringLiteral("https://l/5"));
        QCOMPARE(links, QStringList{QStringLiteral(":1")});
        // An answered request is taken out of the pending ones, after a failure too.
        QVERIFY(!d->pendingShareLinks.contains(6));

        // Request 7 is answered twice. The first reply uses up its entry, so the second finds no
        // callback and is logged, and the list holds the link just once.
        emit d->preferenceEvent(7, 0, KivoPreferencePrivate::KeyShareLink, QStringLiteral("https://l/7"));
        KivoLogCapture log;
        emit d->preferenceEvent(7, 0, KivoPreferencePrivate::KeyShareLink, QStringLiteral("https://l/7"));
        QCoreApplication::processEvents();
        QCOMPARE(links, (QStringList{QStringLiteral(":1"), QStringLiteral("https://l/7:0")}));
        QVERIFY(log.contains(QStringLiteral("CALLBACK IS NOT FOUND!!!")));
    }

    void versionLine()
    {
        KivoLogCapture log;
        // The capture has to exist before this call, since the version line is written during it.
        m_preference->initialize();
        QVERIFY(log.contains(QStringLiteral("[Preference][KivoPreference::initialize] ######## appdc version: ")));
    }
};

QTEST_MAIN(TestKivoPreference)
#include "tst_kivopreference.moc"
