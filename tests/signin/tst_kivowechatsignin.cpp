// WeChat QR sign-in: the window's polling codes, QR area and code capture (only the redirect
// that carries the window's state counts), and the entry controller's sign-in with the code, its
// results, and the bind-phone page's WeChat sign-up. Local pages and data replies only.

#include "app/kivouitexts.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowebpage.h"
#include "platform/kivoutils/kivowebview.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrycontrollerprivate.h"
#include "signin/kivohomeentrywindow.h"
#include "signin/kivoregisterpage.h"
#include "signin/kivowecahtnetworkaccessmanager.h"
#include "signin/kivowechatauthorizationwindow.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
// The two conditions are nested because a preprocessor without __has_feature cannot parse a call
// to it, even behind an && in the same line.
#define RILO_TEST_LSAN 1
#endif
#endif

namespace {
// Start of the analytics lines in the captured log; the tests append the event name and its
// properties to it.
const QString kTrack = QStringLiteral("[Analytics][KivoAnalytics::trackEvent] track event: ");
// Serves as official_website of the deployment and as redirect_uri. The .invalid top-level domain
// is reserved and never resolves, so a redirect to it cannot reach a real host.
const QString kSite = QStringLiteral("https://rilo.invalid");

// Gives the page shown by a named area that is laid out as a stack. A missing area or another kind
// of layout gives -1, so a comparison with a page number fails instead of crashing.
int stackIndex(QWidget *window, const char *name)
{
    auto *area = window->findChild<QWidget *>(name);
    auto *stack = area ? qobject_cast<QStackedLayout *>(area->layout()) : nullptr;
    return stack ? stack->currentIndex() : -1;
}

// Gives null when the window has no web view or its page uses another kind of network manager, so
// callers check the result or rely on an earlier check.
KivoWeCahtNetworkAccessManager *pageManager(QWidget *window)
{
    auto *view = window->findChild<KivoWebView *>();
    return view ? qobject_cast<KivoWeCahtNetworkAccessManager *>(view->page()->networkAccessManager()) : nullptr;
}

// The state of the authorisation URL the window loaded last (once the page is there).
QString stateOf(QWidget *window)
{
    // The wait ends at once if the URL already has a query. Its result is dropped on purpose:
    // after a timeout the state simply comes back empty and the caller's comparison fails.
    auto *view = window->findChild<KivoWebView *>();
    (void)QTest::qWaitFor([view]() { return view->url().hasQuery(); });
    return QUrlQuery(view->url()).queryItemValue("state");
}

// Builds a scripted login answer: text carries the JSON and text2 the user name. The defaults give
// an empty JSON object and no name, which is how a test leaves out optional values.
KivoAppDCScript signInAnswer(int error, const QByteArray &name = QByteArray(), const QByteArray &json = "{}")
{
    KivoAppDCAnswer answer;
    answer.error = error;
    answer.text = json;
    answer.text2 = name;
    return KivoAppDCScript::with(answer);
}

// Counts the journal's calls of one library function. init() clears the journal, so the count
// starts anew with each test.
int calls(const char *function)
{
    return KivoAppDCTesting::callsOf(QString::fromLatin1(function)).size();
}

// The QR image the stand-in page serves instead of its own small one, when not empty.
QByteArray &servedQrImage()
{
    // One buffer for the whole process, because the static answer() has no server object to ask. A
    // test that fills it must empty it again, or later tests get its picture.
    static QByteArray bytes;
    return bytes;
}

// CRC-32 as PNG wants it, bit by bit: start with all ones, use the reflected polynomial, invert at
// the end. When the low bit is 1, 0u - 1u is 0xFFFFFFFF and the polynomial is applied; when it is
// 0 the mask is 0 and only the shift remains.
quint32 pngCrc(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lays out one PNG chunk: length, type, data, checksum. QDataStream writes big-endian by default,
// which is the byte order PNG needs.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    // The length counts the data alone, while the checksum below also covers the type.
    out << quint32(data.size());
    // Raw bytes, because streaming a QByteArray with << would put its own length in front.
    out.writeRawData((type + data).constData(), type.size() + data.size());
    out << pngCrc(type + data);
    return chunk;
}

// A grey PNG of side x side pixels, all black: a few bytes for a picture of any size.
QByteArray greyPng(int side)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    // The 13 bytes of IHDR: width, height, bit depth 8, colour type 0 for grey, then compression,
    // filter and interlace methods, each 0.
    out << quint32(side) << quint32(side) << quint8(8) << quint8(0) << quint8(0) << quint8(0) << quint8(0);
    // Each row has a filter byte before its pixels, so a side of 8 needs 8 * 9 = 72 bytes. Zeros
    // mean both "no filter" and black. The product is taken in 64 bits so that a large side does
    // not overflow an int.
    const QByteArray rows(qint64(side) * (side + 1), '\0');
    // qCompress() puts a four-byte length before the zlib stream; IDAT must hold the stream alone,
    // so mid(4) drops it.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", qCompress(rows, 9).mid(4))
           + pngChunk("IEND", QByteArray());
}

