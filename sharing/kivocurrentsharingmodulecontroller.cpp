#include "sharing/kivocurrentsharingmodulecontroller.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoroomaccess.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"

namespace {
const char *const kModule = "Sharing";
}

KivoCurrentSharingModuleController::KivoCurrentSharingModuleController(QObject *parent)
    : KivoRoomController(QStringLiteral("current_sharing_module_list"), parent)
{
    m_listModel = new KivoCurrentSharingModuleListModel(this);
}

KivoCurrentSharingModuleController::~KivoCurrentSharingModuleController() = default;

KivoCurrentSharingModuleListModel *KivoCurrentSharingModuleController::listModel() const
{
    return m_listModel.data();
}

void KivoCurrentSharingModuleController::endUpSharingModule(SharingModuleModel module, bool switchToNext,
                                                            std::function<void(int result)> done)
{
    if (!module) {
        if (done)
            done(kKivoErrorModuleGone);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] close sharing module: %s title: %s, switch to next: %s",
             module->idString().toUtf8().constData(), module->title().toUtf8().constData(),
             switchToNext ? "true" : "false");
    KivoRoomEngine *engine = kivoRoomEngine();
    KivoSharingModuleManager *modules = engine ? engine->sharingModuleManager() : nullptr;
    const uint seq = modules ? modules->destroy(module->id(),
                                                [done](uint, int error, quint64, QVariant) {
                                                    if (done)
                                                        done(error);
                                                })
                             : 0;
    if (seq == 0 && done)
        done(kKivoErrorNotInRoom);
}
