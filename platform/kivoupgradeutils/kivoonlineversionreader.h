#pragma once
// The upgrade program's reader of an upgrade-check reply: the return code and message, the
// versions, the update type and force flag, the package's address and digest and the file list
// of an incremental package.

#include "platform/kivoupgradeutils/kivoonlineversioninfo.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Kivo {
namespace Upgrade {

class KivoOnlineVersionReader
{
public:
    // True for a JSON object whose "ret"."code" is 0; every held value is then replaced. A
    // reply with another code keeps only that code and message; anything else keeps the
    // code -1.
    bool parse(const QByteArray &json);
    // One line of the read values, for the log.
    QString toString() const;

    int returnCode() const { return m_returnCode; }
    QString returnMessage() const { return m_returnMessage; }
    uint localVersion() const { return m_localVersion; }
    uint targetVersion() const { return m_targetVersion; }
    bool isForceUpdate() const { return m_forceUpdate; }
    // 1 an incremental package, 2 a full package.
    int updateType() const { return m_updateType; }
    // "target_file_url" when present, else "dl_file".
    QString downloadUrl() const { return m_downloadUrl; }
    // "target_file_hash" when present, else "upd_pkg_hash".
    QString packageHash() const { return m_packageHash; }
    QVector<KivoOnlineVersionInfo> fileList() const { return m_fileList; }

private:
    int m_returnCode = -1;
    QString m_returnMessage;
    uint m_localVersion = 0;
    uint m_targetVersion = 0;
    bool m_forceUpdate = false;
    int m_updateType = 0;
    QString m_downloadUrl;
    QString m_packageHash;
    QVector<KivoOnlineVersionInfo> m_fileList;
};

} // namespace Upgrade
} // namespace Kivo
