#pragma once
// The share targets with their pictures: one entry per screen (ids 1..9, a grabbed picture)
// and, where the platform lets us list them, windows (ids from 10). Live thumbnails are
// registered by id; while notifications are on, screens that come and go are announced.
// The screens are those of the OS layer's screens seam.
// A live thumbnail stays registered when its source goes away, until the client unregisters it.
// While notifications are on, every registered window gets its picture (code 5, "image_bits")
// after the registration and again whenever what it shows changes (looked at once a second):
// the window's contents, or a placeholder picture while it cannot be captured (minimised, not
// a window of this desktop). Where the X display tells which windows changed (DAMAGE), a look
// reads only the windows that changed since their last read; elsewhere it reads every one.
// While notifications are on, the desktop is looked at through one display connection, and the
// windows are read and their pictures fitted off the GUI thread, one look at a time; with
// notifications off nothing is looked at.

#include "platform/oscompat/kivoscreeninfo.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class QTimer;
template <typename T>
class QFutureWatcher;
class KivoX11WindowList;
struct KivoX11Window;

class KivoThumbnailList : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFirstWindowId = 10;
    // The pictures fit the picture area of a picker item, keeping their shape.
    static constexpr QSize kPictureSize{176, 99};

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
    static QImage screenPicture(const KivoScreenInfo &screen);
    // What a window shows, fitted to kPictureSize; null when it cannot be captured.
    static QImage windowPicture(quint64 handle);
    // The picture of a window that cannot be captured.
    static QImage placeholderPicture();
    static QVariantMap screenEntry(const KivoScreenInfo &screen, int index, bool withPicture);

signals:
    void statusChanged(int code, QVariantMap info);

private:
    void notifyLater(int code, const QVariantMap &info);
    void onScreenAdded(const KivoScreenInfo &screen);
    void onScreenRemoved(const KivoScreenInfo &screen);
    // The list entry of a desktop window; the same window keeps its id while the list lives.
    QVariantMap windowEntry(const KivoX11Window &window);
    // While notifications are on: desktop windows that opened (1) or closed (3) since the last
    // look, and the pictures of the registered windows that changed.
    void pollWindows();
    // Looks at the wanted pictures (a job off the GUI thread), unless a look is running: then
    // once it has ended.
    void lookAtPictures();
    // Announces the picture of a registered window unless it is the one announced last; a null
    // picture announces the placeholder.
    void announcePicture(int thumbnailId, QImage picture);
    QVariantMap entryOf(int thumbnailId) const;
    // One of this program's windows as the platform grabs it (GUI thread); null when none.
    static QImage ownWindowPicture(quint64 handle);
    // Fitted to kPictureSize; null for a null picture.
    static QImage fitPicture(const QImage &picture);

    QVariantList m_entries;
    // Window sources besides the screens and the desktop's windows, listed after them; the test
    // face (KivoRoomEngineMediaTesting) adds and removes them and announces that (code 1 / 2).
    QList<QVariantMap> m_windowSources;
    QHash<quint32, int> m_windowIds;
    int m_nextWindowId = 1000;
    QHash<int, QVariantMap> m_registered;
    QHash<int, QVariantMap> m_sentPictures;
    bool m_notifying = false;
    QSet<quint32> m_listedWindows;
    QTimer *m_pollTimer = nullptr;
    std::shared_ptr<KivoX11WindowList> m_x11; // while notifications are on (X11)
    QSet<int> m_wantedPictures;
    QFutureWatcher<QVector<QPair<int, QImage>>> *m_pictureJob = nullptr;
    // The job runs or its pictures have not been taken yet (a new future on the watcher would
    // drop the report of one that ended).
    bool m_pictureJobPending = false;

    friend class KivoRoomEngineMediaTesting;
};
