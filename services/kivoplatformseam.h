#pragma once
// The services' calls into platform libraries that the services do not link themselves
// (meeting-room library, widget library, document library), gathered behind one table of
// functions. The program's start-up assigns every entry (KivoDovanEntry::connectPlatformLibraries);
// a test assigns what it stands in for:
//
//   KivoPlatformSeam::hooks().sdkVersion = &kivo_base_get_sdk_version;
//
// Calling an entry nobody assigned gives the entry's least answer, logs an error line once per
// entry and is listed by unconnectedCalls(), so that a seam left unwired shows in the log and in
// the tests of the program's start-up and shut-down instead of doing nothing silently.

#include <QStringList>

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
    static void docsUninit();

    // Names of the entries called while unassigned, in the order of their first call.
    static QStringList unconnectedCalls();
    static void clearUnconnectedCalls();

private:
    static void reportUnconnected(const char *entry);
};
