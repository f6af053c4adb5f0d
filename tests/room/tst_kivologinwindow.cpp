// The room-join window on the room service's own engine (room engine test face): its look from
// ":/config/login", the join form (fields, roles, joining, progress, failure, upgrade, about,
// language), the application id face and the card turn, and dragging.
#include "app/kivouitexts.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoutils/kivorotatingwidget.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivologincontentpage.h"
#include "room/kivologinsettingspage.h"
#include "room/kivologinwindow.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivoteststart.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// The configuration resources are switched by their registration functions, which must be
// named from the global namespace.
static void useProgramConfiguration()
{
    // Only one of the two resource sets may be registered at a time, so the other is taken out
    // before this one is put in. init() calls this before each function and data row, which undoes
    // whatever set the previous row had chosen.
    Q_CLEANUP_RESOURCE(tst_kivologinwindow_config);
    Q_INIT_RESOURCE(kivologinwindow);
}

// Has to run after init(), which puts the program's set back, and before makeWindow(), so that the
// window is built with the test set in place.
static void useTestConfiguration()
{
    Q_CLEANUP_RESOURCE(kivologinwindow);
    Q_INIT_RESOURCE(tst_kivologinwindow_config);
}

// Leaves neither set registered, so the window has to fall back on its built-in look. The next
// init() registers the program's set again.
static void useNoConfiguration()
{
    Q_CLEANUP_RESOURCE(kivologinwindow);
    Q_CLEANUP_RESOURCE(tst_kivologinwindow_config);
}

namespace {

// The key and the vector are used twice: cipherHex() encrypts with them and initTestCase() writes
// them into the deployment next to the resulting ciphers. Both places must use the same pair, or
// the application id and signature cannot be read back.
const char kKey[] = "0123456789abcdef";
const char kIv[] = "fedcba9876543210";

QByteArray cipherHex(const QByteArray &plain)
{
    return KivoTestStart::deploymentCipher(plain, kKey, kIv);
}

KivoCoreService *core()
{
    return KivoCoreService::instance();
}

// Reached through the room service, so it may be called only between initRoomService() in init()
// and uninitRoomService() in cleanup().
KivoRoomLoginHandler *handler()
{
    return core()->roomService()->loginHandler();
}

// Asked for afresh at every use, because init() sets the engine face up and cleanup() destroys it
// around every test function and data row. A pointer kept across that border would dangle.
KivoRoomEngineTesting *engineFace()
{
    return KivoRoomEngineTesting::active();
}

// Records the web links the desktop is asked to open.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    // In the order they were opened. init() empties the list, so a function sees only the links it
    // caused itself.
    QList<QUrl> opened;
public slots:
    // Must stay a slot with this name and a single QUrl argument: QDesktopServices finds it by the
    // string "open" given to setUrlHandler().
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// Qt Test runs initTestCase() once, then init(), the function and cleanup() for every function and
// every data row. Services, engine face and window are therefore new each time, while the
// deployment, the texts and the link handlers are shared by the whole run.
class TestKivoLoginWindow : public QObject
{
    Q_OBJECT

private:
    // Holds the deployment written by initTestCase(). As a member it lasts for the whole run, and
    // the folder is removed when the test object goes.
    QTemporaryDir m_dir;
    // The window deletes itself when closed (Qt::WA_DeleteOnClose). The guarded pointer then turns
    // null, so the delete in cleanup() cannot hit it a second time.
    QPointer<KivoLoginWindow> m_window;
    LinkRecorder m_links;

    // The window has no parent; m_window is the only hold on it and cleanup() deletes it. Call
    // this once per test function, and before any of the accessors below, which search inside
    // m_window.
    KivoLoginWindow *makeWindow()
    {
        m_window = new KivoLoginWindow();
        return m_window;
    }
    // Searches the whole tree below the window. An empty name matches any object name, so the
    // first child of the type is returned, which suits types the window holds once. The result is
    // null when nothing matches, and callers use it unchecked.
    template <typename T>
    T *child(const QString &name = QString()) const
    {
        return m_window->findChild<T *>(name);
    }
    KivoLoginContentPage *form() const { return child<KivoLoginContentPage>(); }
    QStackedWidget *innerStack() const { return child<QStackedWidget>("login_stack"); }
    QLineEdit *nameField() const { return child<QLineEdit>("name_field"); }
    QLineEdit *roomField() const { return child<QLineEdit>("room_field"); }
    QComboBox *roleList() const { return child<QComboBox>("role_list"); }
    KivoRotatingWidget *turner() const { return child<KivoRotatingWidget>(); }
    KivoToolBar *toolBar() const { return child<KivoToolBar>(); }

