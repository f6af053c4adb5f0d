/*
 * Keeps the program's one table of creator functions and tells, layer by layer, whether its
 * entries are filled. Each check lists a layer's entries by name and reports the first empty one.
 * When the meeting entries are missing, the table's own loader is run and the same check decides
 * whether it worked.
 */
#include "services/kivoservicecreators.h"

#include <initializer_list>
#include <utility>

KivoServiceCreators &kivoServiceCreators()
{
    // Built on the first call, so code that fills the table early finds it ready whatever the
    // order of static initialisation.
    static KivoServiceCreators creators;
    return creators;
}

bool kivoLoadMeetingLayer()
{
    if (kivoServiceCreators().hasMeetingEntries())
        return true;
    // A copy: the load puts a new table in place while it runs.
    const std::function<bool()> load = kivoServiceCreators().loadMeetingLayer;
    // An empty loader or one that answers false gives false; one that answers true must also have
    // filled the meeting entries.
    return load && load() && kivoServiceCreators().hasMeetingEntries();
}

namespace {
// The name of the first empty entry of the list, or null.
const char *firstMissing(std::initializer_list<std::pair<const char *, bool>> entries)
{
    for (const auto &entry : entries) {
        if (!entry.second)
            return entry.first;
    }
    return nullptr;
}
} // namespace

// The name becomes a string literal, so the pointer handed out through missing outlives the list.
#define KIVO_CREATOR_ENTRY(name) std::pair<const char *, bool>(#name, bool(name))

bool KivoServiceCreators::hasSettingsEntries(const char **missing) const
{
    const char *first = firstMissing({KIVO_CREATOR_ENTRY(renderHelper), KIVO_CREATOR_ENTRY(deleteRenderHelper),
                                     KIVO_CREATOR_ENTRY(settingsController), KIVO_CREATOR_ENTRY(deleteSettingsController),
                                     KIVO_CREATOR_ENTRY(languageChinese), KIVO_CREATOR_ENTRY(languageChineseVariant),
                                     KIVO_CREATOR_ENTRY(advertisementsId), KIVO_CREATOR_ENTRY(advertisementsTimeStamp)});
    // A complete layer writes null. With settingsController and languageChinese both empty, the
    // caller gets "settingsController", the earlier in the list.
    if (missing)
        *missing = first;
    return !first;
}

bool KivoServiceCreators::hasHomeEntries(const char **missing) const
{
    const char *first = firstMissing({KIVO_CREATOR_ENTRY(accountControllerManager),
                                     KIVO_CREATOR_ENTRY(deleteAccountControllerManager),
                                     KIVO_CREATOR_ENTRY(accountSignedIn), KIVO_CREATOR_ENTRY(accountLoginAnswered),
                                     KIVO_CREATOR_ENTRY(accountWillLogout), KIVO_CREATOR_ENTRY(accountLoggedOut),
                                     KIVO_CREATOR_ENTRY(followPreferenceWithAccountControllers)});
    if (missing)
        *missing = first;
    return !first;
}

bool KivoServiceCreators::hasMeetingEntries(const char **missing) const
{
    const char *first = firstMissing(
        {KIVO_CREATOR_ENTRY(createRoomParts), KIVO_CREATOR_ENTRY(releaseRoomWindows),
        KIVO_CREATOR_ENTRY(releaseRoomFactories), KIVO_CREATOR_ENTRY(roomLoggedIn), KIVO_CREATOR_ENTRY(followRoom),
        KIVO_CREATOR_ENTRY(documentService), KIVO_CREATOR_ENTRY(deleteDocumentService)});
    if (missing)
        *missing = first;
    return !first;
}

#undef KIVO_CREATOR_ENTRY
