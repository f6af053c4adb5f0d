#pragma once
// A video source fed by one stream of the room engine: the member's camera stream (main) or
// sharing stream (auxiliary: screen share or media file), or a fixed stream such as the local
// preview. Presenting connects it to the stream; stopping keeps only the sound level.
// Frames come from the stream's thread through a frame mailbox: the latest one only. Frames
// (the own camera's, a member's, a sharing stream's) larger than the largest area a player fits
// them to, and of its shape, are made at that area's size on the stream's thread (where they
// are decoded or made), once per frame, and turned there when the source is mirrored, so that
// the players copy them as they are; the source's resolution stays the stream's. The stream
// hears that size and whether the views mirror it (its shown size): where its picture comes
// made at that size (the test picture's rendition, turned already when asked), that picture is
// taken instead. Where the players fill their areas with the picture and show only a part of it
// (KivoVideoSourceModelPrivate::viewPart), the stream hears that part as well, and only that
// part is made where it can be (a received picture is decoded into only that part's pixels),
// marked with the whole picture's size and its place in it: players lay the picture out by that
// size.

#include "settings/video/kivoframemailbox.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QMutex>
#include <QVariantMap>
#include <QWeakPointer>

#include <memory>

class KivoStreamModelQt;

class KivoObrinSourceModel : public KivoVideoSourceModel
{
    Q_OBJECT

public:
    KivoObrinSourceModel(const QString &id, const QString &name, QObject *parent, bool closeable, bool mainStream);
    ~KivoObrinSourceModel() override;

    // A stream that takes the place of the room stream lookup (local preview).
    void setStream(QSharedPointer<KivoStreamModelQt> stream);
    bool isMainStream() const;

    bool isStreamSource() override;
    bool startPresent() override;
    bool stopPresent() override;

    // The frame as it is delivered for views of that size: scaled to it when it is larger in
    // both directions and of its shape (sameShape), and then turned when asked (marked so), only
    // the views' part of it where a part is given (marked as a part of a picture of the views'
    // size, KivoStreamModelQt::markPart); a frame made as a part already is turned when asked,
    // its place in its picture with it; else the frame as it is.
    static QImage fitToView(const QImage &frame, const QSize &view, bool turn, const QRect &part = QRect());
    // Whether a frame of that size fills a view of that size within a pixel each way.
    static bool sameShape(const QSize &frame, const QSize &view);

public slots:
    void onSourceFrame(QImage frame, int soundLevel, bool aboveThreshold);
    void onSourceQualityUpdated(QVariantMap qualities);

private:
    QSharedPointer<KivoStreamModelQt> findStream() const;

    QSharedPointer<KivoStreamModelQt> m_fixedStream;
    // The stream startPresent connected to; stopPresent disconnects exactly this one.
    QWeakPointer<KivoStreamModelQt> m_boundStream;
    QMetaObject::Connection m_frames;
    KivoFrameMailbox m_mailbox;
    // Which presenting a frame belongs to: stopping moves the generation on under the lock, so a
    // frame of the stream's thread still on its way when the connection went is dropped instead
    // of showing after the stop (or after a new start).
    struct FrameGate
    {
        QMutex lock;
        quint64 generation = 0;
        // How the frames are delivered (see fitToView), and the size of the frame
        // put last as the stream brought it.
        QSize view;
        QRect part;
        bool turn = false;
        QSize sourceSize;
    };
    void updateGate();
    std::shared_ptr<FrameGate> m_gate = std::make_shared<FrameGate>();
    bool m_mainStream = true;
};
