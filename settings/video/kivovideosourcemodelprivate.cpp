/*
 * Joins what several players report about one source into single answers: whether all are small,
 * the largest area frames are fitted to, and the part of it that is seen. A report is signalled
 * only when the joined answer differs from the one before, apart from the first small flag
 * recorded, which is announced in any case.
 */
#include "settings/video/kivovideosourcemodelprivate.h"

#include "platform/oscompat/kivolog.h"
#include "settings/video/kivovideosourcemodel.h"

namespace {
constexpr const char *kModule = "VideoSource";

const char *boolText(bool value)
{
    return value ? "true" : "false";
}
} // namespace

KivoVideoSourceModelPrivate::KivoVideoSourceModelPrivate(KivoVideoSourceModel *model, bool closeable)
    : QObject(model)
    , q(model)
    , closeAction(new QAction(this))
    , closeable(closeable)
{
}

KivoVideoSourceModelPrivate::~KivoVideoSourceModelPrivate() = default;

bool KivoVideoSourceModelPrivate::allPlayersSmall() const
{
    for (bool small : playerFlags) {
        if (!small)
            return false;
    }
    return true;
}

void KivoVideoSourceModelPrivate::advanceFrameSerial()
{
    ++frameSerial;
    emit frameSerialAdvanced_p();
}

void KivoVideoSourceModelPrivate::addPlayerSmallRenderZoneFlag(quint64 playerId, bool small)
{
    const bool before = allPlayersSmall();
    const bool wasEmpty = playerFlags.isEmpty();
    playerFlags.insert(playerId, small);
    const bool after = allPlayersSmall();
    // With no player recorded the answer is already true, so a first small player changes nothing;
    // the empty check has it announced all the same.
    if (before == after && !wasEmpty)
        return;
    KIVO_LOG(kModule, "[%s][%s] !!!!!! playerId: %llu small flag is change from %s to %s",
             static_cast<unsigned long long>(playerId), boolText(before), boolText(after));
    emit q->playLayerChangeRequst(after);
}

void KivoVideoSourceModelPrivate::setPlayerViewSize(quint64 playerId, const QSize &size, const QRect &part)
{
    const QSize before = viewSize();
    const QRect partBefore = viewPart();
    if (size.isEmpty()) {
        playerViewSizes.remove(playerId);
        playerViewParts.remove(playerId);
    } else {
        playerViewSizes.insert(playerId, size);
        const QRect area(QPoint(0, 0), size);
        // Clipped to the area: for 640 x 360, a part 100 wide starting at x 600 is stored 40 wide.
        playerViewParts.insert(playerId, part.isEmpty() ? area : part.intersected(area));
    }
    if (viewSize() != before || viewPart() != partBefore)
        emit presentationChanged_p();
}

QRect KivoVideoSourceModelPrivate::viewPart() const
{
    const QSize size = viewSize();
    QRect shown;
    for (auto it = playerViewSizes.cbegin(); it != playerViewSizes.cend(); ++it) {
        if (it.value() != size)
            return QRect();
        // The union is a bounding rectangle: parts 160 wide at x 0 and x 320 give one 480 wide,
        // the gap included.
        shown |= playerViewParts.value(it.key());
    }
    return shown.size() == size ? QRect() : shown;
}

QSize KivoVideoSourceModelPrivate::viewSize() const
{
    QSize largest;
    for (const QSize &size : playerViewSizes) {
        // Compared by area, in 64 bits so that the product can't overflow an int: 1280 x 720
        // (921600) wins over 640 x 1200 (768000).
        if (qint64(size.width()) * size.height() > qint64(largest.width()) * largest.height())
            largest = size;
    }
    return largest;
}

void KivoVideoSourceModelPrivate::removePlayerSmallRenderZoneFlag(quint64 playerId)
{
    if (!playerFlags.contains(playerId))
        return;
    const bool before = allPlayersSmall();
    playerFlags.remove(playerId);
    const bool after = allPlayersSmall();
    // Removing the last player leaves an empty list, which counts as all small, so it is announced
    // only if that player was large.
    if (before == after)
        return;
    KIVO_LOG(kModule, "[%s][%s] !!!!!! playerId: %llu small flag is change from %d to %d",
             static_cast<unsigned long long>(playerId), before ? 1 : 0, after ? 1 : 0);
    emit q->playLayerChangeRequst(after);
}
