#include "platform/kivoupgradeutils/kivorunguard.h"

#include "platform/oscompat/kivopaths.h"

#include <QCryptographicHash>
#include <QLockFile>

namespace Kivo {
namespace Upgrade {

KivoRunGuard::KivoRunGuard(const QString &key)
    : m_key(key)
{
}

KivoRunGuard::~KivoRunGuard() = default;

bool KivoRunGuard::tryToRun()
{
    if (m_lock && m_lock->isLocked())
        return true;
    const QByteArray name = QCryptographicHash::hash(m_key.toUtf8(), QCryptographicHash::Sha1).toHex();
    m_lock = std::make_unique<QLockFile>(kivoUpgradeTempRoot() + QStringLiteral("/run-") + QString::fromLatin1(name)
                                         + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

} // namespace Upgrade
} // namespace Kivo
