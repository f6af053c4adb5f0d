#include "platform/kivoappdc/kivoappdcexport.h"

extern "C" {

KivoSeq kivo_appdc_sharedfile_get_list_folder(int space, const char *json)
{
    return KivoAppDCEngine::instance().request(__func__, {space, kivoAppDCText(json)}, KivoAppDCReply::FileListFolder,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_sharedfile_get_all_folder(int space, const char *json)
{
    return KivoAppDCEngine::instance().request(__func__, {space, kivoAppDCText(json)}, KivoAppDCReply::FileAllFolder,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_sharedfile_create_folder(int space, const char *json)
{
    return KivoAppDCEngine::instance().request(__func__, {space, kivoAppDCText(json)}, KivoAppDCReply::FileCreateFolder,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_sharedfile_create_file(int space, const char *docsId, const char *json)
{
    return KivoAppDCEngine::instance().request(__func__, {space, kivoAppDCText(docsId), kivoAppDCText(json)}, KivoAppDCReply::FileCreateFile,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_sharedfile_rename(int space, const char *json)
{
    return KivoAppDCEngine::instance().request(__func__, {space, kivoAppDCText(json)}, KivoAppDCReply::FileRename,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_sharedfile_move(int space, const char *targetFolderId, const char *json)
{
    return KivoAppDCEngine::instance().request(__func__, {space, kivoAppDCText(targetFolderId), kivoAppDCText(json)}, KivoAppDCReply::FileMove,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_sharedfile_delete(int space, const char *json)
{
    return KivoAppDCEngine::instance().request(__func__, {space, kivoAppDCText(json)}, KivoAppDCReply::FileDelete,
                                               [] { return kivoAppDCNotAvailable(); });
}

KivoSeq kivo_appdc_sharedfile_share(int sharedFileType, const char *fileId, uint32_t validSeconds, uint32_t reserved)
{
    return KivoAppDCEngine::instance().request(__func__, {sharedFileType, kivoAppDCText(fileId), validSeconds, reserved}, KivoAppDCReply::FileShare,
                                               [] { return kivoAppDCNotAvailable(); });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_move_callback, KivoAppDCStatusCallback, KivoAppDCReply::FileMove)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_get_all_folder_callback, KivoAppDCTextCallback, KivoAppDCReply::FileAllFolder)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_rename_callback, KivoAppDCTextCallback, KivoAppDCReply::FileRename)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_create_folder_callback, KivoAppDCTextCallback, KivoAppDCReply::FileCreateFolder)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_create_file_callback, KivoAppDCTextCallback, KivoAppDCReply::FileCreateFile)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_get_list_folder_callback, KivoAppDCTextCallback, KivoAppDCReply::FileListFolder)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_delete_callback, KivoAppDCStatusCallback, KivoAppDCReply::FileDelete)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_share_callback, KivoAppDCTextCallback, KivoAppDCReply::FileShare)

} // extern "C"
