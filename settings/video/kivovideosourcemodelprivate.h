#pragma once
// Hidden state of a video source; its parent is the model.

#include <QAction>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QString>

class KivoVideoSourceModel;

class KivoVideoSourceModelPrivate : public QObject
{
    Q_OBJECT

public:
    KivoVideoSourceModelPrivate(KivoVideoSourceModel *model, bool closeable);
    ~KivoVideoSourceModelPrivate() override;

    // Players report whether they are small render zones (at most 640 x 360 painted pixels);
    // a change of the aggregate (all small, also when none is recorded) is emitted by the
    // model's playLayerChangeRequst.
    void addPlayerSmallRenderZoneFlag(quint64 playerId, bool small);
    void removePlayerSmallRenderZoneFlag(quint64 playerId);
    bool allPlayersSmall() const;
    // Players report the size, in device pixels, of the area they fit the frames to (an empty
    // size: none, e.g. while hidden), and the part of that area they show (in its pixels, as
    // shown; an empty rectangle: all of it); the largest of them is the source's view size.
    void setPlayerViewSize(quint64 playerId, const QSize &size, const QRect &part = QRect());
    QSize viewSize() const;
    // The part of the view size's area that the players show: all the parts together where
    // every player fits the frames to that same size, else an empty rectangle (all of it: a
    // player of another size shows the whole picture).
    QRect viewPart() const;
    // Grows frameSerial by one and says so (frameSerialAdvanced_p).
    void advanceFrameSerial();

    KivoVideoSourceModel *q;
    QImage frame;
    qint64 timestamp = 0;
    quint64 frameSerial = 1;
    bool staticFrame = false;
    QSize resolution = QSize(16, 9);
    int soundLevel = 0;
    bool aboveThreshold = false;
    int quality = 3;
    QString qualityDetail;
    QString backgroundIcon;
    int videoState = 1;
    bool audioOnly = false;
    quint64 weight = 0;
    QString id;
    QString name;
    QString description;
    bool mirrored = false;
    QAction *closeAction = nullptr;
    bool closeable = false;
    QMap<QString, QSharedPointer<QAction>> actions;
    bool presenting = false;
    QMap<quint64, bool> playerFlags;
    QMap<quint64, QSize> playerViewSizes;
    QMap<quint64, QRect> playerViewParts;

signals:
    void descriptionChanged_p(QString desc);
    void backgroundIconChanged_p(QString iconName);
    void resolutionChanged_p(QSize resolution);
    // What the source shows may have changed (a frame arrived, presenting, mirroring).
    void frameSerialAdvanced_p();
    // What a player's overlay shows of the source changed (sound level, quality and its detail,
    // video state); players bring their overlay up to date on it, no timer polls them.
    void overlayStateChanged_p();
    // How the frames are best delivered to the players changed: the view size or mirroring.
    void presentationChanged_p();
};
