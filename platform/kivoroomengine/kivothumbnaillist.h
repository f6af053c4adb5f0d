#pragma once
// The share targets with their pictures: one entry per screen (ids 1..9, a grabbed picture)
// and, where the platform lets us list them, windows (ids from 10). Live thumbnails are
// registered by id; while notifications are on, screens that come and go are announced.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QVariantList>
#include <QVariantMap>

class QScreen;

class KivoThumbnailList : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFirstWindowId = 10;
    // Width of the pictures of screens in the list.
    static constexpr int kPictureWidth = 320;

    explicit KivoThumbnailList(QObject *parent = nullptr);
    ~KivoThumbnailList() override;

    QVariantList enumerate();
    bool registerThumbnail(unsigned int window, int thumbnailId, const QRectF &destination,
                           const QRectF &visibleArea);
    bool updateRect(int thumbnailId, const QRectF &destination, const QRectF &visibleArea);
    bool unregisterThumbnail(int thumbnailId);
    QHash<int, QVariantMap> registered() const;

    void setNotifying(bool on);
    bool isNotifying() const;

    // The picture map form: {"width", "height", "bits" (ARGB32 bytes)}.
    static QVariantMap pictureBits(const QImage &image);
    static QImage screenPicture(QScreen *screen);
    static QVariantMap screenEntry(QScreen *screen, int index, bool withPicture);

signals:
    void statusChanged(int code, QVariantMap info);

private:
    void onScreenAdded(QScreen *screen);
    void onScreenRemoved(QScreen *screen);

    QVariantList m_entries;
    QHash<int, QVariantMap> m_registered;
    bool m_notifying = false;
};
