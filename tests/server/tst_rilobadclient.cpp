// A bad client against the rilo-server program on 127.0.0.1 while two members hold a meeting:
// a table of wrong, oversized, out-of-order and unauthorised messages, each answered with its
// refusal or the close of that connection only; connections past the per-address limit are
// refused; then a seeded random mix of messages (RILO_BADCLIENT_SEED picks another seed), each
// answered or closing its connection. The server never stops, and after every case the two
// members still get each other's chat.
#include "platform/kivoappdc/kivoappdccalls.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/riloroomcore/riloroom.h"
#include "tests/support/kivoserverlistening.h"
#include "tests/support/kivotestwireclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Client = KivoTestWireClient;

// The bad member: a third account of the seeded company.
constexpr quint32 kMallory = 10006;
const char kMalloryMail[] = "eve@rilo.invalid";
// Limits the program is started with.
constexpr int kFrameBytes = 64 * 1024;
constexpr int kPerAddress = 12;
// Messages of the random mix.
constexpr int kMixMessages = 400;

// How a case's connection starts.
enum class Start { Open, Greeted, SignedIn, InRoom };
// What it expects: a refusal with this code (kClosed: the connection's close with `close`).
constexpr int kClosed = 1;
constexpr int kAnyError = 2;

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray request(qint64 id, const QString &call, const QJsonArray &args)
{
    return compact({{QStringLiteral("id"), id}, {QStringLiteral("call"), call}, {QStringLiteral("args"), args}});
}

QByteArray intent(qint64 id, const QString &call, const QJsonObject &fields)
{
    return request(id, call, QJsonArray{fields});
}

// A random JSON value, nested up to `depth`, strings up to `longest` characters.
QJsonValue randomValue(QRandomGenerator &random, int depth, int longest)
{
    switch (random.bounded(depth > 0 ? 8 : 5)) {
    case 0:
        return QJsonValue();
    case 1:
        return random.bounded(2) == 1;
    case 2: {
        const double numbers[] = {0, -1, 1, 10002, 10003, 4294967296.0, 1e300, -1e300, 0.5, 9007199254740993.0};
        return numbers[random.bounded(int(std::size(numbers)))];
    }
    case 3:
    case 4: {
        const QStringList words = {QStringLiteral("10002"), QStringLiteral("10003"), QStringLiteral("10006"),
                                   QStringLiteral("mute_all"), QStringLiteral("locked"), QStringLiteral("{\"cmd\":\"1\",\"data\":{}}"),
                                   QString(), QStringLiteral("\\u0000"), QStringLiteral("../../etc/passwd")};
        if (random.bounded(3) == 0)
            return words.at(random.bounded(words.size()));
        return QString(random.bounded(longest + 1), QChar(0x20 + random.bounded(0x3000)));
    }
    case 5:
    case 6: {
        QJsonObject o;
        const QStringList keys = {QStringLiteral("room"), QStringLiteral("user"), QStringLiteral("text"), QStringLiteral("mute"),
                                  QStringLiteral("key"), QStringLiteral("value"), QStringLiteral("content"), QStringLiteral("to"),
                                  QStringLiteral("from"), QStringLiteral("canvas"), QStringLiteral("item"), QStringLiteral("id")};
        for (int i = random.bounded(5); i > 0; --i)
            o.insert(keys.at(random.bounded(keys.size())), randomValue(random, depth - 1, longest));
        return o;
    }
    default: {
        QJsonArray a;
        for (int i = random.bounded(4); i > 0; --i)
            a.append(randomValue(random, depth - 1, longest));
        return a;
    }
    }
}

} // namespace

class TestRiloBadClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusedCase_data();
    void refusedCase();
    void unauthorisedInTheMeeting();
    void connectionsPastTheAddressLimit();
    void randomMix();

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QUrl m_url;
    QString m_meeting;
    std::unique_ptr<Client> m_alice;
    std::unique_ptr<Client> m_bob;
    int m_chats = 0;

    // A new connection (saying hello when `greet`) and its first message (*first).
    std::unique_ptr<Client> connect(bool greet, QJsonObject *first);
    // A connection started as far as `start` says; null (with a failed check) when it cannot be.
    std::unique_ptr<Client> open(Start start);
    bool signIn(Client &client, const char *mail);
    // Closes the connections and waits until each has closed.
    static void closeAll(std::vector<std::unique_ptr<Client>> &clients);
    // The two members exchange a chat line each way, and the server still runs.
    void meetingGoesOn();
    // Sends one frame and waits for the connection's next answer (a message without "push") or
    // its close; the answer (empty when it closed).
    static QJsonObject answerTo(Client &client, const QByteArray &frame, bool *closed);
};

bool TestRiloBadClient::signIn(Client &client, const char *mail)
{
    return client.code(QStringLiteral("kivo_appdc_user_login_by_mail"),
                       {QString::fromLatin1(mail), QString::fromLatin1(Client::kPassword)}) == 0;
}

void TestRiloBadClient::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString store = m_dir.filePath(QStringLiteral("store"));
    QVERIFY(QDir().mkpath(store));
    // The store the program runs on: seeded, with passwords for the two members and the bad one.
    QVERIFY2(KivoLocalBackend::open(store), qPrintable(KivoLocalBackend::openError()));
    QVERIFY(Client::givePasswords());
    const QByteArray salt = KivoLocalBackend::newSalt();
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("UPDATE members SET pwd_salt = ?, pwd_hash = ? WHERE id = ?"),
                                   {QString::fromLatin1(salt),
                                    QString::fromLatin1(KivoLocalBackend::passwordHash(QString::fromLatin1(Client::kPassword), salt)),
                                    kMallory}));
    KivoLocalBackend::close();
    const QString config = m_dir.filePath(QStringLiteral("rilo-server.ini"));
    QFile ini(config);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[server]\nmax_frame_bytes=%1\nconnections_per_address=%2\n").arg(kFrameBytes).arg(kPerAddress).toUtf8());
    ini.close();
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral(RILO_SERVER_PROGRAM),
                   {QStringLiteral("--config"), config, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                    QStringLiteral("--store"), store, QStringLiteral("--log"), m_dir.filePath(QStringLiteral("server.log"))});
    QVERIFY(m_server.waitForStarted());
    QByteArray said;
    m_url = kivoServerListeningUrl(m_server, 30000, &said);
    QVERIFY2(!m_url.isEmpty(), said.constData());

    // Alice schedules a meeting with Bob; both are in it.
    m_alice = std::make_unique<Client>();
    m_bob = std::make_unique<Client>();
    QVERIFY(!m_alice->connectTo(m_url).isEmpty());
    QVERIFY(!m_bob->connectTo(m_url).isEmpty());
    QVERIFY(signIn(*m_alice, Client::kAliceMail));
    QVERIFY(signIn(*m_bob, Client::kBobMail));
    m_meeting = m_alice->scheduleMeetingWithBob(QStringLiteral("Held against a bad client"));
    QVERIFY(!m_meeting.isEmpty());
    for (Client *member : {m_alice.get(), m_bob.get()})
        QCOMPARE(member->code(QStringLiteral("room_join"), {QVariantMap{{QStringLiteral("room"), m_meeting}}}), 0);
    meetingGoesOn();
}

void TestRiloBadClient::cleanupTestCase()
{
    m_alice.reset();
    m_bob.reset();
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        QVERIFY(m_server.waitForFinished(20000));
        QCOMPARE(m_server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_server.exitCode(), 0);
    }
}

