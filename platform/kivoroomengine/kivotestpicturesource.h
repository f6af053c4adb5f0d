#pragma once
// A generated camera picture: moving colour bars, a clock and a name, painted on the media
// thread at the requested size and frame rate. Stands in for a camera where there is none.
// A frame is a view into a pixel buffer whose rows repeat the bars: each buffer row holds the
// bars over a whole number of bar periods, so the bars scrolled by any amount are the same
// buffer seen from another first pixel, and a new frame moves its view instead of drawing
// bars. Only the texts (the clock's glyphs, drawn once per size, and the name) are stamped
// anew, after the previous texts were wiped, going over only the pixels the texts cover (copied
// from each text laid over the band's colours beforehand), and the row where the band begins is
// set for the view. The clock shows the local time, whose offset from UTC is read at most once a
// second. A buffer is reused once nobody else holds its last frame; a frame still held keeps
// its buffer alive. Sources of the same frame rate send their frames in one round: every
// source's pictures of the round are made before the first of them is sent, so that they reach
// their consumers together (seats shown in one window then paint them in one pass) instead of
// spread over the time the round takes to make.
// With a shown size smaller than the picture in both directions, each frame is also made at
// that size (renditionReady, just before frameReady, on the same thread): the same moment's
// picture for a view that shows it at that size, made from its own buffers instead of scaled
// (for a mirrored view also at the picture's own size, instead of the frame turned);
// asked to, turned about its vertical middle line for a mirrored view (reversed bars, turned
// texts and moment stamp: the frame's picture turned, pixel for pixel) and marked so
// (kKivoTurnedPictureText).
// With a sent size smaller than the picture in both directions, each frame is also made at that
// size, never turned (sentRenditionReady, before renditionReady and frameReady, on the same
// thread): the picture an encoder of that size takes, made from its own buffers instead of
// sampled down from the frame. Its bars move as far across the picture per frame as the frame's
// do (the frame's 4 pixels a frame at the frame's width, rounded to its own pixels).
// For delay measurements, a source made while the environment variable
// RILO_TEST_PICTURE_STAMP is set (to anything but 0) also draws the moment each frame is made
// into it, in stampArea(): two rows of kStampColumns blocks over the middle two fifths of the
// width (a seat that crops the picture to its own shape still shows them), from an eighth of
// the height down, each block a sixth of the height; the upper row the low 16 bits of the
// monotonic clock (CLOCK_MONOTONIC) in ms, bit 0 at the left, a white block a 1, the lower row
// the same bits inverted as a check.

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
#include <QSharedPointer>
#include <QString>
#include <QTime>
#include <QVector>

#include <vector>

class KivoTestPictureSource : public QObject
{
    Q_OBJECT
public:
    static constexpr int kStampColumns = 16;

    // Lives on the media thread from the start; destroy it with KivoMediaThread::destroyObject.
    explicit KivoTestPictureSource(const QString &label);
    ~KivoTestPictureSource() override;

    // Callable from any thread; take effect on the media thread.
    void setLabel(const QString &label);
    void setResolution(const QSize &size);
    void setFramerate(int fps);
    // An empty size: no rendition.
    void setShownSize(const QSize &size, bool turned = false);
    // An empty size: no rendition for the sender.
    void setSentSize(const QSize &size);
    void start();
    void stop();

