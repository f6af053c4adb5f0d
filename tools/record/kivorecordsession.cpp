#include "tools/record/kivorecordsession.h"

#include "platform/oscompat/kivolog.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace {
const char *const kModule = "Record";
constexpr int kTickMs = 100;
constexpr int kConnectMs = 10000;
constexpr int kDrainMs = 3000;
constexpr int kSampleRate = 44100;
constexpr int kChannels = 1;
// The largest frame the client may send: an audio frame of a few hundred milliseconds is tens
// of kilobytes.
constexpr qint32 kMaxFrameBytes = 1024 * 1024;
const QSize kFallbackSize(1280, 720);

QString valueOf(const QStringList &args, const QString &option, bool *found)
{
    for (const QString &arg : args) {
        if (arg.startsWith(option)) {
            *found = true;
            return arg.mid(option.size());
        }
    }
    *found = false;
    return QString();
}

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
    bool found = false;
    bool ok = false;
    m_savePath = valueOf(args, QStringLiteral("-savepath="), &found);
    if (!found || m_savePath.isEmpty())
        return false;
    m_mode = valueOf(args, QStringLiteral("-mode="), &found).toInt(&ok);
    if (!found || !ok || (m_mode != 0 && m_mode != 1))
        return false;
    m_window = valueOf(args, QStringLiteral("-wndhandle="), &found).toULongLong(&ok);
    if (found && !ok)
        return false;
    m_ipc = valueOf(args, QStringLiteral("-ipc="), &found);
    if (!found || m_ipc.isEmpty())
        return false;
    m_screenIndex = valueOf(args, QStringLiteral("-screenindex="), &found).toInt(&ok);
    if (!found || !ok)
        m_screenIndex = 0;
    return true;
}

QImage KivoRecordSession::grab() const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return QImage();
    QScreen *screen = screens.value(m_screenIndex, QGuiApplication::primaryScreen());
    QPixmap pixmap;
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
        return screen->geometry().size() * screen->devicePixelRatio();
    }
    return kFallbackSize;
}

void KivoRecordSession::start()
{
    m_socket = new QLocalSocket(this);
    m_socket->connectToServer(m_ipc);
    if (!m_socket->waitForConnected(kConnectMs)) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] cannot reach the client: %s",
                       m_socket->errorString().toUtf8().constData());
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(ExitNoClient); });
        return;
    }
    connect(m_socket, &QLocalSocket::readyRead, this, &KivoRecordSession::onSocketData);

    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &KivoRecordSession::onStandardInput);

    QSize size = initialSize();
    if (!m_encoder.open(m_savePath, size, kSampleRate, kChannels)) {
        reportError(errorCodeOf(m_encoder.failure()), m_encoder.errorText());
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] recording %dx%d with %s", size.width(), size.height(),
             m_encoder.videoCodecName().toUtf8().constData());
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
            m_lastPicture = QImage(initialSize(), QImage::Format_RGB32);
            m_lastPicture.fill(Qt::black);
        }
        picture = m_lastPicture;
    } else {
        m_lastPicture = picture;
    }
    if (!m_encoder.addPicture(picture, m_clock.elapsed()))
        reportError(errorCodeOf(m_encoder.failure()), m_encoder.errorText());
}

void KivoRecordSession::sendFrame(const QList<qint32> &values)
{
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
        return;
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    for (qint32 value : values)
        stream << value;
    QByteArray frame(4, '\0');
    qToBigEndian<qint32>(payload.size(), frame.data());
    m_socket->write(frame + payload);
    m_socket->flush();
}

void KivoRecordSession::reportError(int code, const QString &text)
{
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] error %d: %s", code, text.toUtf8().constData());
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
    m_socketBuffer.append(m_socket->readAll());
    while (m_socketBuffer.size() >= 4) {
        const qint32 size = qFromBigEndian<qint32>(m_socketBuffer.constData());
        if (size < 0 || size > kMaxFrameBytes) {
            // Nothing after a size that cannot be right can be framed; waiting for that many
            // bytes would only let the buffer grow.
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] bad frame size %d, link dropped", int(size));
            m_socketBuffer.clear();
            m_socket->abort();
            return;
        }
        if (m_socketBuffer.size() - 4 < size)
            return;
        const QByteArray payload = m_socketBuffer.mid(4, size);
        m_socketBuffer.remove(0, 4 + size);
        handleFrame(payload);
    }
}

void KivoRecordSession::handleFrame(const QByteArray &payload)
{
    QDataStream stream(payload);
    qint32 type = 0;
    stream >> type;
    if (type != 1 || !m_recording)
        return;
    qint32 sequence = 0, rate = 0, channels = 0, bits = 0, time = 0, length = 0;
    stream >> sequence >> rate >> channels >> bits >> time >> length;
    if (stream.status() != QDataStream::Ok || length < 0 || length > payload.size() - 28 || bits != 16)
        return;
    if (sequence <= m_lastSequence)
        return;
    m_lastSequence = sequence;
    if (!m_encoder.addAudio(payload.mid(28, length), rate, channels))
        reportError(errorCodeOf(m_encoder.failure()), m_encoder.errorText());
}

void KivoRecordSession::onStandardInput()
{
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof(buffer));
    if (count <= 0) {
        // The client has gone: keep what was recorded.
        m_input->setEnabled(false);
        finish(ExitDone);
        return;
    }
    m_inputBuffer.append(buffer, int(count));
    int end = 0;
    while ((end = m_inputBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_inputBuffer.left(end);
        m_inputBuffer.remove(0, end + 1);
        onCommand(line);
        if (m_finished)
            return;
    }
}

void KivoRecordSession::onCommand(const QByteArray &line)
{
    const QJsonObject command = QJsonDocument::fromJson(line).object();
    const int type = command.value(QStringLiteral("type")).toInt(-1);
    const QString data = command.value(QStringLiteral("data")).toString();
    if (type == 0) {
        stopRequested();
    } else if (type == 4) {
        const QJsonObject target = QJsonDocument::fromJson(data.toUtf8()).object();
        const int mode = target.value(QStringLiteral("mode")).toInt(m_mode);
        bool ok = false;
        const quint64 window = target.value(QStringLiteral("wndhandle")).toString().toULongLong(&ok);
        m_mode = mode == 0 ? 0 : 1;
        if (ok)
            m_window = window;
        KIVO_LOG(kModule, "[%s][%s] target: mode %d, window %llu", m_mode, static_cast<unsigned long long>(m_window));
    } else if (type == 5) {
        // Who records (kept for the upload of the recording; never written to the log).
        m_userData = QJsonDocument::fromJson(data.toUtf8()).isObject();
        KIVO_LOG(kModule, "[%s][%s] user data received: %s", m_userData ? "yes" : "malformed");
    }
}

void KivoRecordSession::stopRequested()
{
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