void TestRiloBadClient::meetingGoesOn()
{
    QCOMPARE(m_server.state(), QProcess::Running);
    const auto chatReaches = [this](Client &from, Client &to) {
        const QString text = QStringLiteral("line %1").arg(++m_chats);
        if (from.code(QStringLiteral("room_chat"), {QVariantMap{{QStringLiteral("text"), text}}}) != 0)
            return false;
        return !to.waitFor([&](const QJsonObject &o) {
                      return o.value(QStringLiteral("event")).toString() == QLatin1String("chat")
                          && o.value(QStringLiteral("message")).toObject().value(QStringLiteral("text")).toString() == text;
                  }).isEmpty();
    };
    QVERIFY(chatReaches(*m_alice, *m_bob));
    QVERIFY(chatReaches(*m_bob, *m_alice));
    QVERIFY(!m_alice->closed && !m_bob->closed);
}

std::unique_ptr<Client> TestRiloBadClient::connect(bool greet, QJsonObject *first)
{
    auto client = std::make_unique<Client>();
    QSignalSpy connected(&client->socket, &QWebSocket::connected);
    client->socket.open(m_url);
    if (!connected.wait(Client::kWaitMs))
        return nullptr;
    if (greet)
        client->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::hello()));
    // The hello's answer, or the refusal a connection past the address's limit gets at once.
    if (greet && first)
        *first = client->waitFor([](const QJsonObject &o) {
            return o.contains(QStringLiteral("hello")) || o.contains(QStringLiteral("error"));
        });
    return client;
}

std::unique_ptr<Client> TestRiloBadClient::open(Start start)
{
    std::unique_ptr<Client> client;
    // Connections of earlier cases may still be closing at the server: a refusal for the
    // address's limit is waited out (each try ends with the refused connection's close).
    for (int tries = 0; tries < 50 && !client; ++tries) {
        QJsonObject first;
        auto attempt = connect(start != Start::Open, &first);
        if (!attempt)
            return nullptr;
        if (start == Start::Open)
            return attempt;
        if (first.value(QStringLiteral("error")).toInt() == KIVO_APPDC_ERR_BUSY) {
            (void)QTest::qWaitFor([&] { return attempt->closed; }, Client::kWaitMs);
            continue;
        }
        if (first.value(QStringLiteral("server")).toString().isEmpty())
            return nullptr;
        client = std::move(attempt);
    }
    if (!client || start == Start::Greeted)
        return client;
    if (!signIn(*client, kMalloryMail))
        return nullptr;
    if (start == Start::SignedIn)
        return client;
    if (client->code(QStringLiteral("room_join"), {QVariantMap{{QStringLiteral("room"), m_meeting}}}) != 0)
        return nullptr;
    return client;
}

void TestRiloBadClient::closeAll(std::vector<std::unique_ptr<Client>> &clients)
{
    for (const auto &c : clients) {
        if (c)
            c->socket.close();
    }
    for (const auto &c : clients) {
        if (c)
            (void)QTest::qWaitFor([&] { return c->closed; }, Client::kWaitMs);
    }
    clients.clear();
}

QJsonObject TestRiloBadClient::answerTo(Client &client, const QByteArray &frame, bool *closed)
{
    // The answer to this frame carries its id (a frame whose id is no number, or that is no JSON,
    // gets an answer with none): an answer to an earlier request is not taken for it.
    const auto idOf = [](const QJsonValue &id) { return id.isDouble() ? id : QJsonValue(QJsonValue::Null); };
    const QJsonValue id = idOf(QJsonDocument::fromJson(frame).object().value(QStringLiteral("id")));
    const int before = client.received.size();
    client.socket.sendTextMessage(QString::fromUtf8(frame));
    QJsonObject answer;
    (void)QTest::qWaitFor([&] {
        for (int i = before; i < client.received.size(); ++i) {
            const QJsonObject &o = client.received.at(i);
            if (!o.contains(QStringLiteral("push")) && idOf(o.value(QStringLiteral("id"))) == id) {
                answer = client.received.at(i);
                return true;
            }
        }
        return client.closed;
    }, Client::kWaitMs);
    *closed = answer.isEmpty() && client.closed;
    return answer;
}

