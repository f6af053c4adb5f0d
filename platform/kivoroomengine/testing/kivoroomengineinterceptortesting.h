#pragma once
// The room engine's seam as both test faces plug into it: installed when a test first uses a
// face, for the rest of the process. While a KivoRoomEngineTesting exists, calls, answers,
// deliveries, the room to enter and the client reports go through it; otherwise the engine
// behaves as its embedded default. The calls into the media side are kept here, as
// "name(arg, arg, ...)", while the media face has its journal switched on.

#include "platform/kivoroomengine/kivoroomengineinterceptor.h"

#include <QMutex>
#include <QStringList>

class KivoRoomEngineInterceptorTesting : public KivoRoomEngineInterceptor
{
public:
    // The one instance, installed as the engine's seam.
    static KivoRoomEngineInterceptorTesting &installed();

    void engineCreated(KivoRoomEngine *engine) override;
    void called(const KivoRoomOperations::Call &call) override;
    KivoScriptedReply reply(KivoRoomOperations::Operation operation) override;
    void deliver(QObject *context, std::function<void()> run, int delayMs) override;
    void prepareEntry(KivoRoomEntryPlan *plan) override;
    void completeEntry(KivoRoomEntryPlan *plan) override;
    void reported(const KivoEngineClientReport &report) override;
    void mediaCalled(const QString &call, const QVariantList &args) override;

    void setMediaJournalEnabled(bool enabled);
    QStringList mediaJournal() const;
    QStringList mediaJournal(const QString &call) const;
    void clearMediaJournal();

private:
    KivoRoomEngineInterceptorTesting() = default;

    mutable QMutex m_mutex;
    bool m_mediaJournalOn = false;
    QStringList m_mediaJournal;
};
