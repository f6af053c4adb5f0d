#pragma once
// Reads a launch URL (a link from a web page, or handed over by a second process) and keeps
// what it asks for: a token to enter a meeting with ("login") or a meeting number to join
// ("quickjoin"), the interface language and the attend type.
//
// The state is kept between parses: a failed parse changes nothing, and a successful one
// leaves the fields of the other request type as they were.

#include <QObject>
#include <QString>
#include <QUrl>

class KivoProtocolParserPrivate;

class KivoProtocolParser : public QObject
{
    Q_OBJECT

public:
    explicit KivoProtocolParser(QObject *parent);
    ~KivoProtocolParser() override;

    // 0 parsed; 1 not valid or unknown host; 2 login without "token"; 3 empty "token";
    // 4 quick join without "rn"; 5 "rn" is not 1 to 20 digits.
    int parse(const QUrl &url);

    // 0 login (token), 1 quick join, -1 nothing parsed yet.
    int type() const;
    bool isValid() const;
    QString roomNumber() const;
    const QString &token() const;
    const QString &language() const;
    // 1, 2 or 4 (4 until a login URL or setAttendType changes it).
    int attendType() const;

    // Makes the state a login request with this token.
    void setToken(const QString &token);
    void setAttendType(int attendType);

private:
    int parseLogin(const QUrl &url);
    int parseQuickJoin(const QUrl &url);

    KivoProtocolParserPrivate *d;
};