void TestRiloBadClient::refusedCase_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("error");     // the refusal's code, kAnyError, or kClosed
    QTest::addColumn<int>("closeCode"); // with kClosed (or a refusal that closes too): the close code, else 0

    const int open = int(Start::Open), greeted = int(Start::Greeted), signedIn = int(Start::SignedIn), inRoom = int(Start::InRoom);
    const int bad = KIVO_APPDC_ERR_BAD_ARGUMENT;
    const QString huge(kFrameBytes, QLatin1Char('x'));
    // Out of order.
    QTest::newRow("request before hello") << open << request(1, QStringLiteral("kivo_appdc_user_login"), {})
                                          << KIVO_APPDC_ERR_PROTOCOL << int(QWebSocketProtocol::CloseCodeProtocolError);
    QTest::newRow("hello of another major version") << open << QByteArray("{\"hello\":\"rilo\",\"version\":\"7.0\"}")
                                                    << KIVO_APPDC_ERR_PROTOCOL << int(QWebSocketProtocol::CloseCodeProtocolError);
    QTest::newRow("second hello") << greeted << KivoAppDCWire::hello() << bad << 0;
    QTest::newRow("chat before joining") << signedIn << intent(2, QStringLiteral("room_chat"), {{"text", "early"}})
                                         << RiloRoom::kNotInRoom << 0;
    QTest::newRow("admit before joining") << signedIn << intent(2, QStringLiteral("room_admit"), {{"user", "10003"}})
                                          << RiloRoom::kNotInRoom << 0;
    QTest::newRow("leave before joining") << signedIn << intent(2, QStringLiteral("room_leave"), {}) << RiloRoom::kNotInRoom << 0;
    // Wrong.
    QTest::newRow("not JSON") << greeted << QByteArray("hello server") << bad << 0;
    QTest::newRow("cut off") << greeted << request(3, QStringLiteral("room_chat"), {}).left(20) << bad << 0;
    QTest::newRow("array") << greeted << QByteArray("[1,2,3]") << bad << 0;
    QTest::newRow("id as text") << greeted << QByteArray("{\"id\":\"4\",\"call\":\"kivo_appdc_user_login\",\"args\":[]}") << bad << 0;
    QTest::newRow("id with a fraction") << greeted << QByteArray("{\"id\":4.5,\"call\":\"kivo_appdc_user_login\",\"args\":[]}") << bad << 0;
    QTest::newRow("id too large") << greeted << QByteArray("{\"id\":1e300,\"call\":\"kivo_appdc_user_login\",\"args\":[]}") << bad << 0;
    QTest::newRow("id of zero") << signedIn << request(0, QStringLiteral("kivo_appdc_user_get_self_info"), {}) << bad << 0;
    QTest::newRow("no call") << greeted << QByteArray("{\"id\":5,\"args\":[]}") << bad << 0;
    QTest::newRow("args no array") << greeted << QByteArray("{\"id\":6,\"call\":\"kivo_appdc_user_login\",\"args\":{}}") << bad << 0;
    QTest::newRow("unknown call") << signedIn << request(7, QStringLiteral("kivo_appdc_take_over"), {}) << KIVO_APPDC_ERR_NOT_AVAILABLE << 0;
    QTest::newRow("unknown intent") << inRoom << intent(8, QStringLiteral("room_take_over"), {}) << RiloRoom::kInvalidParam << 0;
    QTest::newRow("intent of two objects") << inRoom << request(9, QStringLiteral("room_chat"), {QJsonObject{}, QJsonObject{}})
                                           << RiloRoom::kInvalidParam << 0;
    QTest::newRow("meeting of garbage") << signedIn << request(10, QStringLiteral("kivo_appdc_conference_create"), {QStringLiteral("{]")})
                                        << kAnyError << 0;
    QTest::newRow("join of no meeting") << signedIn << intent(11, QStringLiteral("room_join"), {{"room", "no-such-meeting"}})
                                        << RiloRoom::kNotFound << 0;
    // Oversized.
    QTest::newRow("frame over the limit") << greeted << request(12, QStringLiteral("room_chat"), {huge}) << kClosed
                                          << int(QWebSocketProtocol::CloseCodeTooMuchData);
    QTest::newRow("chat line too long") << inRoom << intent(13, QStringLiteral("room_chat"), {{"text", QString(RiloRoom::kMaxChatChars + 1, 'y')}})
                                        << RiloRoom::kInvalidParam << 0;
    QTest::newRow("command too long") << inRoom
                                      << intent(14, QStringLiteral("room_command"),
                                                {{"content", QStringLiteral("{\"cmd\":\"1\",\"data\":\"%1\"}").arg(QString(RiloRoom::kMaxCommandChars, 'z'))}})
                                      << RiloRoom::kInvalidParam << 0;
    // Unauthorised.
    QTest::newRow("schedule without a session") << greeted << request(15, QStringLiteral("kivo_appdc_conference_schedule_query"), {QStringLiteral("{}")})
                                                << KIVO_APPDC_ERR_NOT_SIGNED_IN << 0;
    QTest::newRow("join without a session") << greeted << intent(16, QStringLiteral("room_join"), {{"room", "1"}})
                                            << KIVO_APPDC_ERR_NOT_SIGNED_IN << 0;
    // Media reports of a member without a media grant (this server has no media server).
    QTest::newRow("id taken of no grant") << inRoom << intent(17, QStringLiteral("room_media_taken"), {{"id", 1e300}})
                                          << RiloRoom::kNoPermission << 0;
    QTest::newRow("id taken named as text") << inRoom << intent(18, QStringLiteral("room_media_taken"), {{"id", "1"}})
                                            << RiloRoom::kNoPermission << 0;
    QTest::newRow("publishing of no grant") << inRoom << intent(19, QStringLiteral("room_media_publishing"), {{"id", -1}})
                                            << RiloRoom::kNoPermission << 0;
    QTest::newRow("session of someone else") << open
                                             << KivoAppDCWire::hello(KivoAppDCWire::version(), QStringLiteral("0123456789abcdef0123456789abcdef"))
                                             << 0 << 0;
}

