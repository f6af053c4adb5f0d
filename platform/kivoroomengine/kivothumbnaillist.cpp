#include "platform/kivoroomengine/kivothumbnaillist.h"

#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivoscreencapture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

KivoThumbnailList::KivoThumbnailList(QObject *parent)
    : QObject(parent)
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(qApp, &QGuiApplication::screenAdded, this, &KivoThumbnailList::onScreenAdded);
        connect(qApp, &QGuiApplication::screenRemoved, this, &KivoThumbnailList::onScreenRemoved);
    }
}

KivoThumbnailList::~KivoThumbnailList() = default;

QVariantMap KivoThumbnailList::pictureBits(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray bits;
    bits.reserve(argb.width() * argb.height() * 4);
    for (int y = 0; y < argb.height(); ++y)
        bits.append(reinterpret_cast<const char *>(argb.constScanLine(y)), argb.width() * 4);
    return {{QStringLiteral("width"), argb.width()},
            {QStringLiteral("height"), argb.height()},
            {QStringLiteral("bits"), bits}};
}

QImage KivoThumbnailList::screenPicture(QScreen *screen)
{
    const QPixmap grabbed = screen->grabWindow(0);
    const QImage image = grabbed.isNull() ? KivoScreenCapture::composeScreen(screen) : grabbed.toImage();
    return image.scaledToWidth(kPictureWidth, Qt::SmoothTransformation);
}

QVariantMap KivoThumbnailList::screenEntry(QScreen *screen, int index, bool withPicture)
{
    QVariantMap entry;
    entry.insert(QStringLiteral("thumbnail_id"), index + 1);
    entry.insert(QStringLiteral("handle"), qulonglong(index + 1));
    // Display name, screen number, "----", system name of the screen.
    entry.insert(QStringLiteral("window_title"),
                 QStringLiteral("Screen %1----%2").arg(index + 1).arg(screen->name()));
    entry.insert(QStringLiteral("isScreen"), true);
    QVariant icon;
    if (withPicture) {
        icon = pictureBits(screenPicture(screen));
    }
    entry.insert(QStringLiteral("icon_bits"), icon);
    return entry;
}

QVariantList KivoThumbnailList::enumerate()
{
    m_entries.clear();
    const auto screens = QGuiApplication::screens();
    // Screen ids stay below the first window id.
    for (int i = 0; i < screens.size() && i < kFirstWindowId - 1; ++i)
        m_entries.append(screenEntry(screens.at(i), i, true));
    // Other programs' windows cannot be listed through Qt; none are offered.
    return m_entries;
}

bool KivoThumbnailList::registerThumbnail(unsigned int window, int thumbnailId, const QRectF &destination,
                                          const QRectF &visibleArea)
{
    if (thumbnailId < kFirstWindowId)
        return false;
    bool known = false;
    for (const QVariant &entry : qAsConst(m_entries)) {
        if (entry.toMap().value(QStringLiteral("thumbnail_id")).toInt() == thumbnailId)
            known = true;
    }
    if (!known)
        return false;
    m_registered.insert(thumbnailId, {{QStringLiteral("window"), window},
                                      {QStringLiteral("destination"), destination},
                                      {QStringLiteral("visible_area"), visibleArea}});
    return true;
}

bool KivoThumbnailList::updateRect(int thumbnailId, const QRectF &destination, const QRectF &visibleArea)
{
    auto it = m_registered.find(thumbnailId);
    if (it == m_registered.end())
        return false;
    it->insert(QStringLiteral("destination"), destination);
    it->insert(QStringLiteral("visible_area"), visibleArea);
    return true;
}

bool KivoThumbnailList::unregisterThumbnail(int thumbnailId)
{
    return m_registered.remove(thumbnailId) > 0;
}

QHash<int, QVariantMap> KivoThumbnailList::registered() const { return m_registered; }

void KivoThumbnailList::setNotifying(bool on)
{
    if (m_notifying == on)
        return;
    m_notifying = on;
    if (!on)
        return;
    // A fresh picture of every screen follows once notifications are on.
    QTimer::singleShot(0, this, [this] {
        if (!m_notifying)
            return;
        const auto screens = QGuiApplication::screens();
        for (int i = 0; i < screens.size() && i < kFirstWindowId - 1; ++i) {
            QVariantMap entry = screenEntry(screens.at(i), i, false);
            entry.insert(QStringLiteral("image_bits"), pictureBits(screenPicture(screens.at(i))));
            emit statusChanged(kKivoThumbnailImage, entry);
        }
    });
}

bool KivoThumbnailList::isNotifying() const { return m_notifying; }

void KivoThumbnailList::onScreenAdded(QScreen *screen)
{
    if (!m_notifying)
        return;
    const int index = QGuiApplication::screens().indexOf(screen);
    if (index >= 0 && index < kFirstWindowId - 1)
        emit statusChanged(kKivoThumbnailSourceAdded, screenEntry(screen, index, true));
}

void KivoThumbnailList::onScreenRemoved(QScreen *screen)
{
    if (!m_notifying)
        return;
    for (const QVariant &value : qAsConst(m_entries)) {
        const QVariantMap entry = value.toMap();
        if (entry.value(QStringLiteral("window_title")).toString().endsWith(QStringLiteral("----") + screen->name())) {
            emit statusChanged(kKivoThumbnailSourceRemoved, entry);
            return;
        }
    }
}
