// The loading and failure mask: notices and their texts, links (retry, web, other schemes),
// the fade-out and a failure that interrupts it.

#include "app/kivouitexts.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivologinmaskpage.h"
#include "room/kivologinmaskview.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"

#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>

// Stands in for the desktop's browser and mail program: links are recorded here instead of being
// opened.
class LinkSink : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Registered by its name as a string, so it must remain a slot of this name taking a QUrl; a
    // rename would still compile but break the call at run time.
    void open(const QUrl &url) { opened << url; }
};

// Each test builds a mask on a window of its own and calls its slots directly. The link handlers
// and the time scale are set once for all tests, and the recorded links are cleared before each
// run.
class TestKivoLoginMaskView : public QObject
{
    Q_OBJECT

private:
    QString tipOf(KivoLoginMaskPage *page) const { return page->tipLabel()->text(); }

    LinkSink m_links;

private slots:
    void initTestCase()
    {
        // Has to come first, because the data tables read the texts, and Qt Test runs this method
        // before any of them.
        initUiTexts();
        // Shortens the fades to a twentieth; failureInterruptsTheFade() goes back to full time for
        // the one it wants to catch.
        kivoSetTimeScale(0.05);
        // Covers schemes that the mask must not open as well, so that a link opened by mistake
        // lands in the sink, where links() can see it.
        for (const char *scheme : {"http", "https", "ftp", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_links, "open");
    }

    void init() { m_links.opened.clear(); }

    void failureNoticeShowsTextCodeAndRetry_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // This code has a text of its own; the other one, 1, gets the general text.
        QTest::newRow("room full") << 52001105 << kText_conference_room_out_limit;
        QTest::newRow("other") << 1 << kText_network_reconnect_failed_tips;
    }

    void failureNoticeShowsTextCodeAndRetry()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QWidget window;
        window.resize(300, 200);
        // A child widget only counts as visible while its window is shown, so the visibility
        // checks below depend on this.
        window.show();
        KivoLoginMaskView mask(&window);
        QCOMPARE(mask.objectName(), QStringLiteral("login_mask_widget"));
        QCOMPARE(mask.currentPage(), mask.blankPage());
        mask.hide();
        // The mask is hidden and its window disabled beforehand, so both checks after the failure
        // prove that the notice undoes them.
        window.setEnabled(false);

        mask.onLoginFailed(code);
        QVERIFY(mask.isVisible());
        QVERIFY(window.isEnabled());
        QCOMPARE(mask.currentPage(), mask.failurePage());
        const QString tip = tipOf(mask.failurePage());
        // The code follows the text in brackets, directly before the retry link, so a code of 7
        // reads "(7)".
        const QString expected = QStringLiteral("%1(%2)</span><a href = \"retry\">").arg(text).arg(code);
        QVERIFY2(tip.contains(expected), qPrintable(tip));
        QVERIFY(tip.contains(QStringLiteral("%1</span></a>").arg(kText_retry)));

