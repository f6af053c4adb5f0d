#pragma once
// Room controller of the share target picker: lists the shareable screens and windows of the
// room engine (without our own windows), lets the engine draw live thumbnails of windows into
// the picker window and keeps their places current, follows sources that come, go or change,
// numbers the screens while the picker is open, and reports the chosen target as a share type
// (1 screen, 2 region, 3 window) with its parameters.

#include "room/kivoroomcontroller.h"

#include <QMetaObject>
#include <QPointer>
#include <QRectF>
#include <QVariantMap>
#include <QVector>

class QScreen;
class QWidget;
class KivoShareThumbnailWindow;
class KivoStreamManager;

class KivoShareThumbnailController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoShareThumbnailController(QObject *parent = nullptr);
    ~KivoShareThumbnailController() override;

    void showThumbNailWindow(QScreen *screen);
    bool closeThumbnailWindow();
    void selectTarget(const QVariantMap &current);
    QVariantMap getWindoInfoByThumbnailId(qlonglong id);

    // The picker window now shown, or null.
    KivoShareThumbnailWindow *thumbnailWindow() const;
    // The sources listed in the picker, in list order.
    QVector<QVariantMap> thumbnailEntries() const;

signals:
    void shareScreenStart(int share_type, QVariantMap param);
    void cancelRequest();

public slots:
    void requestScreenShare(qlonglong id);
    void onThumbnailStatusChanged(int code, QVariantMap windowInfo);
    void updateAllThumbnailRect(int value);
    void updateThumbnailItemRect(qlonglong id, QRectF rect);

protected slots:
    void onInitView() override;

private:
    KivoStreamManager *streamManager() const;
    void filterThumbnailList(QVector<QVariantMap> &entries);
    QVector<quint64> excludedWindowIds() const;
    qlonglong thumbnailIdOfTarget(const QVariantMap &current) const;
    void showScreenIdentifyWindows();
    void closeScreenIdentifyWindows();

    QPointer<KivoShareThumbnailWindow> m_window;
    QVector<QPointer<QWidget>> m_identifyWindows;
    QVector<QVariantMap> m_entries;
    QMetaObject::Connection m_statusConnection;
};
