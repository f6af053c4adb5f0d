#pragma once
// What the backend configures, as the client sees it: the library's preference values (links,
// texts, invitation domain), the signed-in company's server configuration, the library's feature
// switches, the current meeting's room configuration, the guest user, and the application id
// and sign. The app-misc service creates and owns the one instance; everyone else reaches it
// through the core service locator. GUI thread only.

#include "services/kivoadverconfig.h"

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class KivoPreferencePrivate;
class KivoRoomLinkParam;

class KivoPreference : public QObject
{
    Q_OBJECT

public:
    KivoPreference(const QString &appName, QObject *parent);
    ~KivoPreference() override;

    // Writes the version line; called once the data-collection library has started.
    void initialize();
    // Asks the library to refresh the preferences; the answer comes as updated().
    void update();
    // Asks for the company's server configuration; the answer replaces the stored one.
    void updateServerConfig();
    // Forgets the server configuration (sign-out: the next account must not read the previous
    // company's switches).
    void clearServerConfig();

    // Server configuration entry of a type bit (1, 2, 4, 8, 16, 32): the received value, or the
    // entry's default as an int when it was not received; an invalid variant for other types.
    QVariant getServerConfig(int type) const;
    bool isFeatureEnabled(int bit) const;
    // The current meeting's configuration value, or the default outside a meeting.
    QVariant getRoomConfig(const QString &key, const QVariant &defaultValue) const;

    QString defaultUserId() const;
    QString defaultUserName() const;
    void setDefaultUserInfo(const QString &userId, const QString &userName, int role);

    unsigned int appId() const;
    QString appSign() const;

    QString copyrightText() const;
    QString officialWebsite() const;
    QString privacyPolicyLink() const;
    QString serviceProtocolLink() const;
    QString pricingLink() const;
    QString purchaseQuestionLink() const;
    QString inviteDomain() const;
    // Chinese text (first) under a Chinese interface language, else the English one (second).
    QString localizedText(const QPair<QString, QString> &texts) const;

    // Fixed answers of this system.
    bool isMultiScreenSupported() const { return true; }
    bool isRoomJoinStartMode() const { return false; }
    bool isTokenAuth() const { return true; }
    bool isFollowSharing() const { return true; }

    // Advertisement banners of the preference value "advertising". Index 0 is the home screen's
    // banner ("head_banner"), 1 the account pages' banner ("account_banner"). A banner is parsed
    // once per run; the visibility flags are decided then, from the banner id and close time
    // the user's ini settings hold for the slot. An empty vector when the feature is switched
    // off, the index is unknown or nothing usable is configured (asked again next time).
    QVector<KivoAdverConfig> advertisements(int index) const;
    bool homeAdvertVisible() const;
    bool weekDayAdvertVisible() const;
    bool accountAdvertVisible() const;
    // Seconds between two banners of a page that rotates several.
    int advertisementInterval() const { return 3; }

    // Share links.
    // Asks for the share link of a meeting; the completion gets (link, 0), or (empty link, error
    // code) when the backend could not make one. False when the library refused the request:
    // the completion is then never called.
    bool getShareLink(const KivoRoomLinkParam &param, QPointer<QObject> caller,
                      std::function<void(QString link, int errorCode)> callback);
    // Asks for the current meeting's link, kept for roomShareLink(); the link kept so far is
    // forgotten at once.
    void updateRoomShareLink(const KivoRoomLinkParam &param);
    // The current meeting's link as last received; empty before the first answer and after the
    // meeting is over.
    QString roomShareLink() const;
    void clearRoomShareLink();

signals:
    // The library answered a preference refresh; true when its error code is 0.
    void updated(bool success);
    // The library answered a server-configuration request (getServerConfig reads the stored
    // configuration, replaced when the answer could be read).
    void serverConfigReceived();

private:
    friend class KivoPreferencePrivate;
    bool isChinese() const;
    QString configValue(const char *key) const;
    QString website() const;
    QString decryptedText(const QString &cipherKey) const;

    KivoPreferencePrivate *d;
};