    // Joins and waits for the entry to settle.
    bool joinAndSettle()
    {
        QSignalSpy finished(m_window.data(), &KivoLoginWindow::loginFinished);
        child<KivoToolButton>("join_button")->click();
        return finished.wait(30000) && finished.first() == QVariantList{true};
    }

    // Runs the trigger and checks that the tool bar is hidden as soon as the turn begins and is
    // back once it has finished. The window must be shown first, since a child of a hidden window
    // is never visible. A failed check leaves only this helper; the calling test function
    // continues.
    void turnAndSettle(const std::function<void()> &turn)
    {
        // The spy is connected before the trigger runs, so that the end of the turn cannot be
        // missed.
        QSignalSpy done(turner(), &KivoRotatingWidget::finished);
        turn();
        QVERIFY(!toolBar()->isVisible());
        QVERIFY(done.wait(30000));
        QVERIFY(toolBar()->isVisible());
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        // The two ciphers hold "1234567" and "s1gn", the values settingsFace() later expects to
        // find in the id and signature fields.
        QVERIFY(KivoTestStart::useDeployment(
            m_dir.path(), "[deployment]\nofficial_website=https://www.rilo.invalid\ncopyright_text=Copyright Rilo\n"
                          "aes_key=" + QByteArray(kKey) + "\naes_iv=" + QByteArray(kIv) + "\n"
                          "app_id_cipher=" + cipherHex("1234567") + "\napp_sign_cipher=" + cipherHex("s1gn") + "\n"));
        initUiTexts();
        // The handlers are global to the process and keep the test from starting a browser. "ftp"
        // is registered too, so that an FTP link that did get opened would show up in m_links,
        // which upgradeLinkOpensOnlyWebLinks() relies on.
        for (const char *scheme : {"http", "https", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_links, "open");
    }

    void init()
    {
        useProgramConfiguration();
        KivoAppDCTesting::reset();
        // Set after the reset, which would otherwise wipe it, and before any window exists,
        // because the form fills its name and role from this user when it is built.
        KivoAppDCTesting::setGuestUser(QStringLiteral("g-1"), QStringLiteral("Ada"), 2);
        KivoUtilsTesting::reset();
        // The engine face is set up before the room service starts and destroyed after it has
        // ended, so the service has it for its whole life.
        KivoRoomEngineTesting::instance();
        core()->initAppMiscService();
        core()->appMiscService()->initialize();
        core()->initRoomService();
        // The handler exists only once the room service is initialized, and it reports that login
        // is possible later, from the event loop. Waiting here means that no test function tries
        // to join too early.
        QSignalSpy canLogin(handler(), &KivoRoomLoginHandler::canLogin);
        QVERIFY(canLogin.wait(30000));
        m_links.opened.clear();
    }

    void cleanup()
    {
        // The window goes first because its form works with the services that are taken down next.
        // Deleting is harmless when the window was never made or has already deleted itself, as
        // the pointer is then null. This also runs after a failed test function.
        delete m_window;
        core()->uninitRoomService();
        core()->uninitDocumentService();
        core()->uninitAppMiscService();
        KivoRoomEngineTesting::destroy();
        KivoAppDCTesting::reset();
        KivoUtilsTesting::reset();
    }

    void lookFromConfiguration_data()
    {
        // 0 keeps the program's resources, 1 removes both sets and 2 switches to the test set.
        // "decorated" stands for mask, logo and background image together, and the margins are
        // listed as left, top, right, bottom.
        QTest::addColumn<int>("resources");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("decorated");
        QTest::addColumn<QList<int>>("margins");
        QTest::newRow("program") << 0 << QSize(370, 410) << true << QList<int>{40, 24, 40, 16};
        QTest::newRow("none") << 1 << QSize(370, 410) << false << QList<int>{0, 0, 0, 0};
        // A width of 0 and unknown images: the defaults; only the margin given is applied.
        QTest::newRow("test") << 2 << QSize(370, 300) << false << QList<int>{7, 0, 0, 0};
    }

    void lookFromConfiguration()
    {
        QFETCH(int, resources);
        QFETCH(QSize, size);
        QFETCH(bool, decorated);
        QFETCH(QList<int>, margins);
        // Nothing is done for 0, as init() has already registered the program's set.
        if (resources == 1)
            useNoConfiguration();
        else if (resources == 2)
            useTestConfiguration();
        makeWindow();
        // An equal minimum and maximum fixes the size. Window, turning area and both faces must
        // agree, so that turning from one face to the other never changes the window's size.
        for (QWidget *widget : {static_cast<QWidget *>(m_window), static_cast<QWidget *>(turner()),
                                static_cast<QWidget *>(form()), static_cast<QWidget *>(child<KivoLoginSettingsPage>())}) {
            QCOMPARE(widget->minimumSize(), size);
            QCOMPARE(widget->maximumSize(), size);
        }
        QVERIFY(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(m_window->testAttribute(Qt::WA_DeleteOnClose));
        const QMargins applied = form()->contentsMargins();
        QCOMPARE((QList<int>{applied.left(), applied.top(), applied.right(), applied.bottom()}), margins);
        QCOMPARE(!m_window->mask().isEmpty(), decorated);
        QCOMPARE(!child<QLabel>("logo_label")->pixmap(Qt::ReturnByValue).isNull(), decorated);
        QCOMPARE(!child<QLabel>("login_background")->pixmap(Qt::ReturnByValue).isNull(), decorated);
        QCOMPARE(turner()->currentWidget(), form());

        // The tool bar sits in the top right corner, at most 12 pixels high.
        m_window->show();
        QVERIFY(toolBar()->height() <= 12);
        // QRect::topRight() names the last pixel inside the rectangle, hence the extra 1. With a
        // width of 370 and a gap of 10, the corner lies at x = 370 - 10 - 1 = 359 and y = 10.
        QCOMPARE(toolBar()->geometry().topRight(), QPoint(size.width() - 10 - 1, 10));
        QCOMPARE(child<QLabel>("login_background")->size(), size);
    }

    void formFields()
    {
        makeWindow();
        QCOMPARE(nameField()->text(), QStringLiteral("Ada"));
        QVERIFY(!child<QPushButton>("language_button")->isVisible());
        QCOMPARE(innerStack()->currentIndex(), int(KivoLoginContentPage::FormPage));

        // Only 1 to 32 letters or digits can be typed.
        QTest::keyClicks(roomField(), QString(33, QLatin1Char('a')));
        QCOMPARE(roomField()->text(), QString(32, QLatin1Char('a')));
        roomField()->clear();
        // Typed key by key, because a validator filters keystrokes but not setText(). Of the six
        // keys the dash and the space are dropped and the four digits stay.
        QTest::keyClicks(roomField(), QStringLiteral("12-3 4"));
        QCOMPARE(roomField()->text(), QStringLiteral("1234"));

        // The roles in their order, each with its value.
        QCOMPARE(roleList()->count(), 3);
        QCOMPARE(roleList()->itemText(0), kText_conference_detail_host_description_p);
        // The value stored with an entry, not its index, is what reaches the engine:
        // autoJoinEntersTheRoom() picks index 2 and expects the role 32.
        QCOMPARE(roleList()->itemData(0).toInt(), 1);
        QCOMPARE(roleList()->itemData(1).toInt(), 2);
        QCOMPARE(roleList()->itemData(2).toInt(), 32);
    }

    void defaultRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("index");
        QTest::newRow("host") << 1 << 0;
        QTest::newRow("attendee") << 2 << 1;
        QTest::newRow("admin") << 32 << 2;
        // The value 4 has no entry in the list, so the choice falls back to the first one, the
        // host.
        QTest::newRow("assistant is not offered") << 4 << 0;
    }

    void defaultRole()
    {
        QFETCH(int, role);
        QFETCH(int, index);
        // Replaces the user that init() set, whose role is 2. It has to come before makeWindow(),
        // since the role is chosen while the form is built.
        KivoAppDCTesting::setGuestUser(QStringLiteral("g-1"), QStringLiteral("Ada"), role);
        makeWindow();
        QCOMPARE(roleList()->currentIndex(), index);
    }

    void joinNeedsRoomAndName_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("name");
        QTest::newRow("no room") << QString() << "Ada";
        QTest::newRow("no name") << "123" << QString();
    }

