#pragma once
// Keeps one holder of a key among this user's processes: a lock file named after the key in the
// per-user upgrade folder, held until the guard is destroyed.

#include <QString>

#include <memory>

class QLockFile;

namespace Kivo {
namespace Upgrade {

class KivoRunGuard
{
public:
    explicit KivoRunGuard(const QString &key);
    ~KivoRunGuard();

    // True when this guard holds the key now (also when it already did); false when another
    // process holds it.
    bool tryToRun();

private:
    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace Upgrade
} // namespace Kivo
