/*
 * Evaluates boolean conditions in one pass, without a syntax tree or recursion.
 * buildConditionContext first writes room and user state as text into fixed slots;
 * evaluateCondition then runs a Scanner over the expression, which turns a keyword and its word
 * into a truth value by comparing with the slot, and evaluate combines these values as they are
 * read. Open brackets and pending negations wait on a ParseStack, so nesting costs entries there
 * and not call depth. An operator whose result is already settled still has its right side read,
 * so a later error gives 0.
 */
#include "services/kivoconditionevaluator.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QByteArray>

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Writes at most 127 bytes, never splitting a UTF-8 character; the rest of the slot stays zero.
void writeSlot(char *slot, const QByteArray &value)
{
    std::memset(slot, 0, KivoConditionContext::kSlotSize);
    int size = value.size();
    if (size > KivoConditionContext::kSlotSize - 1) {
        // value.at(size) is the first byte left out. With 126 ASCII letters and a two-byte
        // character, index 127 is a continuation byte, so size drops to 126 and the character is
        // left out whole.
        size = KivoConditionContext::kSlotSize - 1;
        // Step back over continuation bytes to the start of the character that does not fit.
        while (size > 0 && (static_cast<unsigned char>(value.at(size)) & 0xC0) == 0x80)
            --size;
    }
    std::memcpy(slot, value.constData(), static_cast<size_t>(size));
}

