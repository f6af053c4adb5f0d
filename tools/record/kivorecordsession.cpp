/*
 * Records a screen or window, with the client's audio, into one file. After parseArguments() has
 * filled the members, start() opens the link and the encoder, and from then on the event loop
 * drives the work: the timer calls onTick() for pictures, the socket brings audio to
 * handleFrame(), and standard input brings commands. Both streams end in m_encoder, and
 * m_recording decides whether they are still accepted. The first encoder failure goes through
 * reportError(), which stops recording but leaves the process waiting for the stop. Each way of
 * ending meets in finish(), which acts once.
 */
#include "tools/record/kivorecordsession.h"

#include "platform/oscompat/kivolog.h"
#include "tools/record/kivorecordprotocol.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

namespace {
const char *const kModule = "Record";
constexpr int kTickMs = 100;
constexpr int kConnectMs = 10000;
constexpr int kDrainMs = 3000;
constexpr int kSampleRate = 44100;
constexpr int kChannels = 1;
// Used when there is neither a first picture nor a screen to measure, because the encoder needs a
// size before it can open.
const QSize kFallbackSize(1280, 720);

// The code the client is told for a failure of the encoder.
int errorCodeOf(KivoRecordEncoder::Failure failure)
{
    switch (failure) {
    case KivoRecordEncoder::FileFailure:
        return KivoRecordSession::FileError;
    case KivoRecordEncoder::WriteFailure:
        return KivoRecordSession::WriteError;
    default:
        return KivoRecordSession::EncoderError;
    }
}
} // namespace

KivoRecordSession::KivoRecordSession(QObject *parent)
    : QObject(parent)
{
}

KivoRecordSession::~KivoRecordSession() = default;

bool KivoRecordSession::parseArguments(const QStringList &args)
{
    // Read into a local first, so a bad command line leaves the members at their defaults.
    KivoRecordProtocol::Options options;
    if (!KivoRecordProtocol::readArguments(args, &options))
        return false;
    m_savePath = options.savePath;
    m_mode = options.mode;
    m_window = options.window;
    m_ipc = options.ipc;
    m_screenIndex = options.screenIndex;
    return true;
}

QImage KivoRecordSession::grab() const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return QImage();
    // An index outside the list, negative ones included, falls back to the primary screen.
    QScreen *screen = screens.value(m_screenIndex, QGuiApplication::primaryScreen());
    QPixmap pixmap;
    // Window mode without a window id records the whole screen, since an id of 0 means that to
    // grabWindow().
    if (m_mode == 1 && m_window != 0)
        pixmap = screen->grabWindow(WId(m_window));
    else
        pixmap = screen->grabWindow(0);
    return pixmap.isNull() ? QImage() : pixmap.toImage();
}

QSize KivoRecordSession::initialSize() const
{
    const QImage first = grab();
    if (!first.isNull())
        return first.size();
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!screens.isEmpty()) {
        QScreen *screen = screens.value(m_screenIndex, QGuiApplication::primaryScreen());
        // Geometry is in logical pixels and a grabbed image in device pixels, so the ratio brings
        // them to the same unit: 1280x720 at ratio 2 gives 2560x1440.
        return screen->geometry().size() * screen->devicePixelRatio();
    }
    return kFallbackSize;
}

void KivoRecordSession::start()
{
    m_socket = new QLocalSocket(this);
    m_socket->connectToServer(m_ipc);
    // Blocks the event loop for up to kConnectMs; nothing is grabbed or read before the client
    // answers.
    if (!m_socket->waitForConnected(kConnectMs)) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] cannot reach the client: %s",
                       m_socket->errorString().toUtf8().constData());
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(ExitNoClient); });
        return;
    }
    connect(m_socket, &QLocalSocket::readyRead, this, &KivoRecordSession::onSocketData);

    // Socket and standard input are hooked up before the encoder opens, so that a "stop" is still
    // heard when opening fails and this method returns early.
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &KivoRecordSession::onStandardInput);

    QSize size = initialSize();
    if (!m_encoder.open(m_savePath, size, kSampleRate, kChannels)) {
        reportError(errorCodeOf(m_encoder.failure()), m_encoder.errorText());
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] recording %dx%d with %s", size.width(), size.height(),
             m_encoder.videoCodecName().toUtf8().constData());
    // Set before the first onTick(), which does nothing while it is false. The clock must run by
    // then too, as it supplies the picture's time.
    m_recording = true;
    m_clock.start();
    onTick();
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &KivoRecordSession::onTick);
    m_timer->start(kTickMs);
    sendFrame({2, 1});
}

void KivoRecordSession::onTick()
{
    if (!m_recording)
        return;
    QImage picture = grab();
    if (picture.isNull()) {
        // Nothing to grab (no desktop to read, or the window is gone): the last picture stays,
        // or a black one until there is one.
        if (m_lastPicture.isNull()) {
            // A new QImage holds uninitialised memory, hence the fill.
            m_lastPicture = QImage(initialSize(), QImage::Format_RGB32);
            m_lastPicture.fill(Qt::black);
        }
        picture = m_lastPicture;
    } else {
        m_lastPicture = picture;
    }
    // The time is the clock's, not a count of ticks, so a late or skipped tick does not shift the
    // pictures after it.
    if (!m_encoder.addPicture(picture, m_clock.elapsed()))
        reportError(errorCodeOf(m_encoder.failure()), m_encoder.errorText());
}