// A loopback stand-in of the QR-connect page and its QR image.
class QrPageServer : public QTcpServer
{
public:
    // Accepts and answers on the event loop of the thread the server lives in, so a page makes
    // progress only while a test waits or otherwise runs events.
    QrPageServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *socket = nextPendingConnection()) {
                // The socket is also the context object, so the handler goes away together with
                // it.
                connect(socket, &QTcpSocket::readyRead, socket, [socket]() { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // Usable only after listen(), which picks a free port; before that serverPort() is 0. The path
    // must start with a slash.
    QString address(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }

private:
    static void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        // The second word of the request line: "GET /connect/qrcode/abc HTTP/1.1" gives
        // "/connect/qrcode/abc". A request without one gives an empty path and ends in the 404
        // branch.
        const QByteArray path = request.split(' ').value(1);
        QByteArray status = "200 OK";
        QByteArray type = "text/html";
        QByteArray body;
        // Compared by its start because the page's URL carries a query; the image's path has none
        // and is compared whole.
        if (path.startsWith("/connect/qrconnect")) {
            body = "<html><body><img src=\"/connect/qrcode/abc\"></body></html>";
        } else if (path == "/connect/qrcode/abc" && !servedQrImage().isEmpty()) {
            body = servedQrImage();
            type = "image/png";
        } else if (path == "/connect/qrcode/abc") {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::black);
            QBuffer buffer(&body);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            type = "image/png";
        } else {
            status = "404 Not Found";
        }
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes after the written bytes have gone out, so the answer is not cut off.
        socket->disconnectFromHost();
    }
};
} // namespace

// Page loads go through the web engine: on a busy machine they take far longer than the
// default five seconds of a retried check.
static constexpr int kPageWaitMs = 90000; // WebKit pages in a sanitizer build on a loaded machine

// Drives the window alone in some tests and the whole entry controller in others. The page server
// and the deployment last for the whole run, while controller, host and window are made anew for
// each test. Sign-in tests follow one order: script the library's answer, let authorize() capture
// a code, then call deliver() and check page, notices and log.
class TestKivoWeChatSignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pollingCodes_data();
    void pollingCodes();
    void codeCapture();
    void failedPageAndKeys();
    void windowOpensOnce();
    void qrImageOfADeletedReply();
    void oversizedQrImageIsNotDecoded();
    void signInResults_data();
    void signInResults();
    void unboundAccountGoesToTheBindPage();
    void resultAfterCloseIsDropped();
    void bindPageSignUp();

private:
    // Looked up on each call, since init() makes a new controller for each test.
    KivoHomeEntryControllerPrivate *priv() const { return m_controller->findChild<KivoHomeEntryControllerPrivate *>(); }
    KivoHomeEntryWindow *entryWindow() const { return static_cast<KivoHomeEntryWindow *>(m_window); }
    // Opens the WeChat window and lets it capture a code of its own redirect.
    KivoWeChatAuthorizationWindow *authorize(const QString &code);
    // Same form as the URL the controller builds, for tests that load a window by hand. The
    // redirect address is percent-encoded so that it stays one query value; the state is inserted
    // as given.
    QString authorizationUrl(const QString &state) const
    {
        return m_server.address("/connect/qrconnect") + "?appid=wxTEST&redirect_uri=" + QUrl::toPercentEncoding(kSite)
               + "&response_type=code&scope=snsapi_login&lang=zh_CN&state=" + state + "#wechat_redirect";
    }

    QrPageServer m_server;
    QTemporaryDir m_deployment;
    KivoHomeEntryController *m_controller = nullptr;
    QWidget *m_host = nullptr;
    // Made by the controller for m_host. cleanup() does not delete it by itself but deletes those
    // two and clears this pointer.
    QWidget *m_window = nullptr;
    KivoLogCapture m_log;
};