        // A second failure while the page shows keeps the first text; once hidden it replaces it.
        mask.onLoginFailed(7);
        QCOMPARE(tipOf(mask.failurePage()), tip);
        mask.hide();
        mask.onLoginFailed(7);
        QVERIFY(tipOf(mask.failurePage()).contains(QStringLiteral("(7)")));
    }

    void otherNotices()
    {
        QWidget window;
        window.show();
        KivoLoginMaskView mask(&window);
        mask.onDisconnect(123);
        QCOMPARE(mask.currentPage(), mask.failurePage());
        // The closing tag comes straight after the text, so no code is shown in between; the 123
        // appears nowhere in the tip.
        QVERIFY(tipOf(mask.failurePage()).contains(kText_network_connect_failed_pc + QStringLiteral("</span>")));
        QVERIFY(!tipOf(mask.failurePage()).contains(QStringLiteral("123")));

        mask.onNeededUpgrade(QStringLiteral("9.9"), QStringLiteral("https://example.org/new"));
        QCOMPARE(mask.currentPage(), mask.upgradePage());
        const QString tip = tipOf(mask.upgradePage());
        QVERIFY(tip.contains(QStringLiteral("<a href = \"https://example.org/new\">")));
        QVERIFY(tip.contains(kText_new_version_update));
        QVERIFY(!tip.contains(QStringLiteral("9.9")));

        // Progress reported as false does not change the page, so the upgrade notice stays up.
        mask.onLoginProgress(false);
        QCOMPARE(mask.currentPage(), mask.upgradePage());
        mask.toBlank();
        QCOMPARE(mask.currentPage(), mask.blankPage());
        mask.onLoginProgress(true);
        QCOMPARE(mask.currentPage(), mask.progressPage());
        QVERIFY(mask.progressPage()->spinner());
        QVERIFY(!mask.failurePage()->spinner());
    }

    // A tip that already ends with the link's text loses it, so that the word does not appear
    // twice. "Lost. retry" becomes "Lost. " with its blank kept, while "Lost. Retry" stays whole
    // because the comparison is case-sensitive.
    void tipLosesATrailingLinkText()
    {
        KivoLoginMaskPage page;
        page.setTip(QStringLiteral("Lost. retry"), QStringLiteral("retry"), QStringLiteral("retry"));
        QVERIFY(page.tipLabel()->text().contains(QStringLiteral(">Lost. </span>")));
        page.setTip(QStringLiteral("Lost. Retry"), QStringLiteral("retry"), QStringLiteral("retry"));
        QVERIFY(page.tipLabel()->text().contains(QStringLiteral(">Lost. Retry</span>")));
    }

    void links()
    {
        QWidget window;
        window.show();
        KivoLoginMaskView mask(&window);
        mask.onLoginFailed(1);
        QSignalSpy retry(&mask, &KivoLoginMaskView::retryRequested);
        QSignalSpy started(&mask, &KivoLoginMaskView::loadingStarted);
        // Created after the first failure, so only lines logged by the clicks below are captured.
        KivoLogCapture log;

        // Emitting the page's signal takes the same path as a click on the link, and its effects
        // are complete when it returns.
        emit mask.failurePage()->sigTextLinkActive(QStringLiteral("retry"));
        QCOMPARE(retry.size(), 1);
        QCOMPARE(started.size(), 1);
        QCOMPARE(mask.currentPage(), mask.progressPage());
        QVERIFY(log.contains(QStringLiteral("[login][KivoLoginMaskView::onLinkClicked] request for retry")));
        QVERIFY(log.contains(QStringLiteral("[login][KivoLoginMaskView::startLoading] entry")));

        mask.onLinkClicked(QStringLiteral("ftp://x"));
        mask.onLinkClicked(QStringLiteral("mailto:someone@example.org"));
        // The line is logged for these schemes too, although neither link is opened or taken for a
        // retry.
        QVERIFY(log.contains(QStringLiteral("[login][KivoLoginMaskView::onLinkClicked] open url: ")));
        QCOMPARE(retry.size(), 1);
        QVERIFY(m_links.opened.isEmpty());

        mask.onLinkClicked(QStringLiteral("https://example.org/new"));
        QCOMPARE(m_links.opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/new"))}));
    }

    void fadeOut()
    {
        QWidget window;
        window.show();
        KivoLoginMaskView mask(&window);
        QSignalSpy finished(&mask, &KivoLoginMaskView::loadingFinished);

        mask.hide();
        mask.fadeOut();
        // A hidden mask has nothing to fade: no animation is created and no end of loading is
        // reported.
        QCOMPARE(finished.size(), 0);
        QVERIFY(!mask.fadeAnimation());

        mask.startLoading();
        KivoLogCapture log;
        mask.onLoginSucceed();
        QCOMPARE(finished.size(), 1); // at the start of the fade
        QVERIFY(mask.fadeAnimation());
        QCOMPARE(mask.fadeAnimation()->objectName(), QStringLiteral("fadeOut"));
        QTRY_VERIFY(mask.isHidden());
        // The opacity is put back once the mask is hidden; otherwise it would be invisible the
        // next time it is shown.
        QCOMPARE(mask.opacityEffect()->opacity(), 1.0);
        QVERIFY(log.contains(QStringLiteral("[login][KivoLoginMaskView::fadeOut] [fadeOut] finished")));
    }

    void failureInterruptsTheFade()
    {
        QWidget window;
        window.show();
        KivoLoginMaskView mask(&window);
        mask.startLoading();
        {
            // The scale only has to hold while fadeOut() starts the animation, which keeps the
            // duration it began with after the block ends.
            const KivoScopedTimeScale fullTime(1.0); // a fade long enough to be caught half-way
            mask.fadeOut();
        }
        // A guarded pointer, because the mask forgets the animation at once while the object
        // itself is deleted a little later.
        QPointer<QPropertyAnimation> fade = mask.fadeAnimation();
        QVERIFY(fade);
        // Waits until the fade has visibly begun, or else the check for full opacity after the
        // failure would prove nothing.
        QTRY_VERIFY(mask.opacityEffect()->opacity() < 1.0);

        mask.onLoginFailed(1);
        QVERIFY(!mask.fadeAnimation());
        QCOMPARE(mask.opacityEffect()->opacity(), 1.0);
        QCOMPARE(mask.currentPage(), mask.failurePage());
        QVERIFY(mask.isVisible());
        // Polling lets the deferred deletion happen, and only after it is the visibility checked
        // once more.
        QTRY_VERIFY(!fade);
        QVERIFY(mask.isVisible()); // the stopped fade never hides the notice
    }
};

QTEST_MAIN(TestKivoLoginMaskView)
#include "tst_kivologinmaskview.moc"
