/*
 * Fills a fixed block of text slots from the current room and user, then evaluates a short
 * condition text against it. buildConditionContext() turns every fact into text, with flags as
 * "true" or "false", so the parser has nothing but bytes to compare. evaluateCondition() runs one
 * Parser over the text. Its methods share the read position m_pos and return plain values, while a
 * syntax error is kept apart in m_ok.
 */
#include "room/kivoconditionevaluator.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QByteArray>

#include <cctype>
#include <cstring>

namespace {

const uint kShareModuleTypeDocument = 1001;
const uint kShareModuleTypeWhiteboard = 1002;

void writeSlot(char *slot, const QByteArray &value)
{
    // At most 127 of the 128 bytes are copied after the zeroing, so a terminator follows the
    // value. A longer value is cut to its first 127 bytes.
    std::memset(slot, 0, KivoConditionContext::kSlotSize);
    std::memcpy(slot, value.constData(),
                static_cast<size_t>(qMin(value.size(), KivoConditionContext::kSlotSize - 1)));
}

void writeFlag(char *slot, bool on)
{
    writeSlot(slot, on ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
}

// A role outside these four gives an empty slot, the same as having no user, so role == '' holds
// in both cases.
QByteArray roleName(int role)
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
    default:
        return QByteArray();
    }
}

const char *slotOf(const KivoConditionContext &context, const QByteArray &name)
{
    struct Named
    {
        const char *name;
        const char *slot;
    };
    // Condition texts must use these exact names, with case; no_share_module differs from its
    // member's spelling. A new slot can be used in a condition only once it has a row here.
    const Named table[] = {
        {"role", context.role},       {"privileged", context.privileged},
        {"token", context.token},     {"sharing", context.sharing},
        {"text", context.text},       {"flag", context.flag},
        {"no_share_module", context.noShareModule}, {"extra", context.extra},
    };
    for (const Named &entry : table) {
        if (name == entry.name)
            return entry.slot;
    }
    return nullptr;
}

// Recursive descent over the grammar in the header; any error makes the result false.
class Parser
{
public:
    Parser(const char *text, const KivoConditionContext &context)
        : m_text(text), m_context(context)
    {
    }

    bool run()
    {
        // The value alone does not decide: for the text "!" the missing operand reads false and is
        // negated to true, but m_ok makes the result false. Text left over, as in "true false",
        // fails too.
        const bool value = expr();
        skipSpace();
        return value && m_ok && m_text[m_pos] == '\0';
    }

private:
    void skipSpace()
    {
        while (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' || m_text[m_pos] == '\r')
            ++m_pos;
    }

    // Moves past the token on a match, otherwise only past blanks. strncmp() stops at the
    // terminating zero, so a token longer than the remaining text is not compared beyond its end.
    bool take(const char *token)
    {
        skipSpace();
        const size_t length = std::strlen(token);
        if (std::strncmp(m_text + m_pos, token, length) != 0)
            return false;
        m_pos += length;
        return true;
    }

    bool expr()
    {
        bool value = term();
        // term() stands left of || so that it runs even when value is already true; with the sides
        // swapped the right operand would stay unread and run() would reject the text.
        while (m_ok && take("||"))
            value = term() || value;
        return value;
    }

    // Binds tighter than expr(): "true || false && false" is read as true || (false && false) and
    // holds.
    bool term()
    {
        bool value = factor();
        while (m_ok && take("&&"))
            value = factor() && value;
        return value;
    }

    bool factor()
    {
        skipSpace();
        // The negation covers a whole factor, comparison included: !role == 'admin' holds when the
        // role is not admin.
        if (take("!"))
            return !factor();
        if (take("(")) {
            const bool value = expr();
            if (!take(")"))
                m_ok = false;
            return value;
        }
        const QByteArray name = word();
        if (name.isEmpty()) {
            m_ok = false;
            return false;
        }
        // The two literals end the factor before any comparison is looked for, so "true == 'x'"
        // leaves == unread and evaluates to 0.
        if (name == "true")
            return true;
        if (name == "false")
            return false;
        // An unknown name is not a syntax error but reads as empty text: alone it does not hold,
        // while comparing it with != 'x' does.
        const char *slot = slotOf(m_context, name);
        const QByteArray current = slot ? QByteArray(slot, static_cast<int>(qstrnlen(slot, KivoConditionContext::kSlotSize)))
                                        : QByteArray();
        if (take("=="))
            return current == value();
        if (take("!="))
            return current != value();
        return current == "true";
    }

    QByteArray word()
    {
        skipSpace();
        const size_t start = m_pos;
        // isalnum() is undefined for negative values, which bytes of UTF-8 text are where char is
        // signed; hence the cast.
        while (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_')
            ++m_pos;
        return QByteArray(m_text + start, static_cast<int>(m_pos - start));
    }

    QByteArray value()
    {
        skipSpace();
        const char quote = m_text[m_pos];
        // A quoted text runs to the next quote of the same kind, so it may hold blanks and the
        // other kind, but there is no escape for its own.
        if (quote != '\'' && quote != '"')
            return word();
        const size_t start = ++m_pos;
        while (m_text[m_pos] != '\0' && m_text[m_pos] != quote)
            ++m_pos;
        if (m_text[m_pos] != quote) {
            m_ok = false;
            return QByteArray();
        }
        const QByteArray text(m_text + start, static_cast<int>(m_pos - start));
        ++m_pos;
        return text;
    }

    const char *m_text;
    const KivoConditionContext &m_context;
    size_t m_pos = 0;
    bool m_ok = true;
};

} // namespace

KivoConditionContext buildConditionContext(const QString &text, int flag)
{
    KivoConditionContext context;
    std::memset(&context, 0, sizeof(context));
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    // Here all slots stay empty, so even no_share_module does not hold. With a room service but no
    // engine, the code below writes "true" into that slot.
    if (!room)
        return context;

    KivoRoomEngine *engine = room->roomEngine();
    KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
    QSharedPointer<KivoUserModelQt> user = manager ? manager->currentUser() : QSharedPointer<KivoUserModelQt>();
    QSharedPointer<KivoRoomModelQt> current = manager ? manager->currentRoom() : QSharedPointer<KivoRoomModelQt>();

    writeSlot(context.role, user ? roleName(user->role()) : QByteArray());
    // Both bits are needed: permissions of 3 or 7 give "true", 1 or 2 give "false".
    writeFlag(context.privileged, user && (user->permissions() & 0x3u) == 0x3u);
    writeFlag(context.token, false);
    writeFlag(context.sharing, current && current->sharingState() != 0);
    writeSlot(context.text, text.toUtf8());
    writeFlag(context.flag, flag != 0);
    bool noShareModule = true;
    if (KivoSharingModuleManager *modules = engine ? engine->sharingModuleManager() : nullptr) {
        noShareModule = modules->enumModuleList(kShareModuleTypeDocument).isEmpty()
                        && modules->enumModuleList(kShareModuleTypeWhiteboard).isEmpty();
    }
    writeFlag(context.noShareModule, noShareModule);
    writeFlag(context.extra, false);
    return context;
}

int evaluateCondition(const char *expression, const KivoConditionContext &context)
{
    if (!expression)
        return 0;
    Parser parser(expression, context);
    return parser.run() ? 1 : 0;
}
