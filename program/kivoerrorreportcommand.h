#pragma once
// The command line of the error reporter started after a crash: the program beside the client
// and its 18 arguments, in the reporter's fixed order, from the state of the running client.

#include <QString>
#include <QStringList>

class KivoErrorReportCommand
{
public:
    // What the arguments are made of.
    struct Values
    {
        QString appPath;        // the client's file path
        QString appVersion;
        QString userId;         // signed-in account id, else the preference's default user id, else "0"
        QString account;        // signed-in account's cellphone number; empty when nobody is signed in
        QString logFolder;      // <data folder>/logs
        QString dumpPath;       // <dump folder>/<id>.dmp
        QString appId;          // signed-in account's application id, else the default one
        QString deviceId;
        QString appSign;
        bool languageChinese = false; // interface language is Simplified Chinese
        QString uploadFileName;
        quint32 threshold = 0;
        QString zipPath;
        QString conferenceNumber; // the meeting in progress; "0" outside a meeting
    };

    // The reporter program: "<app dir>/KivoErrorReport".
    static QString reporterPath();
    // Reads the values from the services that exist now (none is read after it was destroyed).
    static Values collect(const QString &dumpPath);
    // Whether the interface language in use is Simplified Chinese: the one the translators were
    // loaded for, before that the stored settings language (the system language when none is
    // stored).
    static bool interfaceLanguageIsChinese();
    static QStringList arguments(const Values &values);
    // Index of "--appsign=" in arguments(); its value is never logged.
    static constexpr int kAppSignIndex = 10;

    KivoErrorReportCommand() = delete;
};
