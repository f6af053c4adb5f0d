#pragma once
// One element of an upgrade-check reply's "file_list": a file of an incremental package, what
// to do with it and where it belongs in the installed client.

#include <QMetaType>
#include <QString>

namespace Kivo {
namespace Upgrade {

struct KivoOnlineVersionInfo
{
    // Values of file_flag; any other value does nothing.
    enum FileFlag { FileAppend = 1, FileErase = 2, FileUpgrade = 4 };

    int file_flag = 0;
    QString file_hash;
    QString file_name;
    uint file_size = 0;
    // Sub-folder of the installed client that holds the file; empty for its top folder.
    QString install_folder;
};

} // namespace Upgrade
} // namespace Kivo

Q_DECLARE_METATYPE(Kivo::Upgrade::KivoOnlineVersionInfo)
