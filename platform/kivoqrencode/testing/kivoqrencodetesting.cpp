/*
 * Records each image request that reaches the interceptor and can replace the image with a null
 * one. Every call of the test interface goes through face(), whose first call installs the
 * recorder.
 */
#include "platform/kivoqrencode/testing/kivoqrencodetesting.h"

#include "platform/kivoqrencode/kivoqrencodeinterceptor.h"

namespace {

// The test face's side of the library's seam.
class KivoQREncodeFace : public KivoQREncodeInterceptor
{
public:
    QImage made(const QString &text, const QSize &size, const QColor &color, const QImage &image) override
    {
        // Recorded before the switch is looked at, so requests made to fail are in the journal
        // too.
        requests.append({text, size, color});
        return failing ? QImage() : image;
    }

    QVector<KivoQREncodeTesting::Request> requests;
    bool failing = false;
};

KivoQREncodeFace *face()
{
    static KivoQREncodeFace *installed = nullptr;
    if (!installed) {
        // Never deleted, so the installed pointer stays valid.
        installed = new KivoQREncodeFace();
        KivoQREncodeInterceptor::install(installed);
    }
    return installed;
}

} // namespace

void KivoQREncodeTesting::reset()
{
    face()->requests.clear();
    face()->failing = false;
}

void KivoQREncodeTesting::setFailing(bool failing)
{
    face()->failing = failing;
}

QVector<KivoQREncodeTesting::Request> KivoQREncodeTesting::requests()
{
    return face()->requests;
}
