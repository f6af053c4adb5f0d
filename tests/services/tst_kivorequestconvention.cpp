// The request convention with a small service whose "library" answers on a thread of its own.
#include "services/kivopendingtable.h"
#include "services/kivorequestsupport.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// A library that answers every request with the number 7 from its own thread; with
// answerBeforeReturn the answer is delivered (and the thread joined) before the request returns.
struct FakeLibrary
{
    using Callback = void (*)(KivoSeq seq, int error, const char *json, void *userData);
    // While this is null, answer() still starts its thread but delivers nothing. The service's
    // private object sets it together with userData on construction and clears both on
    // destruction.
    Callback callback = nullptr;
    void *userData = nullptr;
    // Zero stands for a refused request: request() then skips the answer and store() returns
    // false.
    KivoSeq nextSeq = 7;
    std::atomic<bool> answeredOffGuiThread{false};

    KivoSeq request(bool answerBeforeReturn, int error, const QByteArray &json)
    {
        const KivoSeq seq = nextSeq;
        // The answer can go out before the caller has even learned its number, which is the order
        // of events the convention has to survive.
        if (seq != 0 && answerBeforeReturn)
            answer(seq, error, json);
        return seq;
    }

    void answer(KivoSeq seq, int error, const QByteArray &json)
    {
        // The lambda holds its own copy of json, so the pointer given to the callback is valid
        // only while the callback runs. A receiver has to copy the text before it returns.
        std::thread worker([this, seq, error, json] {
            answeredOffGuiThread = QThread::currentThread() != qApp->thread();
            if (callback)
                callback(seq, error, json.constData(), userData);
        });
        // Joining fixes the order: once answer() returns, the callback has finished and its queued
        // signal is already waiting in the receiver's event queue.
        worker.join();
    }
};

// One instance serves every test, so only one service may be alive at a time: a second would take
// over the callback, and destroying either would clear it.
FakeLibrary g_library;

} // namespace

class KivoTestService;

class KivoTestServicePrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoTestServicePrivate(QObject *parent)
        : QObject(parent)
    {
        kivoRegisterServiceEventTypes();
        // The signal is emitted on the library's thread. Queuing it moves onTestEvent to the
        // thread this object lives in, so the table needs no lock here; a direct call would run
        // inside request(), before query() has stored the completion.
        connect(this, &KivoTestServicePrivate::testEvent, this, &KivoTestServicePrivate::onTestEvent,
                Qt::QueuedConnection);
        g_library.callback = &KivoTestServicePrivate::replyCallback;
        g_library.userData = this;
    }

    ~KivoTestServicePrivate() override
    {
        // A later answer then finds no callback instead of a pointer to a destroyed object.
        // Replies already queued are discarded by Qt along with their receiver.
        g_library.callback = nullptr;
        g_library.userData = nullptr;
    }

    static void replyCallback(KivoSeq seq, int error, const char *json, void *userData)
    {
        // The macro itself fills the first two %s with the module and the calling function, so
        // only the remaining values are passed.
        KIVO_LOG("Test", "[%s][%s] seq: %u, error: %d", seq, error);
        if (!userData)
            return;
        // The 3 is the key that onTestEvent accepts. fromUtf8() copies the text, which the queued
        // event needs because json is gone by the time it is delivered.
        emit static_cast<KivoTestServicePrivate *>(userData)->testEvent(seq, error, 3,
                                                                        QVariant(QString::fromUtf8(json)));
    }

    KivoPendingTable<QVariantMap> mapTable;
    // Counts runs of the parsing lambda, so that a test can tell a reply that was dropped unparsed
    // from one that was parsed and then dropped.
    int parseCount = 0;

signals:
    void testEvent(uint seq, int errorCode, int key, QVariant value);

private slots:
    void onTestEvent(uint seq, int errorCode, int key, QVariant value)
    {
        KIVO_LOG("Test", "[%s][%s] seq:%d, code:%d, key:%d", static_cast<int>(seq), errorCode, key);
        if (key != 3)
            return;
        // The parsing is passed as a function so that dispatch() can leave it out when nobody is
        // there to receive the values, as destroyedCallerIsDropped() checks.
        mapTable.dispatch(KIVO_LOG_SITE("Test"), seq, errorCode, [&] {
            ++parseCount;
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
            if (error.error != QJsonParseError::NoError)
                KIVO_LOG("Test", "[%s][%s] json parse error:%s", error.errorString().toUtf8().constData());
            // After a parse error the document is null and its object empty, so the completion
            // still runs, with an empty map.
            return std::make_tuple(document.object().toVariantMap());
        });
    }
};

