// Client operation reports and the log upload.
#include "platform/kivoappdc/kivoappdcexport.h"

#include "platform/kivoappdc/kivoappdczipwriter.h"
#include "platform/localbackend/kivolocalbackend.h"

#include <QDateTime>
#include <QDir>

extern "C" {

// The text is copied out of the json pointer before the request is made and the job captures that
// copy, so the caller's buffer need not outlive the call.
KivoSeq kivo_appdc_report_send(const char *json)
{
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {body}, KivoAppDCReply::ReportSend, [body] {
        if (!kivoAppDCStoreReady())
            return KivoAppDCResult::error(KIVO_APPDC_ERR_NOT_READY);
        // Parsing serves as a check alone: the parsed object is dropped and the text itself is
        // stored. Text that is no JSON object is answered with the bad-argument code before
        // anything is written.
        bool ok = false;
        kivoAppDCObject(body.toUtf8().constData(), &ok);
        if (!ok)
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        if (!KivoLocalBackend::exec(QStringLiteral("INSERT INTO reports (body, created_ms) VALUES (?, ?)"),
                                    {body, QDateTime::currentMSecsSinceEpoch()}))
            return KivoAppDCResult::error(KIVO_APPDC_ERR_STORE);
        return KivoAppDCResult::error(0);
    });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_report_reg_send_callback, KivoAppDCStatusCallback, KivoAppDCReply::ReportSend)

KivoSeq kivo_appdc_log_upload(void)
{
    // The job makes the zip package of the log folder and sends it nowhere; the answer 0 means
    // that the package was written.
    return KivoAppDCEngine::instance().request(__func__, {}, KivoAppDCReply::LogUpload, [] {
        const QString logs = KivoAppDCLogger::instance().folder();
        // Zeroed first, so a path call that writes nothing leaves an empty string, which is
        // answered as not ready below.
        char zip[1024] = {0};
        kivo_appdc_get_upload_zip_path(zip);
        if (logs.isEmpty() || zip[0] == '\0')
            return KivoAppDCResult::error(KIVO_APPDC_ERR_NOT_READY);
        if (!KivoAppDCZipWriter::zipFolder(logs, QString::fromUtf8(zip)))
            return KivoAppDCResult::error(KIVO_APPDC_ERR_STORE);
        KIVO_APPDC_LOG("log package written: %s", zip);
        return KivoAppDCResult::error(0);
    });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_log_reg_upload_callback, KivoAppDCStatusCallback, KivoAppDCReply::LogUpload)

} // extern "C"