void TestRiloBadClient::refusedCase()
{
    QFETCH(int, start);
    QFETCH(QByteArray, frame);
    QFETCH(int, error);
    QFETCH(int, closeCode);
    const std::unique_ptr<Client> client = open(Start(start));
    QVERIFY(client);
    bool closed = false;
    const QJsonObject answer = answerTo(*client, frame, &closed);
    if (error == kClosed) {
        QVERIFY(closed);
    } else {
        QVERIFY2(!answer.isEmpty(), frame.left(200).constData());
        const int code = answer.value(QStringLiteral("error")).toInt();
        if (error == kAnyError)
            QVERIFY2(code != 0, qPrintable(QString::fromUtf8(compact(answer))));
        else
            QCOMPARE(code, error);
        // A hello with a session that is not one is a plain hello: not signed in.
        if (answer.contains(QStringLiteral("hello")) && error == 0)
            QCOMPARE(answer.value(QStringLiteral("signed_in")).toBool(), false);
    }
    if (closeCode != 0) {
        QTRY_VERIFY_WITH_TIMEOUT(client->closed, 5000);
        QCOMPARE(int(client->socket.closeCode()), closeCode);
    } else {
        QVERIFY(!client->closed);
    }
    meetingGoesOn();
}

void TestRiloBadClient::unauthorisedInTheMeeting()
{
    const std::unique_ptr<Client> mallory = open(Start::InRoom);
    QVERIFY(mallory);
    const QString alice = QString::number(Client::kAlice);
    const QString bob = QString::number(Client::kBob);
    struct Row
    {
        QString call;
        QJsonObject fields;
    };
    const QList<Row> rows{{QStringLiteral("room_mute"), {{"user", alice}, {"mute", true}}},
                          {QStringLiteral("room_kick"), {{"user", bob}}},
                          {QStringLiteral("room_end"), {}},
                          {QStringLiteral("room_assistant"), {{"user", QString::number(kMallory)}, {"set", true}}},
                          {QStringLiteral("room_control"), {{"key", "locked"}, {"value", true}}},
                          {QStringLiteral("room_permissions"), {{"user", bob}, {"permissions", 3}}}};
    for (const Row &row : rows) {
        bool closed = false;
        const QJsonObject answer = answerTo(*mallory, intent(mallory->nextId++, row.call, row.fields), &closed);
        QVERIFY2(answer.value(QStringLiteral("error")).toInt() == RiloRoom::kNoPermission, qPrintable(row.call));
    }
    // Chat in another's name is the sender's own.
    bool closed = false;
    QCOMPARE(answerTo(*mallory, intent(mallory->nextId++, QStringLiteral("room_chat"), {{"text", "from alice"}, {"from", alice}}), &closed)
                 .value(QStringLiteral("error")).toInt(),
             0);
    const QJsonObject heard = m_bob->waitFor([](const QJsonObject &o) {
        return o.value(QStringLiteral("message")).toObject().value(QStringLiteral("text")).toString() == QLatin1String("from alice");
    });
    QCOMPARE(heard.value(QStringLiteral("message")).toObject().value(QStringLiteral("from")).toString(), QString::number(kMallory));
    meetingGoesOn();
}