    // Where a picture of that size carries the stamp.
    static QRect stampArea(const QSize &size);
    // How many frames the source has made so far (read on the media thread).
    quint64 madeFrames() const;
    // How many pixels of pictures the texts' stamps went over so far, in every source and
    // render() together (any thread).
    static quint64 stampedPixels();
    // How many of those were laid over the picture one by one; the others were copied from the
    // stamp laid over the band's colour beforehand.
    static quint64 blendedPixels();
    // One picture, as a running source would send it for that frame number and time; with a
    // frame width, as its rendition for the sender of a source whose frames are that wide.
    static QImage render(const QSize &size, const QString &label, quint64 frameNumber,
                         const QDateTime &time, int frameWidth = 0);

signals:
    // Emitted on the media thread.
    void frameReady(const QImage &frame);
    // The rendition of the frame that follows at once (frameReady), at the shown size.
    void renditionReady(const QImage &rendition);
    // The rendition of the frame that follows at once, at the sent size.
    void sentRenditionReady(const QImage &rendition);

private:
    // What every frame of one size is made of: the bars and the same bars under the band, each
    // over a bar period more than the width; how a buffer of that size is laid out; and the
    // texts' glyphs, drawn once each at their place's sub-pixel phase and then only stamped
    // (large glyphs would otherwise be filled as paths in every frame), each stamp cut to the
    // pixels its text covers.
    // A row's stretch of a stamp's pixels that are not clear (clear pixels are never gone
    // over), and where its first pixel is in the stamp's list of such pixels.
    struct Run
    {
        int y = 0;
        int x = 0;
        int length = 0;
        int offset = 0;
    };
    // The texts lie on the band, whose columns each show one of the bars' darkened colours: a
    // stamp keeps its pixels laid over each of those colours (in the order of its runs), so that
    // stamping copies them instead of laying each pixel over the picture.
    struct Stamp
    {
        QImage image;
        QPoint at;
        QVector<Run> runs;
        QVector<quint32> colours;
        QVector<QVector<quint32>> over;
    };
    struct Pattern
    {
        QSize size;
        // Made for a turned picture: the rows' bars reversed, the texts' stamps turned.
        bool turned = false;
        // The width across which the bars move 4 pixels a frame (0: the pattern's own).
        int scrollWidth = 0;
        int barWidth = 1;
        int period = 1;
        // Pixels from one buffer row to the next: a multiple of the period, at least the width.
        int stride = 1;
        int band = 12;
        // The first row of the darkened band.
        int bandTop = 0;
        QImage rows;
        QFont font;
        // Where the clock's and the name's first glyphs sit (left end of the baseline).
        QPointF clockOrigin;
        QPointF labelOrigin;
        QHash<QChar, qreal> advances;
        QHash<QPair<QChar, int>, Stamp> glyphs;
        QString label;
        bool labelMade = false;
        Stamp labelStamp;
    };
    static QRect clockArea(const Pattern &pattern);
    static QRect labelArea(const Pattern &pattern);
    static Stamp makeStamp(const Pattern &pattern, const QString &text, const QPointF &origin);
    static const Stamp &glyphStamp(Pattern &pattern, QChar glyph, qreal x);
    using Buffer = QSharedPointer<std::vector<quint32>>;
    // A buffer and its latest frame: the view (where the scrolled bars begin) and where its
    // texts are, so that the next frame wipes only those.
    struct Frame
    {
        Buffer buffer;
        QSize size;
        QImage image;
        bool painted = false;
        quint64 number = 0;
        int start = 0;
        QRect clockTexts;
        QRect labelTexts;
        // The view the buffer's stamp was drawn for (-1: none).
        int stampStart = -1;
    };
    static Pattern makePattern(const QSize &size, bool turned = false, int scrollWidth = 0);
    static Frame makeFrame(const Pattern &pattern);
    // Paints the frame of that number with the clock at that time of day (none when invalid).
    static void paint(Frame &frame, Pattern &pattern, const QString &label, quint64 frameNumber,
                      const QTime &time);
    // Draws the moment's stamp over the painted frame.
    static void stamp(Frame &frame, const Pattern &pattern, quint16 moment);
    // The frame of the current size whose picture no consumer holds any more and that shows the
    // latest frame, or a new one.
    static Frame &takeFrame(Frame (&frames)[4], const Pattern &pattern);
    // Paints the next frame of that pattern, stamped when asked.
    Frame &nextFrame(Frame (&frames)[4], Pattern &pattern, quint64 frameNumber, const QTime &time);
    // A picture of the frame at another size than the frame's: its pattern (made again when the
    // size, the turn or the scroll width changes) and its buffers.
    struct Rendition
    {
        Pattern pattern;
        Frame frames[4];
    };
    // The rendition's picture of that frame, made as `pattern` says; a null image (and the
    // rendition's buffers let go) when not wanted.
    QImage makeRendition(Rendition &rendition, bool wanted, const QSize &size, bool turned, int scrollWidth,
                         quint64 frameNumber, const QTime &time);
    // Joins the round of the sources of the same frame interval while running.
    void applyTimer();
    void leaveClock();
    // A round in two steps: make() paints this round's pictures, send() hands them out.
    void make();
    void send();

    int m_interval = 0;
    QString m_label;
    QSize m_size{640, 360};
    int m_fps = 15;
    bool m_running = false;
    bool m_stamp = false;
    quint64 m_frameNumber = 0;
    Pattern m_pattern;
    Frame m_frames[4];
    QSize m_shownSize;
    bool m_shownTurned = false;
    Rendition m_shown;
    QSize m_sentSize;
    Rendition m_sent;
    // The round's pictures between make() and send() (null when none).
    QImage m_madeRendition;
    QImage m_madeSent;
    QImage m_madeFrame;
};
