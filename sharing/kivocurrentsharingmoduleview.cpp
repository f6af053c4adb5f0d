#include "sharing/kivocurrentsharingmoduleview.h"

#include "platform/kivoroomengine/kivousermodelqt.h"
#include "sharing/kivocurrentsharingmodulelist.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"

#include <QVBoxLayout>

KivoCurrentSharingModuleView::KivoCurrentSharingModuleView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("current_sharing_module_list"));
    m_dropListPopup = new QWidget(this);
    m_dropListPopup->setObjectName(QStringLiteral("container_tableview"));
    auto *layout = new QVBoxLayout(m_dropListPopup);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new KivoCurrentSharingModuleList(m_dropListPopup);
    layout->addWidget(m_list);
    m_dropListPopup->hide();
}

KivoCurrentSharingModuleView::~KivoCurrentSharingModuleView() = default;

KivoCurrentSharingModuleList *KivoCurrentSharingModuleView::list() const
{
    return m_list.data();
}

void KivoCurrentSharingModuleView::setSelfUser(UserModel user)
{
    m_selfUser = std::move(user);
}

UserModel KivoCurrentSharingModuleView::selfUser() const
{
    return m_selfUser;
}

void KivoCurrentSharingModuleView::setListRowCount(int rows)
{
    const int h = rows < 6 ? rows * 36 : 216;
    if (m_list)
        m_list->setFixedHeight(h + 6);
    if (m_dropListPopup)
        m_dropListPopup->setFixedHeight(h + 18);
}

void KivoCurrentSharingModuleView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

bool KivoCurrentSharingModuleView::isReadOnly() const
{
    return m_readOnly;
}

void KivoCurrentSharingModuleView::setDropListVisible(bool visible)
{
    if (m_dropListVisible == visible)
        return;
    m_dropListVisible = visible;
    if (m_dropListPopup)
        m_dropListPopup->setVisible(visible);
    emit viewModeChanged(visible ? 1 : 0);
}

bool KivoCurrentSharingModuleView::isDropListVisible() const
{
    return m_dropListVisible;
}

void KivoCurrentSharingModuleView::onListRefresh(KivoCurrentSharingModuleListModel *listModel)
{
    Q_UNUSED(listModel);
}