// The server must listen before the deployment is written, because its port becomes part of
// wechat_qrconnect_url. The services are started after that.
void TestKivoWeChatSignIn::initTestCase()
{
    initUiTexts();
    QVERIFY(m_server.listen(QHostAddress::LocalHost));
    QVERIFY(KivoTestStart::useDeployment(m_deployment.path(), "[deployment]\nwechat_app_id=wxTEST\nwechat_qrconnect_url="
                                                                 + m_server.address("/connect/qrconnect").toUtf8()
                                                                 + "\nofficial_website=" + kSite.toUtf8() + "\n"));
    QVERIFY(KivoTestStart::startAppMiscService());
    KivoCoreService::instance()->initAccountService();
    KivoCoreService::instance()->initAnalytics();
    kivoSetTimeScale(0.01);
}

// Brings the shared test doubles back to a known state before the controller exists, including
// feature bits that signInResults() changes. The log is cleared last, so lines written while the
// login page opens do not count in a test's checks.
void TestKivoWeChatSignIn::init()
{
    KivoAppDCTesting::setFeatureBits(0xFFFFFFFFu);
    KivoAppDCTesting::setDeterministic(true);
    KivoAppDCTesting::clearScripts();
    KivoAppDCTesting::clearJournal();
    KivoUtilsTesting::clearNotices();
    KivoUtilsTesting::setScriptedMessageBoxes(true);
    KivoCoreService::instance()->accountService()->clearSeqs();
    m_controller = new KivoHomeEntryController;
    m_host = new QWidget;
    m_window = m_controller->window(m_host);
    m_controller->showLoginPage();
    m_host->show();
    m_log.clear();
}

// Qt Test also runs this after a failed check has left a test early, which is why the deletes are
// here and not at the end of the tests.
void TestKivoWeChatSignIn::cleanup()
{
    delete m_host;
    delete m_controller;
    m_controller = nullptr;
    m_window = nullptr;
    deliver();
}

// The login call goes out during this function, so its answer must be scripted before. The answer
// itself arrives with a later deliver(), which lets a test act in between. Gives null if the
// action opened no window.
KivoWeChatAuthorizationWindow *TestKivoWeChatSignIn::authorize(const QString &code)
{
    priv()->weChatLoginAction->trigger();
    KivoWeChatAuthorizationWindow *wechat = priv()->weChatAuthWindow;
    if (!wechat)
        return nullptr;
    // Hands the redirect straight to the page, with no network involved. stateOf() first waits for
    // the loaded URL, as a redirect without the window's own state would be ignored.
    wechat->findChild<KivoWebView *>()->page()->acceptNavigation(
        QUrl(kSite + "/?code=" + code + "&state=" + stateOf(wechat)));
    return wechat;
}

// status is the page the tip area must show: 404 gives 1, 403 gives 2, and 408 leaves 0. The last
// two rows hold text that is no polling answer, by a leading space or a missing number, and must
// change nothing. An empty title skips the label check.
void TestKivoWeChatSignIn::pollingCodes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("title");
    QTest::newRow("scanned") << QByteArray("window.wx_errcode=404;window.wx_code='';") << 1 << kText_scan_success;
    QTest::newRow("cancelled") << QByteArray("window.wx_errcode=403;window.wx_code='';") << 2 << kText_cancel_login;
    QTest::newRow("waiting") << QByteArray("window.wx_errcode=408;window.wx_code='';") << 0 << QString();
    QTest::newRow("not at the start") << QByteArray(" window.wx_errcode=404;") << 0 << QString();
    QTest::newRow("no number") << QByteArray("window.wx_errcode=x;") << 0 << QString();
}

