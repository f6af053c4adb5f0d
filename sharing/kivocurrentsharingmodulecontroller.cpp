#include "sharing/kivocurrentsharingmodulecontroller.h"

#include "sharing/kivocurrentsharingmodulelistmodel.h"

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
