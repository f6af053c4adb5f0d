/*
 * Stacks an empty-video page and a bare container with a vertical seat layout, and flips between
 * the two as the room's video seat controller reports its sources. The constructor builds both
 * pages and then subscribes to the controller, which it asks the controller manager for. The
 * layout mode is only stored here and does not touch the stack.
 */
#include "screenshare/kivosharingvideopage.h"

#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "video/kivoroomvideoemptypage.h"
#include "video/kivoroomvideoseatcontroller.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QHash>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
const QHash<int, int> &seatLayoutTable()
{
    static const QHash<int, int> table = {{3, 3}, {4, 4}, {5, 5}, {6, 6}};
    return table;
}
} // namespace

KivoSharingVideoPage::KivoSharingVideoPage()
    : KivoWidget(QString(), nullptr)
{
    auto *container = new QWidget(this);
    m_seatColumn = new QVBoxLayout(container);
    m_seatColumn->setContentsMargins(0, 0, 0, 0);
    m_seatColumn->setSpacing(0);

    m_emptyPage = new KivoRoomVideoEmptyPage(false, this);
    m_emptyPage->setObjectName(QStringLiteral("sharing_video_empty_page"));

    m_stack = new QStackedLayout(this);
    // Insertion order fixes the indexes that onVideoSourcesChanged selects: 0 for the empty page,
    // 1 for the container. Being first, the empty page also shows until sources are reported.
    m_stack->addWidget(m_emptyPage);
    m_stack->addWidget(container);

    KivoRoomControllerManager *controllers = kivoRoomControllerManager();
    // With no manager or no seat controller nothing is connected, and the stack stays on the empty
    // page.
    if (KivoRoomVideoSeatController *seats =
            controllers ? controllers->controller<KivoRoomVideoSeatController>(true) : nullptr) {
        seats->mainView(true);
        connect(seats, &KivoRoomVideoSeatController::videoSourcesChanged, this,
                &KivoSharingVideoPage::onVideoSourcesChanged);
    }
}

KivoSharingVideoPage::~KivoSharingVideoPage() = default;

int KivoSharingVideoPage::layoutMode() const
{
    return m_layoutMode;
}

void KivoSharingVideoPage::setLayoutMode(int mode)
{
    m_layoutMode = mode;
}

int KivoSharingVideoPage::seatLayoutModeOf(int mode)
{
    return seatLayoutTable().value(mode, -1);
}

QVBoxLayout *KivoSharingVideoPage::seatColumnLayout() const
{
    return m_seatColumn;
}

KivoRoomVideoEmptyPage *KivoSharingVideoPage::emptyPage() const
{
    return m_emptyPage;
}

int KivoSharingVideoPage::currentIndex() const
{
    return m_stack->currentIndex();
}

void KivoSharingVideoPage::onVideoSourcesChanged(const QVector<QSharedPointer<KivoVideoSourceModel>> &videoSources)
{
    m_stack->setCurrentIndex(videoSources.isEmpty() ? 0 : 1);
}
