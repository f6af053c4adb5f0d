#pragma once
// The services' calls into platform libraries that are not wired in yet (meeting-room library,
// widget library, room engine, document library), gathered behind one table of functions.
// Each entry has a least default so the services run without the library; the start-up code
// (or a test) replaces an entry once the library is available:
//
//   KivoPlatformSeam::hooks().sdkVersion = &kivo_base_get_sdk_version;

#include <QMetaObject>

class KivoDocumentService;
class KivoRoomService;
class KivoSwipeGestureRecognizer;

class KivoPlatformSeam
{
public:
    using RoomInitCallback = void (*)(int code, void *userData);

    struct Hooks
    {
        // Meeting-room library: start-up callback registration, SDK and engine version texts.
        void (*registerRoomInitCallback)(RoomInitCallback callback, void *userData) = nullptr;
        const char *(*sdkVersion)() = nullptr;
        const char *(*engineVersion)() = nullptr;

        // Widget library: the swipe gesture recognizer (created without parent, owned by Qt's
        // gesture framework once registered) and the AES decryption of enciphered build values:
        // (ciphertext, length, output or null, key, iv) -> plaintext length, negative on failure.
        KivoSwipeGestureRecognizer *(*createSwipeGestureRecognizer)() = nullptr;
        int (*aesDecrypt)(const unsigned char *cipher, int length, unsigned char *output, const char *key,
                          const char *iv) = nullptr;

        // Room engine: connects the engine's self-permissions signal of the room service's engine
        // to KivoDocumentService::onSelfPermissionsChanged.
        QMetaObject::Connection (*connectSelfPermissions)(KivoRoomService *room, KivoDocumentService *docs) = nullptr;

        // Document library: kivo_docs_uninit().
        void (*docsUninit)() = nullptr;
    };

    static Hooks &hooks();

    // Calls that tolerate a missing entry.
    static void registerRoomInitCallback(RoomInitCallback callback, void *userData);
    static const char *sdkVersion();    // "" without the library
    static const char *engineVersion(); // "" without the library
    static KivoSwipeGestureRecognizer *createSwipeGestureRecognizer();
    static int aesDecrypt(const unsigned char *cipher, int length, unsigned char *output, const char *key,
                          const char *iv); // -1 without the library
    static QMetaObject::Connection connectSelfPermissions(KivoRoomService *room, KivoDocumentService *docs);
    static void docsUninit();
};