void TestRiloBadClient::connectionsPastTheAddressLimit()
{
    // The two members hold two of the address's connections; the others are opened until the
    // server refuses one (connections of earlier cases may still be closing there).
    std::vector<std::unique_ptr<Client>> held;
    QJsonObject said;
    for (int i = 0; i < kPerAddress && said.isEmpty(); ++i) {
        QJsonObject first;
        auto client = connect(true, &first);
        QVERIFY(client);
        if (first.value(QStringLiteral("error")).toInt() == KIVO_APPDC_ERR_BUSY) {
            said = first;
            QTRY_VERIFY_WITH_TIMEOUT(client->closed, 5000);
            QCOMPARE(client->socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        } else {
            QVERIFY(!first.value(QStringLiteral("server")).toString().isEmpty());
            held.push_back(std::move(client));
        }
    }
    QVERIFY2(!said.isEmpty(), "no connection was refused");
    QVERIFY(held.size() <= size_t(kPerAddress - 2));
    QCOMPARE(said.value(QStringLiteral("text")).toString(),
             QStringLiteral("too many connections from 127.0.0.1: at most %1 at a time").arg(kPerAddress));
    // The connections let in are served.
    for (const auto &client : held)
        QCOMPARE(client->code(QStringLiteral("kivo_appdc_conference_schedule_query"), {QStringLiteral("{}")}),
                 KIVO_APPDC_ERR_NOT_SIGNED_IN);
    closeAll(held);
    meetingGoesOn();
}

void TestRiloBadClient::randomMix()
{
    const QByteArray seedText = qgetenv("RILO_BADCLIENT_SEED");
    const quint32 seed = seedText.isEmpty() ? 20261216u : seedText.toUInt();
    qInfo("seed %u (RILO_BADCLIENT_SEED)", seed);
    QRandomGenerator random(seed);
    QStringList calls = KivoAppDCCalls::names();
    const QStringList intents = {QStringLiteral("room_join"), QStringLiteral("room_leave"), QStringLiteral("room_chat"),
                                 QStringLiteral("room_chat_history"), QStringLiteral("room_command"), QStringLiteral("room_mute"),
                                 QStringLiteral("room_video"), QStringLiteral("room_control"), QStringLiteral("room_kick"),
                                 QStringLiteral("room_admit"), QStringLiteral("room_end"), QStringLiteral("room_module_create"),
                                 QStringLiteral("room_canvas_put"), QStringLiteral("room_canvas_get"), QStringLiteral("room_layout"),
                                 QStringLiteral("room_media_taken"), QStringLiteral("room_media_publishing")};
    // The bad member's own sign-out would only end its session.
    calls.removeAll(QStringLiteral("kivo_appdc_user_logout"));
    // Calls that get no answer by their nature: told and forgotten, or answered when an order
    // is paid. They are sent, but not waited for.
    const QStringList unanswered = {QStringLiteral("kivo_appdc_conference_save_selection"),
                                    QStringLiteral("kivo_appdc_conference_delete_room_history"),
                                    QStringLiteral("kivo_appdc_order_query_cancel"), QStringLiteral("kivo_appdc_order_query")};
    // Three bad connections: one in the meeting, one that never signs in, one that has not
    // said hello (most of what it sends closes it: a new one takes its place).
    std::vector<std::unique_ptr<Client>> bad;
    const Start starts[] = {Start::InRoom, Start::Greeted, Start::Open};
    for (const Start s : starts) {
        bad.push_back(open(s));
        QVERIFY(bad.back());
    }
    // The one with a session (the others are answered "not signed in").
    const Client *const signedIn = bad.front().get();
    int answered = 0;
    int reopened = 0;
    for (int n = 0; n < kMixMessages; ++n) {
        const size_t which = size_t(random.bounded(int(bad.size())));
        if (!bad[which] || bad[which]->closed) {
            bad[which] = open(Start::Open);
            ++reopened;
            QVERIFY(bad[which]);
        }
        Client &client = *bad[which];
        QByteArray frame;
        const int kind = random.bounded(10);
        const qint64 id = client.nextId++;
        if (kind < 4) {
            QJsonObject fields = randomValue(random, 2, 64).toObject();
            if (random.bounded(2) == 0)
                fields.insert(QStringLiteral("room"), m_meeting);
            frame = intent(id, intents.at(random.bounded(intents.size())), fields);
        } else if (kind < 7) {
            QJsonArray args;
            for (int i = random.bounded(5); i > 0; --i)
                args.append(randomValue(random, 2, 256));
            frame = request(id, calls.at(random.bounded(calls.size())), args);
        } else if (kind == 7) {
            // A valid request cut short or with bytes changed.
            frame = intent(id, QStringLiteral("room_chat"), {{"text", "cut"}});
            frame = frame.left(random.bounded(frame.size()));
            if (!frame.isEmpty())
                frame[random.bounded(frame.size())] = char(random.bounded(256));
        } else if (kind == 8) {
            QJsonObject o = randomValue(random, 3, 64).toObject();
            o.insert(QStringLiteral("id"), randomValue(random, 0, 8));
            o.insert(QStringLiteral("call"), randomValue(random, 0, 8));
            frame = compact(o);
        } else {
            frame = compact({{QStringLiteral("hello"), QStringLiteral("rilo")},
                             {QStringLiteral("version"), randomValue(random, 0, 8)}});
        }
        if (unanswered.contains(QJsonDocument::fromJson(frame).object().value(QStringLiteral("call")).toString())
            && &client == signedIn) {
            client.socket.sendTextMessage(QString::fromUtf8(frame));
            continue;
        }
        bool closed = false;
        const QJsonObject answer = answerTo(client, frame, &closed);
        QVERIFY2(!answer.isEmpty() || closed, qPrintable(QStringLiteral("message %1 unanswered: %2").arg(n).arg(QString::fromUtf8(frame.left(300)))));
        answered += answer.isEmpty() ? 0 : 1;
        if (n % 100 == 99)
            meetingGoesOn();
    }
    qInfo("%d answered, %d connections closed and opened anew", answered, reopened);
    closeAll(bad);
    meetingGoesOn();
}

QTEST_GUILESS_MAIN(TestRiloBadClient)
#include "tst_rilobadclient.moc"