// Flags are stored as words because conditions compare text; a slot never written equals neither
// "true" nor "false".
void writeFlag(char *slot, bool on)
{
    writeSlot(slot, on ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
}

QByteArray roleWord(int role)
{
    switch (role) {
    case KivoUserRoleHost:
        return QByteArrayLiteral("teacher");
    case KivoUserRoleAttendee:
        return QByteArrayLiteral("student");
    case KivoUserRoleAssistant:
        return QByteArrayLiteral("assistant");
    case KivoUserRoleAdministrator:
        return QByteArrayLiteral("admin");
    // An empty slot equals no word, since a word has at least one letter, so each role: comparison
    // is then false.
    default:
        return QByteArray();
    }
}

// --- scanner ------------------------------------------------------------------------------------

enum class TokenKind { End, Truth, And, Or, Not, Open, Close, Error };

struct Token
{
    TokenKind kind;
    bool value;
};

struct Keyword
{
    const char *text;
    size_t length;
    size_t slot; // offset of the slot in the context
};

#define KIVO_CONDITION_KEYWORD(text, field) \
    {text, sizeof(text) - 1, offsetof(KivoConditionContext, field)}

// Each text ends in its only colon, so none is the prefix of another and their order does not
// matter.
const Keyword kKeywords[] = {
    KIVO_CONDITION_KEYWORD("role:", role),
    KIVO_CONDITION_KEYWORD("authorized:", authorized),
    KIVO_CONDITION_KEYWORD("auth_type:", authType),
    KIVO_CONDITION_KEYWORD("follow_sharing:", followSharing),
    KIVO_CONDITION_KEYWORD("is_sharing:", isSharing),
    KIVO_CONDITION_KEYWORD("current_scene:", currentScene),
    KIVO_CONDITION_KEYWORD("multi_screen_mode:", multiScreenMode),
    KIVO_CONDITION_KEYWORD("sharing_module_count:", sharingModuleCount),
};

#undef KIVO_CONDITION_KEYWORD

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool startsWith(const char *text, const char *prefix, size_t length)
{
    return std::strncmp(text, prefix, length) == 0;
}

class Scanner
{
public:
    Scanner(const char *text, const KivoConditionContext &context)
        : m_pos(text), m_context(context)
    {
    }

    // Fixed words need no boundary after them: "trueand!false" scans as Truth, And, Not, Truth,
    // while "android" gives And and then an Error at "roid".
    Token next()
    {
        while (*m_pos == ' ' || *m_pos == '\t')
            ++m_pos;
        switch (*m_pos) {
        case '\0':
            return {TokenKind::End, false};
        case '!':
            ++m_pos;
            return {TokenKind::Not, false};
        case '(':
            ++m_pos;
            return {TokenKind::Open, false};
        case ')':
            ++m_pos;
            return {TokenKind::Close, false};
        default:
            break;
        }
        for (const Keyword &keyword : kKeywords) {
            if (startsWith(m_pos, keyword.text, keyword.length))
                return comparison(keyword);
        }
        if (startsWith(m_pos, "true", 4))
            return advance(4, {TokenKind::Truth, true});
        if (startsWith(m_pos, "false", 5))
            return advance(5, {TokenKind::Truth, false});
        if (startsWith(m_pos, "and", 3))
            return advance(3, {TokenKind::And, false});
        if (startsWith(m_pos, "or", 2))
            return advance(2, {TokenKind::Or, false});
        return {TokenKind::Error, false};
    }

private:
    Token advance(size_t length, Token token)
    {
        m_pos += length;
        return token;
    }

    // The word runs as far as the letters go: "role:teacherand" compares "teacherand", so a blank
    // is needed before an operator. A blank straight after the colon is an Error.
    Token comparison(const Keyword &keyword)
    {
        const char *word = m_pos + keyword.length;
        if (*word == '\0') { // a keyword closing the text stands for nothing
            // So "true role:" gives 1, but "true and role:" gives 0, since the operator still
            // lacks its term.
            m_pos = word;
            return {TokenKind::End, false};
        }
        const char *end = word;
        while (isLetter(*end))
            ++end;
        if (end == word)
            return {TokenKind::Error, false};
        m_pos = end;

        const char *slot = reinterpret_cast<const char *>(&m_context) + keyword.slot;
        const void *terminator = std::memchr(slot, '\0', KivoConditionContext::kSlotSize);
        const size_t slotLength = terminator
            ? static_cast<size_t>(static_cast<const char *>(terminator) - slot)
            : static_cast<size_t>(KivoConditionContext::kSlotSize);
        const size_t wordLength = static_cast<size_t>(end - word);
        // Whole words only: "teach" has 5 bytes against 7 in "teacher" and does not match.
        return {TokenKind::Truth, wordLength == slotLength && std::memcmp(word, slot, wordLength) == 0};
    }

    const char *m_pos;
    const KivoConditionContext &m_context;
};

// --- parser -------------------------------------------------------------------------------------

// An entry of the parse stack: a negation waiting for its operand, or an open bracket that keeps
// the state of the expression around it.
enum class Pending : unsigned char { None, And, Or };

struct StackEntry
{
    bool bracket;   // else a negation
    bool hasLeft;   // the enclosing expression's state (brackets only)
    bool left;
    Pending pending;
};

const int kInitialStack = 200;
const int kStackLimit = 10000;

// The first entries live in the evaluating frame; the stack moves to the heap when it must grow,
// doubling up to the limit.
class ParseStack
{
public:
    bool isEmpty() const { return m_size == 0; }
    StackEntry &top() { return m_data[m_size - 1]; }
    void pop() { --m_size; }

    bool push(const StackEntry &entry)
    {
        if (m_size == m_capacity && !grow())
            return false;
        m_data[m_size++] = entry;
        return true;
    }

private:
    bool grow()
    {
        if (m_capacity >= kStackLimit)
            return false;
        // Capacities run 200, 400, 800, 1600, 3200, 6400, 10000; the last doubling is cut from
        // 12800.
        const int capacity = qMin(m_capacity * 2, kStackLimit);
        std::unique_ptr<StackEntry[]> bigger(new (std::nothrow) StackEntry[capacity]);
        if (!bigger)
            return false;
        std::memcpy(bigger.get(), m_data, sizeof(StackEntry) * static_cast<size_t>(m_size));
        // The copy above has to come first: m_data may point into the old heap block, which this
        // assignment frees.
        m_heap = std::move(bigger);
        m_data = m_heap.get();
        m_capacity = capacity;
        return true;
    }

    StackEntry m_inline[kInitialStack];
    std::unique_ptr<StackEntry[]> m_heap;
    // Points into the object itself until the first growth, so a ParseStack must stay where it was
    // built.
    StackEntry *m_data = m_inline;
    int m_size = 0;
    int m_capacity = kInitialStack;
};

int evaluate(const char *expression, const KivoConditionContext &context)
{
    Scanner scanner(expression, context);
    ParseStack stack;
    int result = 0;

    // The expression being read at the current bracket level.
    bool hasLeft = false;
    bool left = false;
    Pending pending = Pending::None;

    Token token = scanner.next();
    for (;;) {
        // pending is set only once a left value exists, which leaves three states: nothing read,
        // operator waiting for its right side, expression complete.
        if (!hasLeft || pending != Pending::None) {
            // A term must follow.
            bool value = false;
            switch (token.kind) {
            case TokenKind::Truth:
                value = token.value;
                break;
            case TokenKind::Not:
                if (!stack.push({false, false, false, Pending::None}))
                    return 0;
                token = scanner.next();
                continue;
            case TokenKind::Open:
                if (!stack.push({true, hasLeft, left, pending}))
                    return 0;
                hasLeft = false;
                pending = Pending::None;
                token = scanner.next();
                continue;
            // An empty or blank text gives 0 here, as does one that breaks off after an operator,
            // a "!" or an open bracket.
            case TokenKind::End:
                // Only between two expressions of the top-level list.
                return (!hasLeft && stack.isEmpty()) ? result : 0;
            default:
                return 0;
            }
            // A term is complete: apply its negations, then join it to the expression.
            for (;;) {
                // Stops at the nearest bracket, so "!" binds tighter than the operators: "!true
                // and false" negates only the first term, and "!!true" flips twice.
                while (!stack.isEmpty() && !stack.top().bracket) {
                    value = !value;
                    stack.pop();
                }
                // Joined at once from the left: "true or false and false" becomes true, then
                // false, and gives 0.
                if (pending == Pending::And)
                    value = left && value;
                else if (pending == Pending::Or)
                    value = left || value;
                hasLeft = true;
                left = value;
                pending = Pending::None;
                token = scanner.next();
                if (token.kind != TokenKind::Close)
                    break;
                // A closing bracket makes the bracketed expression a term of the level around it.
                if (stack.isEmpty())
                    return 0;
                // In "true and !(false or true)" the bracket yields true, the saved left value and
                // And come back, the next round pops the negation to get false, and the result is
                // 0.
                const StackEntry bracket = stack.top();
                stack.pop();
                value = left;
                hasLeft = bracket.hasLeft;
                left = bracket.left;
                pending = bracket.pending;
            }
            continue;
        }

        // A complete expression is followed by an operator, the end, or the next expression.
        switch (token.kind) {
        case TokenKind::And:
            pending = Pending::And;
            token = scanner.next();
            continue;
        case TokenKind::Or:
            pending = Pending::Or;
            token = scanner.next();
            continue;
        case TokenKind::End:
            // Finished terms have used up their negations, so whatever is left on the stack is an
            // unclosed bracket.
            return stack.isEmpty() ? (left ? 1 : 0) : 0;
        case TokenKind::Truth:
        case TokenKind::Not:
        case TokenKind::Open:
            // Expressions may stand side by side at the top level only: "false true" gives 1,
            // "true false" gives 0, and "(false true)" is an error.
            if (!stack.isEmpty())
                return 0;
            result = left ? 1 : 0;
            hasLeft = false;
            continue; // the same token starts the next expression
        default:
            return 0;
        }
    }
}

} // namespace

