// The condition language against fixed contexts, its limits on deep and long input, and the
// context taken from the room and the own user.
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "services/kivoconditionevaluator.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QtTest>

#include <cstring>

namespace {

// Each call gives the same instance, so a room service started by one test stays up until
// cleanup() takes it down.
KivoCoreService *core()
{
    return KivoCoreService::instance();
}

// Copies at most kSlotSize - 1 bytes and never writes the last one, so the slot must be zeroed
// beforehand or a text that fills it would have no terminator.
void put(char *slot, const char *text)
{
    std::strncpy(slot, text, KivoConditionContext::kSlotSize - 1);
}

// A host who is not sharing, in the pure-video scene of a single window.
KivoConditionContext hostContext()
{
    KivoConditionContext context;
    // Has to come before the put() calls, which rely on a last byte that is already zero.
    std::memset(&context, 0, sizeof(context));
    put(context.role, "teacher");
    put(context.authorized, "true");
    put(context.authType, "token");
    put(context.followSharing, "true");
    put(context.isSharing, "false");
    put(context.currentScene, "purevideo");
    put(context.multiScreenMode, "false");
    // The slot holds a word and not a number, because a condition can only compare words of
    // letters; a digit after the colon is an error, as the language rows show.
    put(context.sharingModuleCount, "false");
    return context;
}

// Gives 1 for a true expression and 0 for a false one, but also 0 for a malformed one, so a 0
// alone does not tell the two apart. Without a second argument the host context is built afresh
// for the call.
int evaluate(const QByteArray &expression, const KivoConditionContext &context = hostContext())
{
    return evaluateCondition(expression.constData(), context);
}

// strnlen() stops at kSlotSize, so a slot filled to its last byte without a terminator is still
// read within its bounds. The bytes are copied, so the result does not depend on how long the
// context lives.
QByteArray slotText(const char *slot)
{
    return QByteArray(slot, static_cast<int>(strnlen(slot, KivoConditionContext::kSlotSize)));
}

// Enters room "room-1" through the login handler as that role; true once logged in.
bool logIn(int role)
{
    // Needs initRoomService() to have run: without it roomService() is null and there is no
    // handler to ask.
    KivoRoomLoginHandler *handler = core()->roomService()->loginHandler();
    handler->setLoginParams({{"room_id", "room-1"}, {"user_id", "me"}, {"user_name", "Me"}, {"role", role}});
    // The handler may refuse until it is ready. Then canLogin is awaited and the login tried once
    // more; a second refusal or 30 seconds without the signal makes the helper return false.
    if (!handler->login(QString())) {
        QSignalSpy ready(handler, &KivoRoomLoginHandler::canLogin);
        if (!ready.wait(30000) || !handler->login(QString()))
            return false;
    }
    // wait() only counts a signal that arrives while it runs, so this relies on the success being
    // delivered by the event loop after login() has returned.
    QSignalSpy succeeded(handler, &KivoRoomLoginHandler::loginSucceed);
    return succeeded.wait(30000) && handler->isLoggedIn();
}

} // namespace

