#pragma once
// The request convention of the services, in one place.
//
// A service turns a method call into a request of the data-collection library, which answers
// later on a thread of its own. The pieces every service reuses:
//
//   KivoSeq              the library's request number; 0 means "not accepted".
//   KivoPendingCallback  what a service remembers per accepted request: a weak pointer to the
//                        caller and the completion (first parameter: the error code).
//   KivoPendingTable     (kivopendingtable.h) the map of those records for one completion
//                        signature: store() on send, dispatch() on the GUI thread, exactly once.
//   KivoLogSite          module word and qualified function name of the dispatcher, so the
//                        table's warnings carry the dispatcher's name.
//   kivoRegisterServiceEventTypes() / kivoLibraryText()  (kivorequestsupport.h).
//
// A service follows this shape (conference service as the example):
//
//   // private object: signal + dispatcher slot, connected queued in its constructor
//   signals: void conferenceEvent(uint seq, int errorCode, int key, QVariant value);
//   slots:   void onConferenceEvent(uint seq, int errorCode, int key, QVariant value);
//
//   // request method (GUI thread)
//   bool KivoConferenceService::deleteConference(..., QPointer<QObject> caller,
//                                                std::function<void(int)> callback)
//   {
//       KIVO_LOG("Conference", "[%s][%s] ...", ...);
//       const KivoSeq seq = kivo_appdc_conference_delete(...);
//       if (!d->statusTable.store(seq, caller, std::move(callback))) {
//           KIVO_LOG("Conference", "[%s][%s] fail to delete conference");
//           return false;                       // refused: nothing stored, never called
//       }
//       return true;
//   }
//
//   // library callback (library thread): copy the arguments, emit, touch nothing else
//   static void deleteCallback(KivoSeq seq, int error, void *userData)
//   {
//       KIVO_LOG("Conference", "[%s][%s] seq: %u, error: %d", seq, error);
//       if (!userData) return;
//       emit static_cast<KivoConferenceServicePrivate *>(userData)->conferenceEvent(seq, error, 8, QVariant());
//   }
//
//   // dispatcher (GUI thread, queued)
//   case 8:
//       statusTable.dispatch(KIVO_LOG_SITE("Conference"), seq, errorCode, [] { return std::tuple<>(); });
//
// Because the request stores its record before control returns to the event loop and every
// reply reaches the dispatcher through the GUI thread's event queue, a reply that the library
// sends before the request call has returned is still dispatched after the record exists.

#include "platform/oscompat/kivolog.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

// Same definition as the data-collection library's header (repeating a typedef is allowed).
typedef uint32_t KivoSeq;

// Pending-request record: weak caller and completion; the completion's first parameter is the
// error code, the others are the parsed reply.
template <typename... Values>
struct KivoPendingCallback
{
    using Completion = std::function<void(int errorCode, Values...)>;

    QPointer<QObject> caller;
    Completion callback;
};

// The two bracketed fields of a line logged on behalf of a dispatcher.
struct KivoLogSite
{
    const char *module;
    std::string function;
};

// KIVO_LOG_SITE("Conference") inside KivoConferenceServicePrivate::onConferenceEvent gives
// {"Conference", "KivoConferenceServicePrivate::onConferenceEvent"}.
#define KIVO_LOG_SITE(module) (KivoLogSite{module, kivoQualifiedFunctionName(__PRETTY_FUNCTION__)})
