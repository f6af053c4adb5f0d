#pragma once
// A loopback HTTP server for the installer's tests: each request takes the next scripted
// answer (the file, an error status, or silence until the client gives up); without a script
// the file is served.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QTcpServer>
#include <QUrl>

class KivoUpgradeHttpServer : public QObject
{
    Q_OBJECT

public:
    enum class Answer { File, ServerError, Silence };

    explicit KivoUpgradeHttpServer(QObject *parent = nullptr);

    bool start();
    QUrl url(const QString &path) const;
    void setFile(const QByteArray &content);
    void script(const QList<Answer> &answers);
    int requestCount() const;

signals:
    void requestReceived(int count);

private:
    void onConnection();

    QTcpServer m_server;
    QByteArray m_file;
    QQueue<Answer> m_answers;
    int m_requests = 0;
};