KivoConditionContext buildConditionContext(const QString &sceneName, bool multiScreenMode)
{
    KivoConditionContext context;
    std::memset(&context, 0, sizeof(context));
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    if (!room)
        return context;

    KivoRoomEngine *engine = room->roomEngine();
    KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
    const QSharedPointer<KivoUserModelQt> user =
        manager ? manager->currentUser() : QSharedPointer<KivoUserModelQt>();
    const QSharedPointer<KivoRoomModelQt> current =
        manager ? manager->currentRoom() : QSharedPointer<KivoRoomModelQt>();

    // Role 0 counts as not set and, like a missing user, falls back to the library's default.
    const int role = (user && user->role() != 0) ? user->role() : kivo_appdc_get_default_user_role();
    writeSlot(context.role, roleWord(role));
    // Both low bits are needed: permissions 1 gives false, 3 or 7 gives true.
    writeFlag(context.authorized, user && (user->permissions() & 0x3u) == 0x3u);
    writeSlot(context.authType, QByteArrayLiteral("token"));
    writeFlag(context.followSharing, true);
    writeFlag(context.isSharing, current && current->sharingState() != 0);
    // Condition words hold ASCII letters only, so a scene name with a digit, blank or underscore
    // equals none of them.
    writeSlot(context.currentScene, sceneName.toUtf8());
    writeFlag(context.multiScreenMode, multiScreenMode);
    bool shared = false;
    if (KivoSharingModuleManager *modules = engine ? engine->sharingModuleManager() : nullptr) {
        shared = !modules->enumModuleList(kKivoSharingModuleTypeVideo).isEmpty()
                 || !modules->enumModuleList(kKivoSharingModuleTypeCourseware).isEmpty();
    }
    // Holds a flag, not a number: conditions test it as sharing_module_count:true or
    // sharing_module_count:false. Without a module manager it is false.
    writeFlag(context.sharingModuleCount, shared);
    return context;
}

int evaluateCondition(const char *expression, const KivoConditionContext &context)
{
    if (!expression)
        return 0;
    return evaluate(expression, context);
}