// Sends the body through the page's own manager as a data: URL, so the reply takes the path of a
// real polling answer without a server.
void TestKivoWeChatSignIn::pollingCodes()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, title);
    KivoWeChatAuthorizationWindow wechat(nullptr, 2);
    KivoWeCahtNetworkAccessManager *manager = pageManager(&wechat);
    QVERIFY(manager);
    QNetworkReply *reply = manager->get(QNetworkRequest(QUrl("data:text/plain," + QUrl::toPercentEncoding(body))));
    // Set up after get() without missing the signal, since the reply finishes from the event loop.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait());
    // The page still receives every byte.
    QCOMPARE(reply->readAll(), body);
    QCOMPARE(stackIndex(&wechat, "container_qr_code_tip"), status);
    if (!title.isEmpty()) {
        auto *area = wechat.findChild<QWidget *>("container_qr_code_tip");
        auto *shown = qobject_cast<QStackedLayout *>(area->layout())->currentWidget();
        QCOMPARE(shown->findChild<QLabel *>("label_status_title")->text(), title);
    }
    reply->deleteLater();
}

// load() sets S1 as the state that counts; then redirects are offered by hand. Codes are checked
// without waiting, so the window must report them within acceptNavigation() itself.
void TestKivoWeChatSignIn::codeCapture()
{
    KivoWeChatAuthorizationWindow wechat(nullptr, 2);
    QSignalSpy codes(&wechat, &KivoWeChatAuthorizationWindow::authorizeFinish);
    QVERIFY(wechat.load(authorizationUrl("S1")));
    KivoWebPage *page = wechat.findChild<KivoWebView *>()->page();
    struct Case { QString url; bool reported; };
    // The two accepted rows differ in the slash after the host and in the order of the values.
    // Each refused row breaks one condition: host, path, wrong state, no state, scheme, no code.
    const QList<Case> cases = {
        {kSite + "/?code=ABC&state=S1", true},
        {kSite + "?state=S1&code=A%2BB", true},
        {"https://evil.invalid/?code=X&state=S1", false},
        {kSite + "/other?code=X&state=S1", false},
        {kSite + "/?code=X&state=S2", false},
        {kSite + "/?code=X", false},
        {"http://rilo.invalid/?code=X&state=S1", false},
        {kSite + "/?state=S1", false},
    };
    for (const Case &c : cases)
        page->acceptNavigation(QUrl(c.url));
    // Two of the eight rows may report. The second code also shows the decoding: A%2BB comes out
    // as A+B.
    QCOMPARE(codes.size(), 2);
    QCOMPARE(codes.at(0).at(0).toString(), QString("ABC"));
    QCOMPARE(codes.at(1).at(0).toString(), QString("A+B"));
    QVERIFY(m_log.contains("code of another address ignored:https://evil.invalid/?code=***"));
    QVERIFY(!m_log.contains("code=X"));

    // The QR-connect page again: the scan tip returns.
    emit pageManager(&wechat)->codeResponse(404);
    QCOMPARE(stackIndex(&wechat, "container_qr_code_tip"), 1);
    // The same state again, so the tip goes back to 0 because of the page's address and not
    // because of a new state.
    page->acceptNavigation(QUrl(authorizationUrl("S1")));
    QCOMPARE(stackIndex(&wechat, "container_qr_code_tip"), 0);
}

// The window is on the heap because it deletes itself when closed; the QPointer turns null then
// and is the test's proof of it.
void TestKivoWeChatSignIn::failedPageAndKeys()
{
    auto *wechat = new KivoWeChatAuthorizationWindow(nullptr, 2);
    QPointer<QWidget> guard(wechat);
    wechat->show();
    QCOMPARE(wechat->size(), QSize(700, 480));
    QVERIFY(wechat->isModal());
    // A page that cannot be loaded: the refresh button, which asks for a new page.
    {
#ifdef RILO_TEST_LSAN
        // WebKit keeps a buffer of its failed-load path (made on its own timer, in frames without
        // a name) to the end of the process: kept out of the leak checker's reports for this
        // load alone.
        __lsan::ScopedDisabler webKitFailedLoad;
#endif
        // The loopback port 1 refuses the connection, so the load fails without leaving the
        // machine. load() still gives true: it tells that loading began, and the failure comes
        // later through the event loop, hence 0 first and 1 after the wait.
        QVERIFY(wechat->load("http://127.0.0.1:1/connect/qrconnect?state=S"));
        QCOMPARE(stackIndex(wechat, "container_qr_code"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stackIndex(wechat, "container_qr_code"), 1, kPageWaitMs);
    }
    QSignalSpy refresh(wechat, &KivoWeChatAuthorizationWindow::refreshRequest);
    wechat->findChild<KivoToolButton *>("btn_refresh")->click();
    QCOMPARE(refresh.size(), 1);
    // Not configured: the refresh button at once.
    QVERIFY(wechat->load(QString()));
    QCOMPARE(stackIndex(wechat, "container_qr_code"), 1);

    // Escape would close a plain QDialog; here the window must stay until its close button is
    // clicked.
    QTest::keyClick(wechat, Qt::Key_Escape);
    QVERIFY(wechat->isVisible());
    wechat->findChild<KivoToolButton *>("close_button")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!guard, kPageWaitMs);
}

