/*
 * Keeps one sharing module as a single parameter map, from which the getters read directly. Two
 * parsed views, the content groups and the extra-info groups, are derived from texts in that map
 * and rebuilt when the text or its parse function changes. Engine updates come in through
 * applyParam(), which stores the value first, then reparses, then signals. The signals carry
 * sharedFromThis(), so the object has to be owned by a QSharedPointer before a parameter is
 * changed.
 */
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"

#include "platform/oscompat/kivojsonreader.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Text that is not a JSON object adds nothing, and members that are not objects are skipped:
// {"a":{"x":1},"b":2} gives the one group "a".
void parseJsonGroups(const QString &text, QMap<QString, QVariantMap> &groups)
{
    const QJsonDocument doc = KivoJsonReader::read(text.toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.value().isObject())
            groups.insert(it.key(), it.value().toObject().toVariantMap());
    }
}

} // namespace

KivoSharingModuleModelQt::KivoSharingModuleModelQt(const QVariantMap &params, QObject *parent)
    : QObject(parent)
    , m_params(params)
{
    parseContent();
    parseExtraInfo();
}

KivoSharingModuleModelQt::~KivoSharingModuleModelQt() = default;

quint64 KivoSharingModuleModelQt::id() const { return m_params.value(kKivoSharingModuleId).toULongLong(); }
QString KivoSharingModuleModelQt::idString() const { return QString::number(id()); }
uint KivoSharingModuleModelQt::type() const { return m_params.value(kKivoSharingModuleType).toUInt(); }
uint KivoSharingModuleModelQt::subType() const { return m_params.value(kKivoSharingModuleSubType).toUInt(); }
quint64 KivoSharingModuleModelQt::createdTime() const
{
    return m_params.value(kKivoSharingModuleCreatedTime).toULongLong();
}
QString KivoSharingModuleModelQt::creatorId() const { return m_params.value(kKivoSharingModuleCreatorId).toString(); }
QString KivoSharingModuleModelQt::title() const { return m_params.value(kKivoSharingModuleTitle).toString(); }
void KivoSharingModuleModelQt::setTitle(const QString &title) { m_params.insert(kKivoSharingModuleTitle, title); }
// A missing id, or one that does not convert to a number, reads as 0 and so counts as invalid.
bool KivoSharingModuleModelQt::isValid() const { return id() != 0; }
QString KivoSharingModuleModelQt::content() const { return m_params.value(kKivoSharingModuleContent).toString(); }
QString KivoSharingModuleModelQt::extraInfo() const { return m_params.value(kKivoSharingModuleExtraInfo).toString(); }
QPoint KivoSharingModuleModelQt::position() const { return m_params.value(kKivoSharingModulePosition).toPoint(); }
QSize KivoSharingModuleModelQt::size() const { return m_params.value(kKivoSharingModuleSize).toSize(); }
uint KivoSharingModuleModelQt::zOrder() const { return m_params.value(kKivoSharingModuleZOrder).toUInt(); }
// A map without the key means visible; isEnabled() has the same default, while the other getters
// fall back to zero or empty.
bool KivoSharingModuleModelQt::isVisible() const { return m_params.value(kKivoSharingModuleVisible, true).toBool(); }
bool KivoSharingModuleModelQt::isEnabled() const { return m_params.value(kKivoSharingModuleEnable, true).toBool(); }
int KivoSharingModuleModelQt::windowState() const { return m_params.value(kKivoSharingModuleWindowState).toInt(); }
QVariantMap KivoSharingModuleModelQt::params() const { return m_params; }

// Reparses the present text at once, so the function may be set after construction. An empty
// function brings back the JSON parsing.
void KivoSharingModuleModelQt::setParseContentParamsFunc(ParseFunc func)
{
    m_contentFunc = std::move(func);
    parseContent();
}

void KivoSharingModuleModelQt::setParseExtraInfoParamsFunc(ParseFunc func)
{
    m_extraFunc = std::move(func);
    parseExtraInfo();
}

QVariantMap KivoSharingModuleModelQt::contentParams(const QString &key) const { return m_contentGroups.value(key); }
QVariantMap KivoSharingModuleModelQt::extraInfoParams(const QString &key) const { return m_extraGroups.value(key); }

uint KivoSharingModuleModelQt::reserved() const { return m_params.value(kKivoSharingModuleReserved).toUInt(); }

void KivoSharingModuleModelQt::setReserved(uint reserved)
{
    // The contains() test lets a first 0 through: reserved() reads 0 for a missing key too, and
    // the comparison alone would neither store nor report it.
    if (m_params.contains(kKivoSharingModuleReserved) && this->reserved() == reserved)
        return;
    m_params.insert(kKivoSharingModuleReserved, reserved);
    emit reservedChanged(sharedFromThis(), reserved);
}

void KivoSharingModuleModelQt::applyParam(const QString &key, const QVariant &value)
{
    // Goes through the setter, which stores a uint and stays quiet when the value is unchanged.
    if (key == kKivoSharingModuleReserved) {
        setReserved(value.toUInt());
        return;
    }
    m_params.insert(key, value);
    if (key == kKivoSharingModuleContent) {
        // Parsed before the signal, so that a slot calling contentParams() gets the new groups.
        parseContent();
        emit contentChanged(sharedFromThis(), value.toString());
    } else if (key == kKivoSharingModuleExtraInfo) {
        parseExtraInfo();
    }
}

void KivoSharingModuleModelQt::parseContent()
{
    // Cleared first, or groups missing from the new text would survive from the old one.
    m_contentGroups.clear();
    if (m_contentFunc)
        m_contentFunc(content(), m_contentGroups);
    else
        parseJsonGroups(content(), m_contentGroups);
}

void KivoSharingModuleModelQt::parseExtraInfo()
{
    m_extraGroups.clear();
    if (m_extraFunc)
        m_extraFunc(extraInfo(), m_extraGroups);
    else
        parseJsonGroups(extraInfo(), m_extraGroups);
}
