// A media file in a meeting, end to end, on the program's own application object and the
// embedded platform layers, offscreen: the demo account joins a meeting of its own by number from
// its home window. The meeting is prepared without any media file player: the room engine's
// player has no decoder, and neither Qt's media player service nor GStreamer's playback elements
// are in the process. Then the member picks a video file from the share menu: the room shares,
// the player loads the file, paused at its start with its first picture, the picture goes out on
// the member's own sharing stream and the window shows the sharing scene; played with the media
// window's play button, the file's pictures go on until its end.

#include "tests/platform/kivoroomengine/kivoavifile.h"

#include "program/kivodovanentry.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivohomewindow.h"
#include "platform/kivomeetingroom/kivomediadecoder.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "roomwindow/kivoroomwindow.h"
#include "screenshare/kivosharingmediawindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "signin/kivolistvieweditor.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivomappedlibraries.h"
#include "tests/support/kivoteststart.h"
#include "video/kivoroomscenecontroller.h"
#include "video/kivovideosourcefactory.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *const kMediaRoadMail = "demo@rilo.invalid";
const char *const kMediaRoadPassword = "Road2026media";

KivoRoomEngine *mediaRoadEngine()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->roomEngine() : nullptr;
}

QSharedPointer<KivoRoomModelQt> mediaRoadRoom()
{
    KivoRoomEngine *engine = mediaRoadEngine();
    return engine ? engine->roomManager()->currentRoom() : nullptr;
}

QString mediaRoadScene()
{
    KivoRoomWindowController *window = KivoTestStart::meetingWindow();
    return window && window->currentScene() ? window->currentScene()->sceneName() : QString();
}

} // namespace