    void joinNeedsRoomAndName()
    {
        QFETCH(QString, room);
        QFETCH(QString, name);
        makeWindow();
        nameField()->setText(name);
        roomField()->setText(room);
        QSignalSpy progress(handler(), &KivoRoomLoginHandler::loginProgress);
        // Both ways of joining are tried, the button and the Return key in the room field.
        child<KivoToolButton>("join_button")->click();
        QTest::keyClick(roomField(), Qt::Key_Return);
        // Lets queued calls run first, so that a join started through the event loop would be seen
        // by the checks below.
        QCoreApplication::processEvents();
        QVERIFY(progress.isEmpty());
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerEnter), 0);
        QVERIFY(KivoAppDCTesting::callsOf("kivo_appdc_set_default_user_info").isEmpty());
    }

    void autoJoinEntersTheRoom()
    {
        makeWindow();
        // Differs from the guest's name "Ada", so that the calls checked below prove that the name
        // comes from the field and not from the stored user.
        nameField()->setText(QStringLiteral("Bea"));
        roleList()->setCurrentIndex(2);
        QTranslator translator;
        m_window->setTranslator(&translator);
        QSignalSpy finished(m_window.data(), &KivoLoginWindow::loginFinished);
        QSignalSpy progress(handler(), &KivoRoomLoginHandler::loginProgress);
        m_window->setRoomId(QStringLiteral("123"), true);
        // Progress is reported before the entry completes, which gives a moment to look at the
        // form while it is locked. The spies are made before setRoomId(), because the join starts
        // there.
        QVERIFY(progress.wait(30000));
        // While entering, the form cannot be used and a progress notice covers it.
        QVERIFY(!innerStack()->isEnabled());
        QVERIFY(KivoUtilsTesting::notices("progress_hud").size() == 1);
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first(), QVariantList{true});
        QVERIFY(innerStack()->isEnabled());

        // Room id, user id and role value, in this order.
        QCOMPARE(engineFace()->lastCall(KivoRoomOperations::ManagerEnter).args, (QVariantList{"123", "g-1", 32}));
        const QSharedPointer<KivoRoomModelQt> room = core()->roomService()->roomEngine()->roomManager()->currentRoom();
        QVERIFY(room);
        QCOMPARE(room->title(), m_window->windowTitle() + QStringLiteral("123"));
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_set_user_info").last().args, (QVariantList{"g-1", "Bea"}));
        // The choice is kept as the default user.
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_set_default_user_info").last().args,
                 (QVariantList{"g-1", "Bea", 32}));

        // After a success the form reports nothing further.
        innerStack()->setCurrentIndex(KivoLoginContentPage::LanguagePage);
        child<KivoToolButton>("language_confirm")->click();
        // A working form sets "lang" on the translator, as languageSwitch() shows. That the
        // property is still missing here proves that the click was not passed on.
        QVERIFY(!translator.property("lang").isValid());
    }

    void autoJoinWithoutNameOnlyFills()
    {
        makeWindow();
        nameField()->clear();
        m_window->setRoomId(QStringLiteral("456"), true);
        // The room id is put into the field even though the join does not start, so only the name
        // is left to enter.
        QCOMPARE(roomField()->text(), QStringLiteral("456"));
        QCoreApplication::processEvents();
        QCOMPARE(engineFace()->callCount(KivoRoomOperations::ManagerEnter), 0);
    }

    void enterKeyInTheRoomFieldJoins()
    {
        makeWindow();
        m_window->show();
        m_window->activateWindow();
        // A widget gets the keyboard focus only in an active window, so the hasFocus() check below
        // would fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        roomField()->setText(QStringLiteral("789"));
        roomField()->setFocus();
        QVERIFY(roomField()->hasFocus());
        QSignalSpy finished(m_window.data(), &KivoLoginWindow::loginFinished);
        // Key_Enter is the keypad's key, which Qt tells apart from the Key_Return used in
        // joinNeedsRoomAndName(). Both must lead to a join.
        QTest::keyClick(roomField(), Qt::Key_Enter);
        QVERIFY(finished.wait(30000));
        QCOMPARE(engineFace()->lastCall(KivoRoomOperations::ManagerEnter).args.first(), QVariant("789"));
    }

    void failureShakesAndTells_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("notice");
        // The notice of this row carries the error code in brackets; the next row has a text of
        // its own without a number.
        QTest::newRow("reconnect text") << 3 << "network_reconnect_failed_tips(3)";
        QTest::newRow("no such room") << 10001103 << "room_not_exist";
    }

    void failureShakesAndTells()
    {
        QFETCH(int, error);
        QFETCH(QString, notice);
        // The error is prepared before the join, so that the entry made by setRoomId() below is
        // answered with it.
        engineFace()->replyError(KivoRoomOperations::ManagerEnter, error);
        makeWindow();
        m_window->move(100, 80);
        m_window->show();
        QSignalSpy failed(handler(), &KivoRoomLoginHandler::loginFailed);
        QSignalSpy finished(m_window.data(), &KivoLoginWindow::loginFinished);
        m_window->setRoomId(QStringLiteral("123"), true);
        QVERIFY(failed.wait(30000));

        // The animation is a child of the window only while the shake lasts, so it has to be
        // fetched right after the failure arrives.
        auto *shake = m_window->findChild<QPropertyAnimation *>();
        QVERIFY(shake);
        QCOMPARE(shake->propertyName(), QByteArray("pos"));
        const QPoint start(100, 80);
        // The shake swings 6 pixels to either side at steps of a tenth: x goes 100, 106, 94 and so
        // on, is 106 again at 0.9 and returns to 100. Ending on the starting point keeps repeated
        // failures from moving the window.
        QCOMPARE(shake->keyValueAt(0.0).toPoint(), start);
        QCOMPARE(shake->keyValueAt(0.1).toPoint(), start + QPoint(6, 0));
        QCOMPARE(shake->keyValueAt(0.2).toPoint(), start - QPoint(6, 0));
        QCOMPARE(shake->keyValueAt(0.9).toPoint(), start + QPoint(6, 0));
        QCOMPARE(shake->keyValueAt(1.0).toPoint(), start);
        QTRY_VERIFY(!m_window->findChild<QPropertyAnimation *>());
        QCOMPARE(m_window->pos(), start);

        QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{notice});
        // A failed entry unlocks the form and does not report loginFinished, so the user can
        // correct the input and try again in the same window.
        QVERIFY(innerStack()->isEnabled());
        QVERIFY(finished.isEmpty());
    }

    void upgradeLinkOpensOnlyWebLinks()
    {
        makeWindow();
        auto *download = child<KivoToolButton>("download_button");
        form()->onNeededUpgrade(QStringLiteral("2.0"), QStringLiteral("https://dl.rilo.invalid/old.pkg"));
        // A later notice replaces the earlier link; an FTP link opens nothing.
        form()->onNeededUpgrade(QStringLiteral("2.1"), QStringLiteral("ftp://dl.rilo.invalid/new.pkg"));
        QCOMPARE(innerStack()->currentIndex(), int(KivoLoginContentPage::UpgradePage));
        download->click();
        // An empty list shows two things: the FTP link is refused, and the HTTPS link of the first
        // notice is not used in its place.
        QVERIFY(m_links.opened.isEmpty());

        form()->onNeededUpgrade(QStringLiteral("2.2"), QStringLiteral("https://dl.rilo.invalid/new.pkg"));
        download->click();
        QCOMPARE(m_links.opened, QList<QUrl>{QUrl("https://dl.rilo.invalid/new.pkg")});
    }

    void aboutPage_data()
    {
        QTest::addColumn<QByteArray>("site");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("https") << QByteArray("https://www.rilo.invalid") << "www.rilo.invalid";
        // Only the "http://" parts go; "https://" stays.
        QTest::newRow("http") << QByteArray("http://a.rilo.invalid/?to=https://b.invalid&x=http://c")
                              << "a.rilo.invalid/?to=https://b.invalid&x=c";
    }

    void aboutPage()
    {
        QFETCH(QByteArray, site);
        QFETCH(QString, prefix);
        makeWindow();
        child<QPushButton>("about_button")->click();
        QCOMPARE(innerStack()->currentIndex(), int(KivoLoginContentPage::AboutPage));
        QCOMPARE(child<QLabel>("version_label")->text(), core()->appMiscService()->buildTag());
        KivoPreference *preference = core()->appMiscService()->preference();
        QCOMPARE(child<QLabel>("copyright_label")->text(), preference->copyrightText());

        // The preferences change: the link and the copyright follow once the update arrives.
        KivoAppDCTesting::setPreferenceConfig(QStringLiteral("app_offical_website"), site);
        KivoAppDCTesting::setPreferenceConfig(QStringLiteral("copyright_en_string"), "(c) Rilo");
        // Changing the values alone does not refresh the page, so the signal is emitted by hand in
        // the place of a real update.
        emit preference->updated(false);
        auto *link = child<QPushButton>("website_link");
        QTRY_COMPARE(child<QLabel>("copyright_label")->text(), QStringLiteral("(c) Rilo"));
        QVERIFY2(link->text().startsWith(prefix), qPrintable(link->text()));

        link->click();
        child<QPushButton>("terms_link")->click();
        // The click opens the full address from the preferences, not the shortened text shown on
        // the link.
        QCOMPARE(m_links.opened, (QList<QUrl>{QUrl(preference->officialWebsite()),
                                              QUrl(preference->serviceProtocolLink())}));
        child<KivoToolButton>("about_confirm")->click();
        QCOMPARE(innerStack()->currentIndex(), int(KivoLoginContentPage::FormPage));
    }

    void languageSwitch()
    {
        makeWindow();
        QTranslator translator;
        m_window->setTranslator(&translator);
        QSignalSpy requested(form(), &KivoLoginContentPage::langSwitchRequested);
        auto *about = child<QPushButton>("about_button");
        // Goes straight to the language page, picks the option by its object name and confirms.
        // Confirming must lead back to the form page, whether or not the language changed.
        const auto confirm = [this](const char *option) {
            innerStack()->setCurrentIndex(KivoLoginContentPage::LanguagePage);
            child<QRadioButton>(QString::fromLatin1(option))->setChecked(true);
            child<KivoToolButton>("language_confirm")->click();
            QCOMPARE(innerStack()->currentIndex(), int(KivoLoginContentPage::FormPage));
        };

        confirm("chinese_option");
        QCOMPARE(requested.last(), QVariantList{"zh"});
        QCOMPARE(translator.property("lang").toString(), QStringLiteral("zh"));
        // The same language again: nothing is reloaded or retranslated.
        about->setText(QStringLiteral("x"));
        confirm("chinese_option");
        // The second confirmation still sends the request, which makes two. Only the reload is
        // skipped, and the "x" set by hand proves it, because retranslating would have overwritten
        // it.
        QCOMPARE(requested.count(), 2);
        QCOMPARE(about->text(), QStringLiteral("x"));

        confirm("english_option");
        QCOMPARE(requested.last(), QVariantList{"en"});
        QCOMPARE(translator.property("lang").toString(), QStringLiteral("en"));
        // English differs from the current "zh", so this time the texts are set again and the "x"
        // disappears.
        QCOMPARE(about->text(), kText_about_us);
    }

    void settingsFace_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("notice");
        QTest::newRow("empty id") << QString() << "s" << "invalidAPP ID";
        // Together with the "valid" row this fixes the limit: 11 digits are accepted and 12 are
        // not. An empty notice in a row means that the input is accepted.
        QTest::newRow("12 digits") << "123456789012" << "s" << "invalidAPP ID";
        QTest::newRow("no signature") << "12345678901" << QString() << "invalidAPP Signature";
        QTest::newRow("valid") << "12345678901" << "s" << QString();
    }

    void settingsFace()
    {
        QFETCH(QString, id);
        QFETCH(QString, sign);
        QFETCH(QString, notice);
        makeWindow();
        m_window->show();
        auto *settings = child<KivoLoginSettingsPage>();
        turnAndSettle([this] { toolBar()->toToolButton("setting")->click(); });
        QCOMPARE(turner()->currentWidget(), settings);

        // The installation's values, the signature never in the clear.
        auto *idEdit = child<QLineEdit>("app_id_edit");
        auto *signEdit = child<QLineEdit>("app_sign_edit");
        QCOMPARE(idEdit->text(), QStringLiteral("1234567"));
        QCOMPARE(signEdit->text(), QStringLiteral("s1gn"));
        // The echo mode changes only what is drawn; text() still returns the real signature, as
        // the check above uses.
        QCOMPARE(signEdit->echoMode(), QLineEdit::Password);
        QCOMPARE(idEdit->echoMode(), QLineEdit::PasswordEchoOnEdit);

        idEdit->setText(id);
        signEdit->setText(sign);
        QSignalSpy back(settings, &KivoLoginSettingsPage::sigBack);
        if (notice.isEmpty()) {
            turnAndSettle([this] { child<KivoToolButton>("confirm_button")->click(); });
            QCOMPARE(back.count(), 1);
            QCOMPARE(turner()->currentWidget(), form());
            QVERIFY(KivoUtilsTesting::noticeTexts("text_hud").isEmpty());
        } else {
            // turnAndSettle() would not fit here: refused input starts no turn, and the helper
            // would wait for its end until the time runs out.
            child<KivoToolButton>("confirm_button")->click();
            QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{notice});
            QVERIFY(back.isEmpty());
            QCOMPARE(turner()->currentWidget(), settings);
        }
    }

    void toolsTurnAndClose()
    {
        makeWindow();
        m_window->show();
        turnAndSettle([this] { toolBar()->toToolButton("setting")->click(); });
        // The same tool works in both directions, so a second click turns back to the form.
        turnAndSettle([this] { toolBar()->toToolButton("setting")->click(); });
        QCOMPARE(turner()->currentWidget(), form());
        // The settings face's cancel turns back too; a room id brings the form back at once.
        turnAndSettle([this] { toolBar()->toToolButton("setting")->click(); });
        turnAndSettle([this] { child<KivoToolButton>("cancel_button")->click(); });
        QCOMPARE(turner()->currentWidget(), form());

        QSignalSpy finished(m_window.data(), &KivoLoginWindow::loginFinished);
        // Closing only reports loginFinished(false), where a successful join reports true. The
        // window stays open, and it is up to the receiver of the signal to close it.
        toolBar()->toToolButton("close")->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first(), QVariantList{false});
        QVERIFY(m_window->isVisible());
    }

    void dragging()
    {
        makeWindow();
        m_window->move(200, 150);
        m_window->show();
        KivoRotatingWidget *area = turner();
        // Sends events directly to the turning area. Positions are given in global coordinates and
        // mapped at each call, because the window moves between events. As in real events, a move
        // names no button of its own and reports the one held down, and a release reports none
        // held.
        const auto send = [area](QEvent::Type type, Qt::MouseButton button, const QPoint &global) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
            QMouseEvent event(type, area->mapFromGlobal(global), global,
                              type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(area, &event);
        };
        // A press with another button does not start a drag.
        send(QEvent::MouseButtonPress, Qt::RightButton, QPoint(250, 170));
        send(QEvent::MouseMove, Qt::RightButton, QPoint(300, 220));
        QCOMPARE(m_window->pos(), QPoint(200, 150));
        send(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(300, 220));

        send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(250, 170));
        QCOMPARE(m_window->cursor().shape(), Qt::SizeAllCursor);
        send(QEvent::MouseMove, Qt::LeftButton, QPoint(290, 200));
        // The pointer moved from (250, 170) to (290, 200), by 40 and 30 pixels, so the window goes
        // from (200, 150) to (240, 180).
        QCOMPARE(m_window->pos(), QPoint(240, 180));
        send(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(290, 200));
        QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
        // After the release a move must no longer carry the window along, however far the pointer
        // goes.
        send(QEvent::MouseMove, Qt::NoButton, QPoint(400, 400));
        QCOMPARE(m_window->pos(), QPoint(240, 180));
    }
};

QTEST_MAIN(TestKivoLoginWindow)
#include "tst_kivologinwindow.moc"
