/*
 * Checks the path of a log line from macro to receiver: the format's first two placeholders take
 * the module and the calling function's qualified name, the level tag is put in front where
 * needed, the text is cut to a maximum length, and the line goes to the sink of its level and to
 * an observer. The name derivation is also tested alone, on spellings from GCC and clang. Sinks
 * and observer are shared by the whole process, so a test that sets them also takes them out
 * before it ends.
 */
#include "platform/oscompat/kivolog.h"
#include "tests/support/kivologcapture.h"

#include <QSemaphore>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Logs from member functions inside an unnamed namespace, so the expected names have all three
// parts: namespace, class and function.
struct Sample
{
    void entry() { KIVO_LOG("CoreService", "[%s][%s] entry"); }
    void warn() { KIVO_LOG_WARN("Conference", "[WARN][%s][%s] CALLBACK IS NOT VALID!!! caller is nullptr"); }
    void error(int code) { KIVO_LOG_ERROR("Entry", "[%s][%s] error code: %d", code); }
};

} // namespace

class TestKivoLog : public QObject
{
    Q_OBJECT

private slots:
    void formatsModuleAndQualifiedName()
    {
        KivoLogCapture capture;
        Sample sample;
        sample.entry();
        sample.warn();
        sample.error(7);
        const QStringList lines = capture.lines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("[CoreService][{anonymous}::Sample::entry] entry"));
        // The format of warn() already begins with [WARN], and the tag appears once.
        QCOMPARE(lines.at(1),
                 QStringLiteral("[WARN][Conference][{anonymous}::Sample::warn] CALLBACK IS NOT VALID!!! caller is nullptr"));
        // The format of error() has no tag, so [ERROR] is put in front; the code 7 fills the third
        // placeholder, after module and name.
        QCOMPARE(lines.at(2), QStringLiteral("[ERROR][Entry][{anonymous}::Sample::error] error code: 7"));
    }

    void qualifiedNames_data()
    {
        QTest::addColumn<QString>("pretty");
        QTest::addColumn<QString>("name");
        QTest::newRow("member") << "void KivoCoreService::initRoomService()" << "KivoCoreService::initRoomService";
        QTest::newRow("static pointer") << "static KivoCoreService* KivoCoreService::instance()"
                                        << "KivoCoreService::instance";
        QTest::newRow("constructor") << "KivoCoreService::KivoCoreService(QObject*)"
                                     << "KivoCoreService::KivoCoreService";
        // The space and comma inside the angle brackets belong to the return type and must not be
        // taken for the start of the name.
        QTest::newRow("template return") << "QMap<unsigned int, int> Foo::bar(int) const" << "Foo::bar";
        // A lambda is reported under the function that contains it.
        QTest::newRow("lambda") << "Foo::bar(int)::<lambda()>" << "Foo::bar";
        QTest::newRow("free") << "int main(int, char**)" << "main";
        // clang's spellings: the anonymous namespace and lambdas come in parentheses before the
        // parameter list; the name reads as GCC's.
        QTest::newRow("clang anonymous namespace") << "void (anonymous namespace)::Sample::entry()"
                                                   << "{anonymous}::Sample::entry";
        QTest::newRow("gcc anonymous namespace") << "void {anonymous}::Sample::entry()" << "{anonymous}::Sample::entry";
        QTest::newRow("clang lambda in anonymous namespace")
            << "auto (anonymous namespace)::Sample::run()::(anonymous class)::operator()() const"
            << "{anonymous}::Sample::run";
        QTest::newRow("clang lambda") << "auto Foo::bar(int)::(lambda at foo.cpp:12:5)::operator()() const"
                                      << "Foo::bar";
        QTest::newRow("template arguments") << "QList<int> (anonymous namespace)::Foo<Bar<int> >::baz(int)"
                                            << "{anonymous}::Foo<Bar<int> >::baz";
        QTest::newRow("gcc template note") << "void Foo<T>::bar() [with T = int]" << "Foo<T>::bar";
        // The first parenthesis here belongs to the return type, so cutting at it would lose the
        // name.
        QTest::newRow("function pointer return") << "void (*Foo::get(int))(int)" << "Foo::get";
        // The operator's own parentheses are part of the name; only the second pair is the
        // parameter list.
        QTest::newRow("call operator") << "void Foo::operator()(int)" << "Foo::operator()";
        // This angle bracket opens no template argument list, so it must not be matched as one.
        QTest::newRow("less operator") << "bool Foo::operator<(const Foo&) const" << "Foo::operator<";
        QTest::newRow("conversion operator") << "Foo::operator QString() const" << "Foo::operator QString";
        QTest::newRow("empty") << "" << "";
    }

    void qualifiedNames()
    {
        QFETCH(QString, pretty);
        QFETCH(QString, name);
        QCOMPARE(QString::fromStdString(kivoQualifiedFunctionName(pretty.toUtf8().constData())), name);
    }

    void longLinesAreCut()
    {
        KivoLogCapture capture;
        // Plain ASCII, so bytes and QString characters count the same in the size check below.
        const QByteArray big(10000, 'x');
        KIVO_LOG("AppEntry", "[%s][%s] %s", big.constData());
        QCOMPARE(capture.lines().size(), 1);
        QCOMPARE(capture.lines().first().size(), kKivoLogMaxChars);
    }

    void sinkPerLevel()
    {
        // Static, so that the lambdas can use the lists without capturing; they keep their content
        // between calls and are therefore cleared first.
        static QStringList notices, warns, errors;
        notices.clear();
        warns.clear();
        errors.clear();
        kivoSetLogSinks([](const char *l) { notices << QString::fromUtf8(l); },
                        [](const char *l) { warns << QString::fromUtf8(l); },
                        [](const char *l) { errors << QString::fromUtf8(l); });
        KIVO_LOG("A", "[%s][%s] n");
        KIVO_LOG_WARN("A", "[%s][%s] w");
        KIVO_LOG_ERROR("A", "[ERROR][%s][%s] e");
        // Comes before the checks, because a failing QCOMPARE returns at once and would leave
        // these sinks set for later tests.
        kivoSetLogSinks(nullptr, nullptr, nullptr);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(warns.size(), 1);
        QCOMPARE(errors.size(), 1);
        QVERIFY(warns.first().startsWith("[WARN][A]"));
        QVERIFY(errors.first().startsWith("[ERROR][A]"));
    }

    void removingTheObserverWaitsForItsRunningCall()
    {
        // The observer's owner goes away right after removing it, while another thread may be
        // inside the observer: the removal returns only once that call has ended.
        QSemaphore entered;
        QSemaphore proceed;
        std::atomic<bool> callEnded{false};
        kivoSetLogObserver([&](KivoLogLevel, const char *) {
            entered.release();
            proceed.acquire();
            callEnded = true;
        });
        std::thread writer([] { KIVO_LOG("Worker", "[%s][%s] line from a worker"); });
        // Makes sure the writer is inside the observer before removal starts; otherwise there
        // might be no running call to wait for.
        QVERIFY(entered.tryAcquire(1, 10000));
        std::atomic<bool> removed{false};
        // Needs no atomic: the remover writes it and this thread reads it only after join().
        bool endedBeforeRemoval = false;
        std::thread remover([&] {
            kivoSetLogObserver({});
            endedBeforeRemoval = callEnded;
            removed = true;
        });
        // The writer is still held at proceed, so the removal must not return during these 100 ms.
        QVERIFY(!QTest::qWaitFor([&] { return removed.load(); }, 100));
        // Must precede the joins: the remover waits for the observer, and the observer waits for
        // this permit.
        proceed.release();
        remover.join();
        writer.join();
        QVERIFY(endedBeforeRemoval);
        // The observer is gone: a later line reaches nobody.
        KIVO_LOG("Worker", "[%s][%s] unobserved");
        // The single permit from the worker's line was taken above, so another observer call would
        // show up here as 1.
        QCOMPARE(entered.available(), 0);
    }
};

QTEST_GUILESS_MAIN(TestKivoLog)
#include "tst_kivolog.moc"
