// Stand-in for the recorder in the recording controller's tests. It speaks the recorder's
// protocol and appends what it sees to the file named by RILO_FAKE_RECORDER_OUT:
//   "arg <argument>" for each argument, "stdin <hex>" for each line read from standard input
//   (line feed included), "audio <sequence> <payload bytes> <bytes on the socket>" for each
//   audio frame, "exit <code>" before a normal exit.
// RILO_FAKE_RECORDER_PLAN says how it behaves once connected:
//   normal  reports state 1, exits with 0 on "stop"
//   crash   reports state 1, then aborts
//   exit3   exits with 3
//   error7  reports state 1 and error 7, exits with 0 on "stop"
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <cstdlib>
#include <unistd.h>

namespace {

void note(const QByteArray &line)
{
    QFile out(QString::fromLocal8Bit(qgetenv("RILO_FAKE_RECORDER_OUT")));
    if (out.open(QIODevice::Append))
        out.write(line + "\n");
}

void quit(int code)
{
    note("exit " + QByteArray::number(code));
    std::exit(code);
}

void send(QLocalSocket *socket, qint32 type, qint32 value)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << type << value;
    QByteArray frame(4, '\0');
    qToBigEndian<qint32>(payload.size(), frame.data());
    socket->write(frame + payload);
    socket->flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray plan = qgetenv("RILO_FAKE_RECORDER_PLAN");
    QString ipc;
    for (const QString &arg : app.arguments().mid(1)) {
        note("arg " + arg.toUtf8());
        if (arg.startsWith(QLatin1String("-ipc=")))
            ipc = arg.mid(5);
    }

    QLocalSocket socket;
    socket.connectToServer(ipc);
    if (!socket.waitForConnected(30000))
        quit(20);
    if (plan == "exit3")
        quit(3);

    QByteArray received;
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] {
        received.append(socket.readAll());
        while (received.size() >= 4) {
            const qint32 size = qFromBigEndian<qint32>(received.constData());
            if (received.size() - 4 < size)
                break;
            const QByteArray payload = received.mid(4, size);
            received.remove(0, 4 + size);
            QDataStream stream(payload);
            qint32 type = 0, sequence = 0;
            stream >> type >> sequence;
            if (type == 1)
                note("audio " + QByteArray::number(sequence) + " " + QByteArray::number(payload.size()) + " "
                     + QByteArray::number(size + 4));
        }
    });

    QByteArray input;
    QSocketNotifier notifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (count <= 0)
            quit(0);
        input.append(buffer, int(count));
        int end = 0;
        while ((end = input.indexOf('\n')) >= 0) {
            const QByteArray line = input.left(end + 1);
            input.remove(0, end + 1);
            note("stdin " + line.toHex());
            if (QJsonDocument::fromJson(line).object().value(QStringLiteral("type")).toInt(-1) == 0)
                quit(0);
        }
    });

    send(&socket, 2, 1);
    if (plan == "crash")
        QTimer::singleShot(0, [] { std::abort(); });
    if (plan == "error7")
        send(&socket, 3, 7);
    return app.exec();
}
