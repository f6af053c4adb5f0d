#pragma once
// Visibility conditions of tool plugins, tool-bar elements and room features.
//
// buildConditionContext takes a snapshot of the room and of the own user into eight text slots;
// evaluateCondition reads a condition against such a snapshot. The language:
//
//   list  := expr*                      the value of the last complete expr; empty is false
//   expr  := term | expr ("and" | "or") term       same precedence, grouped from the left
//   term  := truth | "!" term | "(" expr ")"
//   truth := "true" | "false" | keyword word       word: one or more ASCII letters, compared
//                                                  byte for byte with the keyword's slot
//
// Keywords: "role:", "authorized:", "auth_type:", "follow_sharing:", "is_sharing:",
// "current_scene:", "multi_screen_mode:", "sharing_module_count:". Tokens need no blanks between
// them (the longest match wins); blank and tab are skipped, everything else that is not a token
// is an error. Words and keywords are case-sensitive. A keyword at the very end of the text,
// without its word, is no token at all. Any error gives false, and so does an expression that
// would keep more than 10000 open brackets and pending negations at once.

#include <QString>

struct KivoConditionContext
{
    static constexpr int kSlotSize = 128;

    // Each slot: NUL-terminated text of at most 127 bytes; all zero when not written.
    char role[kSlotSize];               // "teacher", "student", "assistant", "admin" or empty
    char authorized[kSlotSize];         // "true" when the own user holds both low permission bits
    char authType[kSlotSize];           // "token"
    char followSharing[kSlotSize];      // "true"
    char isSharing[kSlotSize];          // the current room shares something
    char currentScene[kSlotSize];       // the caller's scene name, UTF-8
    char multiScreenMode[kSlotSize];    // the caller's multi-screen flag
    char sharingModuleCount[kSlotSize]; // "true" when a video or document module is shared
};
static_assert(sizeof(KivoConditionContext) == 1024, "condition context is 1024 bytes");

// The present room and own user; every slot empty when the core service has no room service.
// A scene name longer than 127 bytes is cut at a UTF-8 character boundary.
KivoConditionContext buildConditionContext(const QString &sceneName, bool multiScreenMode);
// 1 when the condition (NUL-terminated UTF-8) holds for the context, else 0 (also on any error
// and for a null expression). Keeps nothing between calls.
int evaluateCondition(const char *expression, const KivoConditionContext &context);