// Follows one window through a second trigger, a refresh and a sign-in. A changed state is the
// sign that a new page was loaded, because each page gets its own.
void TestKivoWeChatSignIn::windowOpensOnce()
{
    KivoHomeEntryControllerPrivate *p = priv();
    p->weChatLoginAction->trigger();
    QPointer<KivoWeChatAuthorizationWindow> first = p->weChatAuthWindow;
    QVERIFY(first && first->isVisible());
    QVERIFY(!stateOf(first).isEmpty());
    // Read after the stateOf() check above, which waits until the view has its URL.
    const QUrl loaded = first->findChild<KivoWebView *>()->url();
    const QUrlQuery query(loaded);
    QCOMPARE(query.queryItemValue("appid"), QString("wxTEST"));
    // FullyDecoded turns the percent-encoded address back into plain text, so that it can be
    // compared with kSite.
    QCOMPARE(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), kSite);
    QCOMPARE(loaded.fragment(), QString("wechat_redirect"));
    QCOMPARE(stateOf(first).size(), 32);
    const QString firstState = stateOf(first);
    // The page's QR image is fetched again for the window's own label.
    auto *image = first->findChild<QLabel *>("label_qr_code");
    QTRY_VERIFY_WITH_TIMEOUT(!image->pixmap(Qt::ReturnByValue).isNull(), kPageWaitMs);
    QCOMPARE(stackIndex(first, "container_qr_code"), 0);

    p->weChatLoginAction->trigger();
    // The second trigger must reuse the open window and just load a new page in it.
    QCOMPARE(p->weChatAuthWindow.data(), first.data());
    QTRY_VERIFY_WITH_TIMEOUT(stateOf(first) != firstState, kPageWaitMs);
    // The refresh button loads a new page.
    const QString before = stateOf(first);
    // Not while the page loads.
    QTRY_VERIFY_WITH_TIMEOUT(first->findChild<KivoToolButton *>("btn_refresh")->isEnabled(), kPageWaitMs);
    first->findChild<KivoToolButton *>("btn_refresh")->click();
    QTRY_VERIFY_WITH_TIMEOUT(stateOf(first) != before, kPageWaitMs);
    // One connection: one sign-in per code; the window is busy meanwhile.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, KivoAppDCScript::never());
    // The state is read again here because the refresh replaced it; the earlier one would no
    // longer be accepted.
    first->findChild<KivoWebView *>()->page()->acceptNavigation(QUrl(kSite + "/?code=ABC&state=" + stateOf(first)));
    const QList<KivoAppDCCall> sent = KivoAppDCTesting::callsOf("kivo_appdc_user_login_by_wechat");
    QCOMPARE(sent.size(), 1);
    // The app id from the deployment first, then the captured code.
    QCOMPARE(sent.at(0).args, (QVariantList{"wxTEST", "ABC"}));
    // The scripted answer never comes, so the window stays in its busy state and the button can be
    // checked without a race.
    QVERIFY(!first->findChild<KivoToolButton *>("btn_refresh")->isEnabled());
}

