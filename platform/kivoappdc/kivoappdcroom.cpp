#include "platform/kivoappdc/kivoappdcexport.h"

extern "C" {

KivoSeq kivo_appdc_room_kickout(const char *roomId, const char *json, const char *reserved)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(roomId), kivoAppDCText(json), kivoAppDCText(reserved)}, KivoAppDCReply::RoomKickout,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_room_set_assistant(const char *roomId, const char *userId, const char *userName, bool assistant)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(roomId), kivoAppDCText(userId), kivoAppDCText(userName), assistant}, KivoAppDCReply::RoomSetAssistant,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_room_get_assistant_list(const char *roomId)
{
    return KivoAppDCEngine::instance().request(__func__, {kivoAppDCText(roomId)}, KivoAppDCReply::RoomAssistantList,
                                               [] { return kivoAppDCNotAvailable(); });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_room_reg_kickout_callback, KivoAppDCStatusCallback, KivoAppDCReply::RoomKickout)

KIVO_APPDC_DEFINE_REG(kivo_appdc_room_reg_set_assistant_callback, KivoAppDCStatusCallback, KivoAppDCReply::RoomSetAssistant)

KIVO_APPDC_DEFINE_REG(kivo_appdc_room_reg_get_assistant_list_callback, KivoAppDCTextCallback, KivoAppDCReply::RoomAssistantList)

} // extern "C"