class TestKivoMediaFileRoad : public QObject
{
    Q_OBJECT

private:
    KivoLogCapture m_log;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        KivoRoomEngine::registerMetaType();
        static_cast<KivoDovanEntry *>(QCoreApplication::instance())->initialize(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_log.contains("[AppEntry][KivoDovanEntry::onAppDCInitFinished] error code:0"), 15000);
    }

    void theJoinMakesNoMediaFilePlayer()
    {
        QTRY_VERIFY_WITH_TIMEOUT(KivoTestStart::homeWindow() && KivoTestStart::homeWindow()->isVisible(), 15000);
        QVERIFY(KivoTestStart::signInOnTheWindow(QString::fromLatin1(kMediaRoadMail), QString::fromLatin1(kMediaRoadPassword)));
        QString id;
        QString number;
        QVERIFY(KivoTestStart::scheduleOwnMeeting(QStringLiteral("Media road"), 60, 30, &id, &number));

        // The meeting's number typed into the join box, and the join button clicked.
        auto *home = KivoTestStart::homeWindow()->findChild<KivoConferenceHomeWindow *>();
        QVERIFY(home);
        auto *box = home->findChild<KivoListViewEditor *>(QStringLiteral("list_conference_history"));
        auto *join = home->findChild<KivoToolButton *>(QStringLiteral("btn_attend_history"));
        QVERIFY(box && join);
        QTRY_VERIFY_WITH_TIMEOUT(join->isVisible(), 5000);
        box->lineEdit()->setText(number);
        QTest::mouseClick(join, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mediaRoadRoom() && mediaRoadRoom()->number() == number, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(KivoTestStart::meetingWindow() && KivoTestStart::meetingWindow()->isLoaded(3), 15000);
        QWidget *view = KivoTestStart::meetingWindow()->mainView(false);
        QTRY_VERIFY_WITH_TIMEOUT(view && view->isVisible(), 15000);
        view->resize(1280, 800);
        QCOMPARE(mediaRoadScene(), QStringLiteral("purevideo"));

        // Prepared (the player was made ready) without a decoder or a media player of Qt or
        // GStreamer behind it.
        KivoMediaPlayer *player = mediaRoadEngine()->mediaPlayer();
        QVERIFY(player->isInitialized());
        QVERIFY(!player->findChild<KivoMediaDecoder *>());
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libgstmediaplayer")));
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libgstplayback")));
        QVERIFY(!m_log.contains(QStringLiteral("media file decoder made")));
    }

    void aVideoFileFromTheShareMenuIsShownAndPlayed()
    {
        const QString path = m_dir.filePath(QStringLiteral("clip.avi"));
        QList<QImage> pictures;
        for (int i = 0; i < 15; ++i)
            pictures.append(KivoRoomEngineMediaTesting::makeFrame(QSize(320, 180), i % 2 ? Qt::darkGreen : Qt::darkBlue));
        QVERIFY(kivoWriteTestAvi(path, pictures, 10));

        // The share menu's media file entry; the file dialog answers the file.
        KivoRoomWindow *frame = KivoTestStart::meetingWindow()->roomWindow();
        KivoToolBar *tools = frame->centralToolbar();
        KivoToolButton *share = tools ? tools->toToolButton(QStringLiteral("room_share")) : nullptr;
        QVERIFY(share && share->isVisible());
        share->click();
        QMenu *menu = tools->toolMenu(QStringLiteral("room_share"));
        QVERIFY(menu);
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 5000);
        QAction *media = nullptr;
        for (QAction *action : menu->actions())
            if (action->isVisible() && action->objectName() == QLatin1String("room_share__media_share"))
                media = action;
        QVERIFY(media);
        KivoUtilsTesting::enqueueFilesDialogAnswer({path});
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(media).center());

        // The room shares, the file is loaded paused at its start with its first picture, which
        // goes out on the member's sharing stream; the window shows the sharing scene.
        QTRY_VERIFY_WITH_TIMEOUT(mediaRoadRoom()->sharingState() != 0, 10000);
        KivoMediaPlayer *player = mediaRoadEngine()->mediaPlayer();
        QTRY_COMPARE_WITH_TIMEOUT(player->currentMediaFilePath(), path, 10000);
        QVERIFY(player->findChild<KivoMediaDecoder *>());
        // The first file of the process starts GStreamer (with a fresh home, its plugin registry
        // is made first).
        QTRY_VERIFY_WITH_TIMEOUT(!player->firstFrame().isNull(), 60000);
        QCOMPARE(player->resolution(), QSize(320, 180));
        QVERIFY(!player->isCurrentMediaFileAudioOnly());
        const QString self = mediaRoadRoom()->self()->id();
        KivoVideoSourceFactory *sources = KivoCoreService::instance()->roomService()->videoSourceFactory();
        QTRY_VERIFY_WITH_TIMEOUT(sources->isMediaFileSharingExistsOfUser(self), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(mediaRoadScene(), QStringLiteral("sharing"), 10000);
        const auto own = mediaRoadEngine()->streamManager()->queryUserStream(self, false);
        QVERIFY(own);
        QTRY_VERIFY_WITH_TIMEOUT(!own->latestFrame().isNull(), 10000);
        QCOMPARE(own->latestFrame().size(), QSize(320, 180));

        // Played with the media window's play button: its pictures go on to the end of the file.
        KivoSharingMediaWindow *window = nullptr;
        const auto mediaWindow = [&window] {
            for (QWidget *widget : QApplication::allWidgets())
                if (auto *media = qobject_cast<KivoSharingMediaWindow *>(widget))
                    window = media;
            return window != nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(mediaWindow(), 10000);
        auto *play = window->findChild<KivoToolButton *>(QStringLiteral("play_button"));
        QVERIFY(play && play->isEnabled());
        const quint64 before = own->deliveredFrameCount();
        play->click();
        QTRY_COMPARE_WITH_TIMEOUT(player->playState(), int(KivoMediaPlayer::kStatePlaying), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(own->deliveredFrameCount() >= before + 5, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(player->playState(), int(KivoMediaPlayer::kStateStopped), 10000);
        QVERIFY(qAbs(player->duration() - 1500) <= 100);
    }
};

int main(int argc, char *argv[])
{
    TestKivoMediaFileRoad test;
    return KivoTestStart::execOnProgram(&test, QStringLiteral("{rilo-test-media-file-road}"), kMediaRoadPassword, argc, argv);
}

#include "tst_kivomediafileroad.moc"