// Emits the page manager's finished signal by hand with a reply of another manager, then deletes
// that reply at once. The window must therefore take what it needs while the signal is handled.
void TestKivoWeChatSignIn::qrImageOfADeletedReply()
{
    // The page's engine may delete a finished reply before the window handles it: the QR image
    // is fetched all the same.
    priv()->weChatLoginAction->trigger();
    QPointer<KivoWeChatAuthorizationWindow> wechat = priv()->weChatAuthWindow;
    QVERIFY(wechat);
    auto *image = wechat->findChild<QLabel *>("label_qr_code");
    QTRY_VERIFY_WITH_TIMEOUT(!image->pixmap(Qt::ReturnByValue).isNull(), kPageWaitMs);
    // Emptied so that the picture awaited at the end can come only from the reply sent below.
    image->clear();
    QNetworkAccessManager *pageManager = wechat->findChild<KivoWebView *>()->page()->networkAccessManager();
    QVERIFY(pageManager);
    QNetworkAccessManager other;
    QNetworkReply *reply = other.get(QNetworkRequest(QUrl(m_server.address("/connect/qrcode/abc"))));
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(kPageWaitMs));
    emit pageManager->finished(reply);
    // Deleted before the event loop runs again, so a handler that was queued would find no reply.
    delete reply;
    QTRY_VERIFY_WITH_TIMEOUT(!image->pixmap(Qt::ReturnByValue).isNull(), kPageWaitMs);
}

void TestKivoWeChatSignIn::oversizedQrImageIsNotDecoded()
{
    // What the window reads: pictures up to the side it allows, nothing larger, nothing else.
    const int side = KivoWeChatSignInPage::kQrImageSide;
    QCOMPARE(KivoWeChatSignInPage::readQrImage(greyPng(side)).size(), QSize(side, side));
    QVERIFY(KivoWeChatSignInPage::readQrImage(greyPng(side + 1)).isNull());
    // Cut inside the picture data: signature 8 and IHDR chunk 25 make 33 bytes, so 40 bytes keep a
    // readable size and 7 bytes of the IDAT chunk.
    QVERIFY(KivoWeChatSignInPage::readQrImage(greyPng(8).left(40)).isNull());
    QVERIFY(KivoWeChatSignInPage::readQrImage("<html>no picture</html>").isNull());

    // A page whose server sends a picture of 10000 x 10000 pixels in 100 KB: the window shows
    // that the QR image cannot be shown, and decodes nothing of it.
    servedQrImage() = greyPng(10000);
    // Makes sure the file stays under the byte limit, so that the refusal must come from the
    // picture's dimensions.
    QVERIFY(servedQrImage().size() < KivoWeChatSignInPage::kQrImageBytes);
    // Runs also when a failed QVERIFY returns early, so the large picture does not reach the next
    // test.
    const auto restore = qScopeGuard([] { servedQrImage().clear(); });
    priv()->weChatLoginAction->trigger();
    QPointer<KivoWeChatAuthorizationWindow> wechat = priv()->weChatAuthWindow;
    QVERIFY(wechat);
    auto *area = wechat->findChild<QWidget *>("container_qr_code");
    auto *stack = area ? qobject_cast<QStackedLayout *>(area->layout()) : nullptr;
    QVERIFY(stack);
    QTRY_COMPARE_WITH_TIMEOUT(stack->currentIndex(), 1, kPageWaitMs);
    QVERIFY(wechat->findChild<QLabel *>("label_qr_code")->pixmap(Qt::ReturnByValue).isNull());
}

// Of these rows only error 0 closes the window. Error 8 depends on the feature bit: off, it shows
// a message box and logs no result; on, it is treated like a general login failure. reported tells
// whether Login_Result is logged.
void TestKivoWeChatSignIn::signInResults_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("featureBit1");
    QTest::addColumn<bool>("windowStays");
    QTest::addColumn<QString>("notice"); // "kind=text"
    QTest::addColumn<bool>("reported");
    QTest::newRow("signed in") << 0 << true << false << QString() << true;
    QTest::newRow("8, bit 1 off") << 8 << false << true
                                  << "message_box=" + kText_enterprise_account_not_existed + ", "
                                         + kText_enterprise_account_not_existed_description
                                  << false;
    QTest::newRow("8, bit 1 on") << 8 << true << true << "top_text_hud=" + kText_login_failed << true;
    QTest::newRow("15") << 15 << true << true << "top_text_hud=" + kText_version_disable_alert_title << true;
    QTest::newRow("not served here") << -10099 << true << true << "top_text_hud=" + kText_login_failed << true;
}

