#include "services/kivoplatformseam.h"

KivoPlatformSeam::Hooks &KivoPlatformSeam::hooks()
{
    static Hooks table;
    return table;
}

void KivoPlatformSeam::registerRoomInitCallback(RoomInitCallback callback, void *userData)
{
    if (hooks().registerRoomInitCallback)
        hooks().registerRoomInitCallback(callback, userData);
}

const char *KivoPlatformSeam::sdkVersion()
{
    const char *text = hooks().sdkVersion ? hooks().sdkVersion() : nullptr;
    return text ? text : "";
}

const char *KivoPlatformSeam::engineVersion()
{
    const char *text = hooks().engineVersion ? hooks().engineVersion() : nullptr;
    return text ? text : "";
}

KivoSwipeGestureRecognizer *KivoPlatformSeam::createSwipeGestureRecognizer()
{
    return hooks().createSwipeGestureRecognizer ? hooks().createSwipeGestureRecognizer() : nullptr;
}

int KivoPlatformSeam::aesDecrypt(const unsigned char *cipher, int length, unsigned char *output, const char *key,
                                 const char *iv)
{
    return hooks().aesDecrypt ? hooks().aesDecrypt(cipher, length, output, key, iv) : -1;
}

QMetaObject::Connection KivoPlatformSeam::connectSelfPermissions(KivoRoomService *room, KivoDocumentService *docs)
{
    return hooks().connectSelfPermissions ? hooks().connectSelfPermissions(room, docs) : QMetaObject::Connection();
}

void KivoPlatformSeam::docsUninit()
{
    if (hooks().docsUninit)
        hooks().docsUninit();
}