void KivoRecordSession::sendFrame(const QList<qint32> &values)
{
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
        return;
    m_socket->write(KivoRecordProtocol::frame(values));
    m_socket->flush();
}

void KivoRecordSession::reportError(int code, const QString &text)
{
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] error %d: %s", code, text.toUtf8().constData());
    // Remembered before the flag is cleared: a failure to open the encoder comes before any
    // recording, so the client then gets the error alone, without a change of state.
    const bool wasRecording = m_recording;
    m_recording = false;
    if (m_timer)
        m_timer->stop();
    if (wasRecording)
        sendFrame({2, 0});
    sendFrame({3, code});
}

void KivoRecordSession::onSocketData()
{
    // A read may end in the middle of a frame. With two and a half frames in the buffer, the loop
    // handles two and the half waits for the next call.
    m_socketBuffer.append(m_socket->readAll());
    QByteArray payload;
    for (;;) {
        switch (KivoRecordProtocol::takeFrame(&m_socketBuffer, &payload)) {
        case KivoRecordProtocol::FrameState::Incomplete:
            return;
        case KivoRecordProtocol::FrameState::Bad:
            // Nothing after a size that cannot be right can be framed; waiting for that many
            // bytes would only let the buffer grow.
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] bad frame size, link dropped");
            // Emptied before abort(), because that can raise disconnected, and after a stop its
            // handler runs this method again.
            m_socketBuffer.clear();
            m_socket->abort();
            return;
        case KivoRecordProtocol::FrameState::Complete:
            handleFrame(payload);
            break;
        }
    }
}

void KivoRecordSession::handleFrame(const QByteArray &payload)
{
    KivoRecordProtocol::AudioFrame audio;
    if (!m_recording || !KivoRecordProtocol::readAudioFrame(payload, &audio))
        return;
    // Drops repeated and late frames: once 7 was taken, 7 and 5 are ignored and 9 is accepted. The
    // start value of -1 lets sequence 0 through.
    if (audio.sequence <= m_lastSequence)
        return;
    m_lastSequence = audio.sequence;
    if (!m_encoder.addAudio(audio.pcm, audio.rate, audio.channels))
        reportError(errorCodeOf(m_encoder.failure()), m_encoder.errorText());
}

void KivoRecordSession::onStandardInput()
{
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof(buffer));
    // At end of input the descriptor stays readable, so the notifier has to be switched off or it
    // would fire again and again.
    if (count <= 0) {
        // The client has gone: keep what was recorded.
        m_input->setEnabled(false);
        finish(ExitDone);
        return;
    }
    m_inputBuffer.append(buffer, int(count));
    int end = 0;
    // Takes whole lines only; an unfinished one stays in the buffer until its newline arrives.
    while ((end = m_inputBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_inputBuffer.left(end);
        m_inputBuffer.remove(0, end + 1);
        onCommand(line);
        // A stop with the link already down finishes at once, and commands behind it no longer
        // count.
        if (m_finished)
            return;
    }
}

void KivoRecordSession::onCommand(const QByteArray &line)
{
    const KivoRecordProtocol::Command command = KivoRecordProtocol::readCommand(line);
    if (command.type == 0) {
        stopRequested();
    } else if (command.type == 4) {
        if (command.mode >= 0)
            m_mode = command.mode;
        if (command.hasWindow)
            m_window = command.window;
        KIVO_LOG(kModule, "[%s][%s] target: mode %d, window %llu", m_mode, static_cast<unsigned long long>(m_window));
    } else if (command.type == 5) {
        // Who records (kept for the upload of the recording; never written to the log).
        m_userData = command.userData;
        KIVO_LOG(kModule, "[%s][%s] user data received: %s", m_userData ? "yes" : "malformed");
    }
}

void KivoRecordSession::stopRequested()
{
    // A second stop must not connect the handler or start the drain timer again.
    if (m_stopping)
        return;
    m_stopping = true;
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState) {
        finish(ExitDone);
        return;
    }
    // The client closes the socket after its last audio frame: take everything up to there.
    connect(m_socket, &QLocalSocket::disconnected, this, [this] {
        onSocketData();
        finish(ExitDone);
    });
    // Limits the wait for a client that never closes its socket. If the link closed earlier, this
    // call finds m_finished set and does nothing.
    QTimer::singleShot(kDrainMs, this, [this] { finish(ExitDone); });
}

void KivoRecordSession::finish(int exitCode)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_timer)
        m_timer->stop();
    int code = exitCode;
    // A last picture at the current time, so the video lasts as long as the recording.
    onTick();
    // Cleared only after the last onTick(), which would otherwise return without adding its
    // picture.
    m_recording = false;
    if (m_encoder.isOpen()) {
        if (!m_encoder.finish()) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] %s", m_encoder.errorText().toUtf8().constData());
            code = ExitUnfinished;
        }
    }
    KIVO_LOG(kModule, "[%s][%s] done: %d", code);
    QTimer::singleShot(0, this, [code] { QCoreApplication::exit(code); });
}