// Runs one login answer from code capture to its visible results: window, show request, notice and
// log.
void TestKivoWeChatSignIn::signInResults()
{
    QFETCH(int, error);
    QFETCH(bool, featureBit1);
    QFETCH(bool, windowStays);
    QFETCH(QString, notice);
    QFETCH(bool, reported);
    // ~1u clears the lowest bit alone (0xFFFFFFFE), so "bit 1" in the row names means the bit of
    // value 1.
    KivoAppDCTesting::setFeatureBits(featureBit1 ? 0xFFFFFFFFu : ~1u);
    QSignalSpy shown(m_controller, &KivoHomeEntryController::scheduleShowRequest);
    // For -10099 nothing is scripted: the row checks the answer the library gives by itself.
    if (error != -10099)
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, signInAnswer(error, "wx user"));
    QPointer<KivoWeChatAuthorizationWindow> wechat = authorize("ABC");
    QVERIFY(wechat);
    // Kept before deliver(), since the answer may make the window load a new page with a new
    // state.
    const QString state = stateOf(wechat);
    deliver();
    // With windowStays true this passes at once; with false it waits until the window has deleted
    // itself.
    QTRY_COMPARE_WITH_TIMEOUT(!wechat.isNull(), windowStays, kPageWaitMs);
    QCOMPARE(shown.size(), error == 0 ? 1 : 0);
    // The message box row (stays, not reported) is left out of the fresh page check.
    if (windowStays && reported)
        QTRY_VERIFY_WITH_TIMEOUT(stateOf(wechat) != state, kPageWaitMs); // a fresh QR
    QStringList notices;
    for (const KivoNoticeRecord &record : KivoUtilsTesting::notices())
        notices << record.kind + "=" + record.text;
    QCOMPARE(notices, notice.isEmpty() ? QStringList() : QStringList{notice});
    QCOMPARE(m_log.contains(kTrack + "Login_Result, pro: login_type, value: wechat"), reported);
}

// Error 17 closes the WeChat window and opens page 5, the bind page, with the name and the skip
// setting taken from the answer.
void TestKivoWeChatSignIn::unboundAccountGoesToTheBindPage()
{
    const QByteArray name(50, 'n');
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin,
                                 signInAnswer(17, name, R"({"skip_bind_cellphone":false})"));
    // Fetched before the sign-in and used after it, so the controller must keep using this same
    // page object.
    auto *bind = qobject_cast<KivoRegisterPage *>(priv()->page(5));
    QPointer<KivoWeChatAuthorizationWindow> wechat = authorize("ABC");
    deliver();
    QTRY_VERIFY_WITH_TIMEOUT(!wechat, kPageWaitMs);
    QCOMPARE(m_controller->currentPageType(), 5);
    // The name of 50 letters is cut to 40.
    QCOMPARE(bind->name(), QString(40, 'n'));
    QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip"), QStringList{kText_phone_unbind});
    QVERIFY(bind->findChild<KivoToolButton *>("btn_skip_bind")->isHidden());

    // Without the value the skip button keeps its state.
    bind->enableSkipBind(true);
    // The default "{}" has no skip_bind_cellphone, unlike the first answer, whose false hid the
    // button.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, signInAnswer(17, "short"));
    wechat = authorize("DEF");
    deliver();
    QTRY_VERIFY_WITH_TIMEOUT(!wechat, kPageWaitMs);
    // isHidden() looks at the button's own setting, whether or not its page is on screen at the
    // moment.
    QVERIFY(!bind->findChild<KivoToolButton *>("btn_skip_bind")->isHidden());
}

// Error 17 would normally open the bind page. With the window closed before deliver(), the late
// answer must leave the login page 0, give no notice and log no result.
void TestKivoWeChatSignIn::resultAfterCloseIsDropped()
{
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, signInAnswer(17, "late"));
    QPointer<KivoWeChatAuthorizationWindow> wechat = authorize("ABC");
    // The login call has already been sent by now, so just its answer is outstanding.
    wechat->close();
    QTRY_VERIFY_WITH_TIMEOUT(!wechat, kPageWaitMs);
    deliver();
    QCOMPARE(m_controller->currentPageType(), 0);
    QVERIFY(KivoUtilsTesting::notices().isEmpty());
    QVERIFY(!m_log.contains("Login_Result"));

    // Refused: a fresh QR and the notice.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, KivoAppDCScript::refused());
    // No deliver() before the next check: a refused call is known at once, so its notice is there
    // when authorize() returns.
    wechat = authorize("ABC");
    QCOMPARE(KivoUtilsTesting::noticeTexts("top_text_hud"), QStringList{kText_login_failed});
}

