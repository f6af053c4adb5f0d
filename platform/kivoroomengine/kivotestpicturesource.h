#pragma once
// A generated camera picture: moving colour bars, a clock and a name, painted on the media
// thread at the requested size and frame rate. Stands in for a camera where there is none.
// What stays the same from frame to frame (the bars and the darkened band under the texts) is
// drawn once per size; the frame images are reused once nobody else holds them, and a reused
// image gets only the columns where the bars moved and the texts new, so a running source
// neither repaints whole pictures nor allocates one per frame. Sources of the same frame rate
// send their frames in one round.

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class KivoTestPictureSource : public QObject
{
    Q_OBJECT
public:
    // Lives on the media thread from the start; destroy it with KivoMediaThread::destroyObject.
    explicit KivoTestPictureSource(const QString &label);
    ~KivoTestPictureSource() override;

    // Callable from any thread; take effect on the media thread.
    void setLabel(const QString &label);
    void setResolution(const QSize &size);
    void setFramerate(int fps);
    void start();
    void stop();

    // One picture, as a running source would send it for that frame number and time.
    static QImage render(const QSize &size, const QString &label, quint64 frameNumber,
                         const QDateTime &time);

signals:
    // Emitted on the media thread.
    void frameReady(const QImage &frame);

private:
    // What every frame of one size is made of: the bars and the same bars under the band, each
    // over a bar period more than the width, so that any scroll position is one copy; and the
    // texts' glyphs, drawn once each at their place's sub-pixel phase and then only stamped
    // (large glyphs would otherwise be filled as paths in every frame).
    struct Stamp
    {
        QImage image;
        QPoint at;
    };
    struct Pattern
    {
        QSize size;
        int barWidth = 1;
        int period = 1;
        int band = 12;
        QImage rows;
        QFont font;
        // Where the clock's and the name's first glyphs sit (left end of the baseline).
        QPointF clockOrigin;
        QPointF labelOrigin;
        QHash<QChar, qreal> advances;
        QHash<QPair<QChar, int>, Stamp> glyphs;
        QString label;
        Stamp labelStamp;
    };
    static QRect clockArea(const Pattern &pattern);
    static QRect labelArea(const Pattern &pattern);
    static Stamp makeStamp(const Pattern &pattern, const QString &text, const QPointF &origin);
    static const Stamp &glyphStamp(Pattern &pattern, QChar glyph, qreal x);
    // A frame image and what it shows: the frame it was painted for and where its texts are,
    // so that painting a later frame into it changes only what differs.
    struct Frame
    {
        QImage image;
        bool painted = false;
        quint64 number = 0;
        QRect texts;
    };
    static Pattern makePattern(const QSize &size);
    static void paint(Frame &frame, Pattern &pattern, const QString &label, quint64 frameNumber,
                      const QDateTime &time);
    // The frame image of the current size that no consumer holds any more and that shows the
    // latest frame, or a new one.
    Frame &takeFrame();
    // Joins the round of the sources of the same frame interval while running.
    void applyTimer();
    void leaveClock();
    void tick();

    int m_interval = 0;
    QString m_label;
    QSize m_size{640, 360};
    int m_fps = 15;
    bool m_running = false;
    quint64 m_frameNumber = 0;
    Pattern m_pattern;
    Frame m_frames[4];
};
