#pragma once
// One sharing module of the room (shared as SharingModuleModel): a video-sharing window
// (type 1001) or a courseware (type 1002), with its geometry, state, content and extra info.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QEnableSharedFromThis>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QSize>
#include <QVariantMap>

#include <functional>

class KivoSharingModuleModelQt : public QObject, public QEnableSharedFromThis<KivoSharingModuleModelQt>
{
    Q_OBJECT

public:
    // Fills groups (key -> parameter map) from a content or extra-info text.
    using ParseFunc = std::function<void(const QString &text, QMap<QString, QVariantMap> &groups)>;

    explicit KivoSharingModuleModelQt(const QVariantMap &params, QObject *parent = nullptr);
    ~KivoSharingModuleModelQt() override;

    quint64 id() const;
    QString idString() const;
    uint type() const;
    uint subType() const;
    // Creation time in ms since the epoch (orders the module list).
    quint64 createdTime() const;
    QString creatorId() const;
    QString title() const;
    void setTitle(const QString &title);
    bool isValid() const;
    QString content() const;
    QString extraInfo() const;
    QPoint position() const;
    QSize size() const;
    uint zOrder() const;
    bool isVisible() const;
    bool isEnabled() const;
    int windowState() const;
    // The whole parameter map (keys kKivoSharingModule*).
    QVariantMap params() const;

    // Without a function of its own, a JSON object text gives one group per member whose value
    // is an object.
    void setParseContentParamsFunc(ParseFunc func);
    void setParseExtraInfoParamsFunc(ParseFunc func);
    // Empty map for an unknown key.
    QVariantMap contentParams(const QString &key) const;
    QVariantMap extraInfoParams(const QString &key) const;

    uint reserved() const;
    // Local setter; emits reservedChanged when the value changes.
    void setReserved(uint reserved);

    // --- engine side -------------------------------------------------------------------------
    // Stores one parameter; content and reserved changes emit their signals.
    void applyParam(const QString &key, const QVariant &value);

signals:
    void contentChanged(QSharedPointer<KivoSharingModuleModelQt> module, const QString &content);
    // Emitted on every change; client code emits it as well.
    void reservedChanged(QSharedPointer<KivoSharingModuleModelQt> module, uint reserved);

private:
    void parseContent();
    void parseExtraInfo();

    QVariantMap m_params;
    ParseFunc m_contentFunc;
    ParseFunc m_extraFunc;
    QMap<QString, QVariantMap> m_contentGroups;
    QMap<QString, QVariantMap> m_extraGroups;
};