class KivoTestService : public QObject
{
    Q_OBJECT

public:
    KivoTestService()
        : d(new KivoTestServicePrivate(this))
    {
    }

    bool query(bool answerBeforeReturn, int error, const QByteArray &json, QPointer<QObject> caller,
               std::function<void(int, QVariantMap)> callback)
    {
        // The number exists only after the request, so storing has to come second. An early answer
        // does no harm: its event cannot be handled until control returns to the event loop, and
        // by then the record is stored.
        const KivoSeq seq = g_library.request(answerBeforeReturn, error, json);
        if (!d->mapTable.store(seq, caller, std::move(callback))) {
            KIVO_LOG("Test", "[%s][%s] fail to query");
            return false;
        }
        return true;
    }

    KivoTestServicePrivate *d;
};

class TestKivoRequestConvention : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The library outlives each test, and some tests leave 8 or 0 here.
        g_library.nextSeq = 7;
        g_library.answeredOffGuiThread = false;
    }

    void answerBeforeReturnCompletesOnceOnGuiThread()
    {
        KivoLogCapture log;
        KivoTestService service;
        QObject caller;
        int calls = 0;
        QThread *completionThread = nullptr;
        QVariantMap received;
        int receivedError = -1;
        QVERIFY(service.query(true, 0, R"({"name":"a"})", &caller, [&](int error, QVariantMap map) {
            ++calls;
            completionThread = QThread::currentThread();
            received = map;
            receivedError = error;
        }));
        // Without this, the thread comparison below could pass although no thread was ever
        // crossed.
        QVERIFY(g_library.answeredOffGuiThread);
        // The library has answered, but the completion waits for the GUI thread's event loop.
        QCOMPARE(calls, 0);
        QVERIFY(service.d->mapTable.contains(7));
        QTRY_COMPARE(calls, 1);
        QCOMPARE(completionThread, qApp->thread());
        QCOMPARE(receivedError, 0);
        QCOMPARE(received.value("name").toString(), QStringLiteral("a"));
        QVERIFY(service.d->mapTable.isEmpty());

        // A second reply with 7 finds nothing.
        g_library.answer(7, 0, R"({"name":"b"})");
        QTRY_VERIFY(log.contains("CALLBACK IS NOT FOUND!!!"));
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
        // The line names onTestEvent because dispatch() logs under the site handed to it, not
        // under the table's own name.
        QCOMPARE(log.matching("CALLBACK IS NOT FOUND!!!").first(),
                 QStringLiteral("[WARN][Test][KivoTestServicePrivate::onTestEvent] CALLBACK IS NOT FOUND!!!"));
    }

    void errorReplyStillCompletes()
    {
        KivoTestService service;
        QObject caller;
        int receivedError = 0;
        int calls = 0;
        QVERIFY(service.query(true, 20001, "", &caller, [&](int error, QVariantMap) {
            ++calls;
            receivedError = error;
        }));
        QTRY_COMPARE(calls, 1);
        QCOMPARE(receivedError, 20001);
    }

    void destroyedCallerIsDropped()
    {
        KivoLogCapture log;
        KivoTestService service;
        bool ran = false;
        auto *caller = new QObject;
        caller->setObjectName("window");
        // With false the request stays unanswered, which leaves time to delete the caller before
        // the reply is sent by hand.
        QVERIFY(service.query(false, 0, "{}", caller, [&ran](int, QVariantMap) { ran = true; }));
        delete caller;
        g_library.answer(7, 0, "{}");
        QTRY_VERIFY(log.contains("CALLBACK IS NOT VALID!!!"));
        QCOMPARE(log.matching("CALLBACK IS NOT VALID!!!").first(),
                 QStringLiteral("[WARN][Test][KivoTestServicePrivate::onTestEvent] CALLBACK IS NOT VALID!!! caller is nullptr"));
        QVERIFY(!ran);
        QCOMPARE(service.d->parseCount, 0);
        QVERIFY(service.d->mapTable.isEmpty());
    }

    void emptyCompletionNamesTheLiveCaller()
    {
        KivoLogCapture log;
        KivoTestService service;
        QObject caller;
        caller.setObjectName("home_window");
        // An empty completion is accepted when stored and is reported only when its reply arrives;
        // the record is removed all the same.
        QVERIFY(service.query(false, 0, "{}", &caller, {}));
        g_library.answer(7, 0, "{}");
        QTRY_VERIFY(log.contains("CALLBACK IS NOT VALID!!! caller is home_window"));
        QVERIFY(service.d->mapTable.isEmpty());
    }

    void refusedRequestStoresNothing()
    {
        KivoLogCapture log;
        KivoTestService service;
        QObject caller;
        g_library.nextSeq = 0;
        bool ran = false;
        QVERIFY(!service.query(true, 0, "{}", &caller, [&ran](int, QVariantMap) { ran = true; }));
        QVERIFY(service.d->mapTable.isEmpty());
        QVERIFY(log.contains("[Test][KivoTestService::query] fail to query"));
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }

    void badJsonGivesEmptyValues()
    {
        KivoLogCapture log;
        KivoTestService service;
        QObject caller;
        // Filled beforehand, so that an empty map at the end proves the completion replaced it.
        QVariantMap received{{"x", 1}};
        int calls = 0;
        QVERIFY(service.query(true, 0, "not json", &caller, [&](int, QVariantMap map) {
            ++calls;
            received = map;
        }));
        QTRY_COMPARE(calls, 1);
        QVERIFY(received.isEmpty());
        QVERIFY(log.contains("json parse error:"));
    }

    void completionMaySendTheNextRequest()
    {
        KivoTestService service;
        QObject caller;
        QStringList order;
        QVERIFY(service.query(true, 0, R"({"step":1})", &caller, [&](int, QVariantMap first) {
            order << first.value("step").toString();
            // The second request needs a number of its own. It is stored while dispatch() is still
            // completing 7, so the table must allow a store from within a completion.
            g_library.nextSeq = 8;
            QVERIFY(service.query(true, 0, R"({"step":2})", &caller, [&](int, QVariantMap second) {
                order << second.value("step").toString();
            }));
        }));
        QTRY_COMPARE(order.size(), 2);
        QCOMPARE(order, (QStringList{"1", "2"}));
        QVERIFY(service.d->mapTable.isEmpty());
    }

    void silentTableAndReplacedRecord()
    {
        KivoLogCapture log;
        KivoPendingTable<> table;
        QCOMPARE(table.dispatch(KIVO_LOG_SITE("Entry"), 5, 0, [] { return std::tuple<>(); }, KivoMissingReply::Silent),
                 KivoDispatchResult::NotFound);
        QVERIFY(log.lines().isEmpty());

        // The same number stored twice keeps the later completion only.
        QObject caller;
        int first = 0;
        int second = 0;
        QVERIFY(table.store(5, &caller, [&first](int) { ++first; }));
        QVERIFY(table.store(5, &caller, [&second](int) { ++second; }));
        QCOMPARE(table.size(), 1);
        // Number 5 was stored twice but counts as one record, so this single dispatch leaves first
        // at 0 and second at 1.
        QCOMPARE(table.dispatchValues(KIVO_LOG_SITE("Entry"), 5, 0), KivoDispatchResult::Completed);
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
    }

    void replyQueuedForADestroyedServiceIsDiscarded()
    {
        QObject caller;
        bool ran = false;
        auto *service = new KivoTestService;
        QVERIFY(service->query(true, 0, "{}", &caller, [&ran](int, QVariantMap) { ran = true; }));
        delete service; // the queued reply dies with the private object
        QVERIFY(!g_library.callback);
        // Would deliver the reply if it were still queued, so ran staying false means that it was
        // discarded.
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }

    void destroyedTableCallsNothing()
    {
        QObject caller;
        bool ran = false;
        {
            // The inner scope destroys the table while record 9 is still pending; its completion
            // must be dropped, not called.
            KivoPendingTable<QString> table;
            QVERIFY(table.store(9, &caller, [&ran](int, QString) { ran = true; }));
        }
        QVERIFY(!ran);
    }
};

QTEST_MAIN(TestKivoRequestConvention)
#include "tst_kivorequestconvention.moc"