// The language tests call the evaluator with hand-made contexts and need no room at all. The
// context tests start the room service, build a context from it with buildConditionContext() and
// compare its slots, partly through conditions evaluated on the result. Each data row is a run of
// its own, followed by cleanup().
class TestKivoConditionEvaluator : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the engine's types are registered before any signal
    // carries them.
    void initTestCase() { KivoRoomEngine::registerMetaType(); }

    // Runs after every data row, also after those that never started a room service. The service
    // is taken down first, while the engine it works with still exists.
    // contextWithoutRoomService() depends on this, as it expects no service to be left over.
    void cleanup()
    {
        core()->uninitRoomService();
        KivoRoomEngineTesting::destroy();
    }

    // Since 0 means both false and malformed, an error row says most when its expression would
    // give 1 if the bad part were skipped, as with "role:1 or true". Keep that in mind when adding
    // rows.
    void language_data()
    {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<int>("result");
        // Truth values, operators and their grouping.
        QTest::newRow("true") << QByteArray("true") << 1;
        QTest::newRow("false") << QByteArray("false") << 0;
        // Grouped from the left this is (true or false) and false, which is 0. If "and" bound
        // tighter, it would be true or (false and false), which is 1.
        QTest::newRow("and, or: same precedence from the left") << QByteArray("true or false and false") << 0;
        // (false and false) or true gives 1, while grouping from the right, false and (false or
        // true), would give 0.
        QTest::newRow("and, or: from the left") << QByteArray("false and false or true") << 1;
        QTest::newRow("brackets") << QByteArray("true or (false and false)") << 1;
        QTest::newRow("negated brackets") << QByteArray("!(true and false)") << 1;
        QTest::newRow("double negation") << QByteArray("!!true") << 1;
        // Read as (!true) or true, which is 1; negating the whole, !(true or true), would give 0.
        QTest::newRow("negation binds tighter") << QByteArray("!true or true") << 1;
        QTest::newRow("negation after and") << QByteArray("true and !false") << 1;
        QTest::newRow("nested brackets") << QByteArray("((true) and (!(false)))") << 1;
        QTest::newRow("no blanks needed") << QByteArray("trueandfalse") << 0;
        QTest::newRow("no blanks needed, or") << QByteArray("false or!false") << 1;
        QTest::newRow("tabs are blanks") << QByteArray("\ttrue\tand\ttrue\t") << 1;
        // A list of expressions: the last complete one counts.
        QTest::newRow("list: last false") << QByteArray("true false") << 0;
        QTest::newRow("list: last true") << QByteArray("false true") << 1;
        // A negation cannot continue the finished "true", so it opens a second expression, and
        // !false as the last one gives 1.
        QTest::newRow("list: negation starts the next") << QByteArray("true !false") << 1;
        QTest::newRow("list: bracket then truth") << QByteArray("(true) false") << 0;
        // With no complete expression there is no last one to count, so the result is 0 and not
        // true by default.
        QTest::newRow("empty") << QByteArray("") << 0;
        QTest::newRow("blanks only") << QByteArray("   ") << 0;
        // Keywords against the slots.
        QTest::newRow("host, not sharing") << QByteArray("role:teacher and is_sharing:false") << 1;
        QTest::newRow("other roles") << QByteArray("role:student or role:admin") << 0;
        QTest::newRow("every keyword")
            << QByteArray("authorized:true and auth_type:token and follow_sharing:true and "
                          "current_scene:purevideo and multi_screen_mode:false and sharing_module_count:false")
            << 1;
        QTest::newRow("chat plugin condition") << QByteArray("!(current_scene:purevideo and multi_screen_mode:true)") << 1;
        // The word is "teacher" without the bracket. The 0 comes from the bracket, which closes
        // nothing; the next row has the same word in proper brackets and gives 1.
        QTest::newRow("word ends at a non-letter") << QByteArray("role:teacher)") << 0;
        QTest::newRow("word ends at a bracket") << QByteArray("(role:teacher)") << 1;
        // Words are compared whole: the slot's "teacher" is only the beginning of "teachers" and
        // does not match.
        QTest::newRow("longer word") << QByteArray("role:teachers") << 0;
        QTest::newRow("word case") << QByteArray("role:Teacher") << 0;
        QTest::newRow("other scene") << QByteArray("role:teacher and sharing_module_count:false and current_scene:x") << 0;
        // At the very end of the input a keyword without a word yields nothing, so the "true"
        // before it remains the last complete expression. Followed by a blank or a digit, the same
        // keyword is an error instead.
        QTest::newRow("keyword at the end: no token") << QByteArray("true role:") << 1;
        QTest::newRow("keyword alone") << QByteArray("role:") << 0;
        // Errors.
        QTest::newRow("blank after the colon") << QByteArray("role: teacher") << 0;
        // If the digit merely failed to match, "or true" would still make this 1; the 0 shows that
        // an error voids the whole input.
        QTest::newRow("digit after the colon") << QByteArray("role:1 or true") << 0;
        QTest::newRow("capitals") << QByteArray("TRUE") << 0;
        QTest::newRow("capital keyword") << QByteArray("Role:teacher") << 0;
        QTest::newRow("mixed-case operator") << QByteArray("true And true") << 0;
        QTest::newRow("c operators") << QByteArray("true && false") << 0;
        // Complements the row above, where 0 would also be the proper value of the operators; here
        // they would give 1 if they were understood.
        QTest::newRow("c operators, true") << QByteArray("true || true") << 0;
        QTest::newRow("line feed") << QByteArray("true\nor true") << 0;
        QTest::newRow("carriage return") << QByteArray("true\r") << 0;
        QTest::newRow("not a word") << QByteArray("trueish") << 0;
        // Two complete true expressions come first, yet the stray sign at the end discards them.
        QTest::newRow("error after a true list") << QByteArray("true true =") << 0;
        QTest::newRow("unclosed bracket") << QByteArray("(true") << 0;
        QTest::newRow("closing too many") << QByteArray("(true))") << 0;
        QTest::newRow("closing first") << QByteArray(")true") << 0;
        QTest::newRow("empty brackets") << QByteArray("()") << 0;
        QTest::newRow("negation alone") << QByteArray("!") << 0;
        // The unfinished operator spoils the result; evaluation does not fall back to the "true"
        // already read.
        QTest::newRow("operator at the end") << QByteArray("true and") << 0;
        QTest::newRow("operator first") << QByteArray("or true") << 0;
        QTest::newRow("two operators") << QByteArray("true and or true") << 0;
        // Lists are allowed at the top level only. Otherwise the last element would count here and
        // give 1.
        QTest::newRow("list inside brackets") << QByteArray("(true true)") << 0;
        // The two escaped bytes are one UTF-8 character in the middle of the keyword. The second
        // escape ends at the "l" because that is no hexadecimal digit; a letter from a to f would
        // be swallowed by it.
        QTest::newRow("non-ASCII") << QByteArray("true and r\xc3\xb4le:teacher") << 0;
        QTest::newRow("comparison syntax") << QByteArray("role == 'teacher'") << 0;
    }

    void language()
    {
        QFETCH(QByteArray, expression);
        QFETCH(int, result);
        QCOMPARE(evaluate(expression), result);
    }

    void nullExpressionAndEmptyContext()
    {
        KivoConditionContext empty;
        std::memset(&empty, 0, sizeof(empty));
        QCOMPARE(evaluateCondition(nullptr, hostContext()), 0);
        QCOMPARE(evaluate("true", empty), 1);
        // An empty slot matches no word, not even "false". Both comparisons are false, and
        // negating the second one makes the whole 1.
        QCOMPARE(evaluate("role:teacher or !is_sharing:false", empty), 1);
        QCOMPARE(evaluate("role:teacher or is_sharing:false", empty), 0);

        // A slot without terminator is read to its end, never beyond.
        KivoConditionContext full = hostContext();
        // Overwrites the terminator as well, so all 128 bytes count: a word of 128 letters
        // matches, and one of 129 does not.
        std::memset(full.role, 'a', sizeof(full.role));
        QCOMPARE(evaluate(QByteArray("role:") + QByteArray(128, 'a'), full), 1);
        QCOMPARE(evaluate(QByteArray("role:") + QByteArray(129, 'a'), full), 0);
    }

    // The parse stack holds at most 10000 open brackets and pending negations; nothing deeper or
    // longer breaks the evaluation.
    void depthAndLength_data()
    {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<int>("result");
        const QByteArray deep = QByteArray(10000, '(') + "true" + QByteArray(10000, ')');
        QTest::newRow("10000 brackets") << deep << 1;
        QTest::newRow("10001 brackets") << QByteArray(10001, '(') + "true" + QByteArray(10001, ')') << 0;
        QTest::newRow("10001 unclosed brackets") << QByteArray(10001, '(') << 0;
        QTest::newRow("100000 brackets") << QByteArray(100000, '(') << 0;
        // An even number of negations leaves "true" as it is, so a result of 1 means that all of
        // them were applied.
        QTest::newRow("10000 negations") << QByteArray(10000, '!') + "true" << 1;
        // 10002 and not 10001, because an odd number would turn "true" into 0 even without a
        // limit. With an even number only the limit can explain the 0.
        QTest::newRow("10002 negations") << QByteArray(10002, '!') + "true" << 0;
        // An odd number turns "false" into 1, which an error could not produce.
        QTest::newRow("9999 negations") << QByteArray(9999, '!') + "false" << 1;
        QTest::newRow("100000 negations") << QByteArray(100000, '!') << 0;
        QTest::newRow("brackets and negations") << QByteArray(5000, '(') + QByteArray(5001, '!') + "true" << 0;
        // Flat input uses no stack at all.
        QByteArray chain = "true";
        // Operators apply from the left as they are read, so each step leaves one value and
        // nothing is pending, however long the chain grows.
        for (int i = 0; i < 50000; ++i)
            chain += " and true";
        QTest::newRow("long chain") << chain << 1;
        QByteArray list;
        // Every bracket closes before the next one opens, so the depth never exceeds one across
        // 100000 expressions; the last of them is "true".
        for (int i = 0; i < 50000; ++i)
            list += "(false)true";
        QTest::newRow("long list") << list << 1;
    }

    void depthAndLength()
    {
        QFETCH(QByteArray, expression);
        QFETCH(int, result);
        QCOMPARE(evaluate(expression), result);
    }

    // Without a room service both arguments are ignored and every slot stays empty. Constants
    // still evaluate, but no keyword matches, not even the scene that was passed in.
    void contextWithoutRoomService()
    {
        QVERIFY(!core()->roomService());
        const KivoConditionContext context = buildConditionContext(QStringLiteral("sharing"), true);
        KivoConditionContext zero;
        std::memset(&zero, 0, sizeof(zero));
        QCOMPARE(std::memcmp(&context, &zero, sizeof(context)), 0);
        QCOMPARE(evaluateCondition("true", context), 1);
        QCOMPARE(evaluateCondition("current_scene:sharing or multi_screen_mode:true", context), 0);
    }

    void contextOutsideARoom()
    {
        core()->initRoomService();
        // Without a current user the library's default role counts.
        kivo_appdc_set_default_user_info("guest", "Guest", KivoUserRoleAssistant);
        const KivoConditionContext context = buildConditionContext(QStringLiteral("purevideo"), false);
        QCOMPARE(slotText(context.role), QByteArray("assistant"));
        QCOMPARE(slotText(context.authorized), QByteArray("false"));
        QCOMPARE(slotText(context.authType), QByteArray("token"));
        QCOMPARE(slotText(context.followSharing), QByteArray("true"));
        // With the service running but no room entered, the slot reads "false" instead of being
        // empty, so is_sharing:false matches here, whereas it cannot without the service.
        QCOMPARE(slotText(context.isSharing), QByteArray("false"));
        QCOMPARE(slotText(context.currentScene), QByteArray("purevideo"));
        QCOMPARE(slotText(context.multiScreenMode), QByteArray("false"));
        QCOMPARE(slotText(context.sharingModuleCount), QByteArray("false"));
        // The second argument alone decides this slot, and a null scene name leaves the scene slot
        // empty.
        QCOMPARE(slotText(buildConditionContext(QString(), true).multiScreenMode), QByteArray("true"));
        QCOMPARE(slotText(buildConditionContext(QString(), true).currentScene), QByteArray());
    }

    // The permission values show that both of the two lowest bits are needed for "true": 3 and 7
    // have them, while 1 and 2 have one each. The role plays no part, as the unknown role with 3
    // is authorized too.
    void contextOfTheRoom_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<uint>("permissions");
        QTest::addColumn<QByteArray>("roleWord");
        QTest::addColumn<QByteArray>("authorized");
        QTest::newRow("host") << int(KivoUserRoleHost) << 3u << QByteArray("teacher") << QByteArray("true");
        QTest::newRow("attendee") << int(KivoUserRoleAttendee) << 1u << QByteArray("student") << QByteArray("false");
        QTest::newRow("assistant") << int(KivoUserRoleAssistant) << 7u << QByteArray("assistant") << QByteArray("true");
        QTest::newRow("administrator") << int(KivoUserRoleAdministrator) << 2u << QByteArray("admin") << QByteArray("false");
        // A role value without a word leaves the slot empty, so no role condition can match it.
        QTest::newRow("unknown role") << 64 << 3u << QByteArray() << QByteArray("true");
    }

    void contextOfTheRoom()
    {
        QFETCH(int, role);
        QFETCH(uint, permissions);
        QFETCH(QByteArray, roleWord);
        QFETCH(QByteArray, authorized);
        KivoRoomEngineTesting *testing = KivoRoomEngineTesting::instance();
        core()->initRoomService();
        // The same role goes to the engine here and into the login parameters below, so the two
        // cannot contradict each other.
        testing->setSelfRole(role);
        testing->setSelfPermissions(permissions);
        QVERIFY(logIn(role));

        KivoConditionContext context = buildConditionContext(QStringLiteral("sharing"), false);
        QCOMPARE(slotText(context.role), roleWord);
        QCOMPARE(slotText(context.authorized), authorized);
        QCOMPARE(slotText(context.isSharing), QByteArray("false"));
        QCOMPARE(slotText(context.sharingModuleCount), QByteArray("false"));
        QCOMPARE(evaluateCondition("current_scene:sharing", context), 1);

        testing->injectSharingState(true);
        testing->injectModuleAdded({{kKivoSharingModuleType, kKivoSharingModuleTypeVideo},
                                    {kKivoSharingModuleSubType, kKivoSharingModuleSubTypeScreen}},
                                   "u2");
        // A context is a snapshot: the one built before the injections keeps its old words, so it
        // has to be built again to see them.
        context = buildConditionContext(QString(), false);
        QCOMPARE(slotText(context.isSharing), QByteArray("true"));
        // One module is enough for "true", as the slot says whether there are any and not how
        // many.
        QCOMPARE(evaluateCondition("sharing_module_count:true and is_sharing:true", context), 1);
        // The scene comes from the argument and not from the room, so a null name matches nothing
        // although sharing is on.
        QCOMPARE(evaluateCondition("current_scene:sharing", context), 0);
    }

    void longSceneName_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QByteArray>("slot");
        // The longest name that fits: 127 bytes and the terminator fill the slot of 128.
        QTest::newRow("127 bytes") << QString(127, 'a') << QByteArray(127, 'a');
        QTest::newRow("128 bytes") << QString(128, 'a') << QByteArray(127, 'a');
        // 63 two-byte characters fit, the 64th would need bytes 127 and 128.
        QString twoByte(100, QChar(0xe9));
        QTest::newRow("two-byte characters") << twoByte << QString(63, QChar(0xe9)).toUtf8();
        // 42 characters take 126 bytes and the 43rd would need 129, so the name is cut after a
        // whole character and one byte stays unused.
        QTest::newRow("three-byte characters") << QString(50, QChar(0x4e2d)) << QString(42, QChar(0x4e2d)).toUtf8();
    }

    void longSceneName()
    {
        QFETCH(QString, scene);
        QFETCH(QByteArray, slot);
        core()->initRoomService();
        const KivoConditionContext context = buildConditionContext(scene, false);
        QCOMPARE(slotText(context.currentScene), slot);
        // Checked separately because slotText() would also accept a slot without a terminator.
        QCOMPARE(context.currentScene[KivoConditionContext::kSlotSize - 1], '\0');
    }
};

// The class is declared in this source file and not in a header, so the moc include below has to
// stay or its meta-object code is missing at link time.
QTEST_MAIN(TestKivoConditionEvaluator)
#include "tst_kivoconditionevaluator.moc"