// Walks through the sign-up in order: outside the bind page, with a badly formed password, with an
// empty one, and by skipping the phone. The name sent comes from the login answer that led to the
// page.
void TestKivoWeChatSignIn::bindPageSignUp()
{
    KivoHomeEntryControllerPrivate *p = priv();
    QSignalSpy shown(m_controller, &KivoHomeEntryController::scheduleShowRequest);
    // Not on the bind page: only the first report.
    p->weChatRegisterAction->trigger();
    QVERIFY(m_log.contains(kTrack + "Login_Wechat"));
    QVERIFY(!m_log.contains("Sign_Up_Finish"));

    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, signInAnswer(17, "Wei"));
    authorize("ABC");
    deliver();
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->currentPageType(), 5, kPageWaitMs);
    auto *bind = qobject_cast<KivoRegisterPage *>(p->page(5));
    // Called directly in place of a real check of the phone code, so the sign-up can go on to the
    // password.
    bind->onVerificationChecked(true);
    QLineEdit *password = bind->findChild<KivoLineEdit *>("edit_user_password")->lineEdit();
    password->setText("12345678");
    p->weChatRegisterAction->trigger();
    // Eight digits fail the format check, so nothing is sent, yet Sign_Up_Finish is logged: the
    // report comes before the check.
    QCOMPARE(calls("kivo_appdc_user_sign_up_by_wechat"), 0);
    QVERIFY(m_log.contains(kTrack + "Sign_Up_Finish, pro: sign_up_type, value: wechat"));
    QCOMPARE(bind->findChild<KivoLineEdit *>("edit_user_password")->errorTipsText(), kText_pwd_format_error);

    // An empty password is sent; 12 counts as success.
    password->clear();
    KivoAppDCAnswer answer;
    answer.error = 12;
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSignUp, KivoAppDCScript::with(answer));
    // Drops the lines of the failed attempt, so the Sign_Up_Result checks below see this one
    // alone.
    m_log.clear();
    p->weChatRegisterAction->trigger();
    const QList<KivoAppDCCall> sent = KivoAppDCTesting::callsOf("kivo_appdc_user_sign_up_by_wechat");
    QCOMPARE(sent.size(), 1);
    // mid(2) skips the first two arguments; the password and the name follow.
    QCOMPARE(sent.at(0).args.mid(2), (QVariantList{"", "Wei"}));
    QCOMPARE(KivoUtilsTesting::noticeTexts("progress_hud").last(), kText_registering);
    deliver();
    QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip").last(), kText_register_succeeded);
    // Counted since the start of the test: the rejected attempt asked for no schedule, the
    // successful one asked once.
    QCOMPARE(shown.size(), 1);
    QVERIFY(m_log.contains(kTrack + "Sign_Up_Result, pro: sign_up_type, value: wechat"));
    QVERIFY(m_log.contains(kTrack + "Sign_Up_Result, pro: error_code, value: 12"));

    // Skipping sends the sign-up without the phone binding; an error goes to the page.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSignUp, KivoAppDCScript::error(10015));
    bind->findChild<KivoToolButton *>("btn_skip_bind")->setVisible(true);
    entryWindow()->switchPage(5);
    // Forgets the earlier sign-up, so the count of 1 below belongs to the skip button.
    KivoAppDCTesting::clearJournal();
    bind->findChild<KivoToolButton *>("btn_skip_bind")->click();
    QCOMPARE(calls("kivo_appdc_user_sign_up_by_wechat"), 1);
    // The second argument is 0 when the phone is skipped.
    QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_user_sign_up_by_wechat").at(0).args.value(1).toLongLong(), 0);
    deliver();
    // Error 10015 is shown at the verification code field, not as a notice.
    QCOMPARE(bind->findChild<KivoLineEdit *>("edit_verification_code_source")->errorTipsText(),
             kText_phone_binded_already);
}

// Makes a main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestKivoWeChatSignIn)
#include "tst_kivowechatsignin.moc"
