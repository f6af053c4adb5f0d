#pragma once
// Reads the backend's upgrade-check reply: the versions, the download address, the release
// notes, the remind policy and the flags the upgrade check decides on, plus the members only
// the upgrade installer acts on.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// One element of the reply's "file_list".
struct KivoOnlineVersionFile
{
    int fileFlag = 0;
    QString fileHash;
    QString fileName;
    uint fileSize = 0;
    QString installFolder;
};

class KivoOnlineVersionReader : public QObject
{
    Q_OBJECT

public:
    explicit KivoOnlineVersionReader(QObject *parent = nullptr);
    ~KivoOnlineVersionReader() override;

    // True when the reply is usable: code 0 and a download address. A reply that is not a JSON
    // object with "ret"."code" changes nothing and answers false; a reply with a non-zero code
    // takes only code and message; a reply with code 0 replaces every held value.
    bool parse(const QByteArray &json);

    uint localVersion() const;
    uint targetVersion() const;
    // "%1.%2.%3.%4" of the packed target version.
    QString targetVersionText() const;
    QString releaseNotes() const;
    int remindType() const;
    int retCode() const;
    QString retMessage() const;
    bool showRedDot() const;
    bool forceUpdate() const;

    uint updateType() const;
    uint appid() const;
    QString appName() const;
    QString downloadUrl() const;
    QString packageHash() const;
    QString description() const;
    QString appWebsite() const;
    uint source() const;
    uint platform() const;
    QList<KivoOnlineVersionFile> fileList() const;

    // Unpacks bits 31-28, 27-24, 23-20 and 19-0 into "%1.%2.%3.%4".
    static QString versionText(uint packed);

private:
    struct Record;
    std::unique_ptr<Record> d;
};
