/*
 * Reads and writes what the recorder exchanges with the program that starts it: command-line
 * options, length-prefixed binary frames and JSON command lines. Incoming bytes are cut into
 * payloads first, and an audio payload is then checked field by field before its samples are
 * copied out. The functions keep no state, and outputs are filled only on success.
 */
#include "tools/record/kivorecordprotocol.h"

#include "platform/oscompat/kivojsonreader.h"

#include <QDataStream>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <climits>

namespace {

// Type, sequence, rate, channels, bits, time and length, four bytes each: 28 bytes before the
// samples.
constexpr int kAudioHeaderBytes = 7 * 4;

// The first match wins. found tells an option that is absent from one given with an empty value.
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

} // namespace

bool KivoRecordProtocol::readArguments(const QStringList &args, Options *options)
{
    Options read;
    bool found = false;
    bool ok = false;
    read.savePath = valueOf(args, QStringLiteral("-savepath="), &found);
    if (!found || read.savePath.isEmpty())
        return false;
    read.mode = valueOf(args, QStringLiteral("-mode="), &found).toInt(&ok);
    if (!found || !ok || (read.mode != 0 && read.mode != 1))
        return false;
    read.window = valueOf(args, QStringLiteral("-wndhandle="), &found).toULongLong(&ok);
    // The window may be left out, but one that is given must be a decimal number, so a bare
    // "-wndhandle=" is refused.
    if (found && !ok)
        return false;
    read.ipc = valueOf(args, QStringLiteral("-ipc="), &found);
    if (!found || read.ipc.isEmpty())
        return false;
    read.screenIndex = valueOf(args, QStringLiteral("-screenindex="), &found).toInt(&ok);
    // A missing or unreadable index selects 0 instead of failing.
    if (!found || !ok)
        read.screenIndex = 0;
    *options = read;
    return true;
}

// Removes a frame from the buffer only when it is complete. A prefix of 8 with 8 bytes after it
// takes 12 bytes; a prefix of 0 gives an empty payload.
KivoRecordProtocol::FrameState KivoRecordProtocol::takeFrame(QByteArray *buffer, QByteArray *payload)
{
    if (buffer->size() < 4)
        return FrameState::Incomplete;
    const qint32 size = qFromBigEndian<qint32>(buffer->constData());
    if (size < 0 || size > kMaxFrameBytes)
        return FrameState::Bad;
    if (buffer->size() - 4 < size)
        return FrameState::Incomplete;
    *payload = buffer->mid(4, size);
    buffer->remove(0, 4 + size);
    return FrameState::Complete;
}

QByteArray KivoRecordProtocol::frame(const QList<qint32> &values)
{
    QByteArray payload;
    // QDataStream writes big-endian by default, matching the prefix: two values make 8 payload
    // bytes, 12 in all.
    QDataStream stream(&payload, QIODevice::WriteOnly);
    for (qint32 value : values)
        stream << value;
    QByteArray framed(4, '\0');
    qToBigEndian<qint32>(payload.size(), framed.data());
    return framed + payload;
}

bool KivoRecordProtocol::readAudioFrame(const QByteArray &payload, AudioFrame *audio)
{
    QDataStream stream(payload);
    qint32 type = 0;
    stream >> type;
    if (type != 1)
        return false;
    AudioFrame read;
    qint32 bits = 0, length = 0;
    stream >> read.sequence >> read.rate >> read.channels >> bits >> read.time >> length;
    // The announced length must fit what arrived: a payload of 668 bytes allows at most 668 - 28 =
    // 640.
    if (stream.status() != QDataStream::Ok || bits != 16 || length < 0 || length > payload.size() - kAudioHeaderBytes
        || read.rate < kMinSampleRate || read.rate > kMaxSampleRate || read.channels < 1
        || read.channels > kMaxChannels)
        return false;
    read.pcm = payload.mid(kAudioHeaderBytes, length);
    *audio = read;
    return true;
}

KivoRecordProtocol::Command KivoRecordProtocol::readCommand(const QByteArray &line)
{
    Command command;
    const QJsonObject object = KivoJsonReader::read(line).object();
    const int type = object.value(QStringLiteral("type")).toInt(-1);
    const QString data = object.value(QStringLiteral("data")).toString();
    if (type == 0) {
        command.type = 0;
    } else if (type == 4) {
        command.type = 4;
        // data is a string that itself holds JSON, hence the second parse.
        const QJsonObject target = KivoJsonReader::read(data.toUtf8()).object();
        const int mode = target.value(QStringLiteral("mode")).toInt(INT_MIN);
        // Any integer other than 0 counts as 1; without an integer the default stays.
        if (mode != INT_MIN)
            command.mode = mode == 0 ? 0 : 1;
        bool ok = false;
        // Read as a string only, since a JSON number held as a double cannot carry every 64-bit
        // value.
        const quint64 window = target.value(QStringLiteral("wndhandle")).toString().toULongLong(&ok);
        command.hasWindow = ok;
        command.window = ok ? window : 0;
    } else if (type == 5) {
        command.type = 5;
        command.userData = KivoJsonReader::read(data.toUtf8()).isObject();
    }
    return command;
}
