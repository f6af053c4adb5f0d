#pragma once
// Conditions of room features and tools: a context of the current room and user, and the
// evaluation of a condition text against it.
//
// Least form for now, until the meeting room core's condition language lands: a condition is
//   expr   := term ("||" term)*
//   term   := factor ("&&" factor)*
//   factor := "!" factor | "(" expr ")" | "true" | "false" | name | name ("=="|"!=") value
// where name is one of the context's slot names and value a name or a text in '…' or "…".
// A bare name holds when its slot reads "true". A text that does not parse evaluates to 0.

#include <QString>

struct KivoConditionContext
{
    static constexpr int kSlotSize = 128;

    char role[kSlotSize];            // "teacher", "student", "assistant", "admin" or ""
    char privileged[kSlotSize];      // the user holds both low permission bits
    char token[kSlotSize];           // the token marker
    char sharing[kSlotSize];         // the room is in the sharing state
    char text[kSlotSize];            // the text given to buildConditionContext
    char flag[kSlotSize];            // the flag given to buildConditionContext
    char noShareModule[kSlotSize];   // no sharing module of type 1001 or 1002 exists
    char extra[kSlotSize];           // reserved flag
};
static_assert(sizeof(KivoConditionContext) == 1024, "condition context is 1024 bytes");

// The context of the current room and user; zeroed when the locator holds no room service.
KivoConditionContext buildConditionContext(const QString &text, int flag);
// Non-zero when the condition (zero-terminated UTF-8) holds for the context.
int evaluateCondition(const char *expression, const KivoConditionContext &context);
