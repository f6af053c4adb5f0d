#pragma once
// Application-side holder of one picture stream of the meeting (a member's camera or sharing
// stream, a shared media file, the local preview): the latest frame only, with what views need
// to paint it and the actions a seat overlay binds to its buttons. Views never receive frames:
// a player pulls the latest one whenever it repaints.
//
// Always held as VideoSourceModel (a shared pointer); lists travel as videoSourceVector.
// GUI thread only.

#include <QEnableSharedFromThis>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QVector>

class KivoVideoSourceModelPrivate;
class QAction;

class KivoVideoSourceModel : public QObject, public QEnableSharedFromThis<KivoVideoSourceModel>
{
    Q_OBJECT

public:
    // Registers "VideoSourceModel" and "videoSourceVector" once per process.
    static void registerMetaTypes();

    explicit KivoVideoSourceModel(QObject *parent = nullptr, bool closeable = false);
    ~KivoVideoSourceModel() override;

    QString id() const;
    QString name() const;
    QString description() const;
    void setDescription(const QString &description);
    QString backgroundIcon() const;
    void setBackgroundIcon(const QString &iconName);

    // 0 video on, 1 camera off, 2 device error.
    int videoState() const;
    void setVideoState(int state);
    bool isAudioOnly() const;
    void setAudioOnly(bool audioOnly);
    quint64 weight() const;
    void setWeight(quint64 weight);
    bool isMirrored() const;
    void setMirrored(bool mirrored);
    // A frame that its source already turned about its vertical middle line (made mirrored for
    // its views; marked with kKivoTurnedPictureText): a view shows it turned when the source is
    // not mirrored, as it is when it is. markTurned(frame, false) takes the mark away.
    static bool isTurnedFrame(const QImage &frame);
    static void markTurned(QImage &frame, bool turned = true);

    // The close action when the source is closeable, else null.
    QAction *closeAction() const;
    QSharedPointer<QAction> action(const QString &name) const;
    QSharedPointer<QAction> ensureAction(const QString &name);
    void setAction(const QString &name, QSharedPointer<QAction> action);

    bool isPresenting() const;
    // A null frame sets quality 3; a real one sets video state 0.
    void setFrame(const QImage &frame, qint64 timestamp);
    // Grows by one whenever what currentFrame gives or how it is shown may have changed (a frame,
    // a static frame, presenting started or stopped, mirroring): a view that painted at this
    // number has nothing new to show.
    quint64 frameSerial() const;
    // False for a null, empty or unchanged size.
    bool setResolution(const QSize &resolution);
    void setQualityDetail(const QString &detail);

    // The private part: players connect to its signals and report their render zones to it.
    KivoVideoSourceModelPrivate *privateModel() const;

public slots:
    virtual bool isValid();
    virtual bool isStreamSource();
    // False while not presenting; else the frame and its timestamp, true for a real frame.
    virtual bool currentFrame(QImage &frame, qint64 &timestamp);
    virtual bool isStaticFrame();
    virtual void setStaticFrame(bool isStatic, const QImage &image);
    virtual int soundLevel();
    virtual bool isSoundAboveThreshold();
    virtual QSize resolution();
    virtual int quality();
    virtual QString qualityDetail();
    virtual bool startPresent();
    virtual bool stopPresent();
    virtual void onResolutionChanged(int width, int height);
    virtual void onDescriptionChanged(const QString &description);

    void updateSoundLevel(int soundLevel, bool aboveThreshold);
    void setQuality(int quality);

signals:
    // Whether every player showing the source is a small render zone.
    void playLayerChangeRequst(bool extendLayer);
    void networkQualityChanged(bool good);

protected:
    void setSourceInfo(const QString &id, const QString &name, const QString &description);
    void setPresenting(bool presenting);

private:
    KivoVideoSourceModelPrivate *d;
    friend class KivoVideoSourceModelPrivate;
};

using VideoSourceModel = QSharedPointer<KivoVideoSourceModel>;
using videoSourceVector = QVector<VideoSourceModel>;
