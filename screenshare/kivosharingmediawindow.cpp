/*
 * Lays playback controls over the picture of a shared media file and ties them to play, progress,
 * volume and close actions passed in through setters. The actions carry the state both ways: a
 * control writes to its action's data or triggers it, and the action's change signals move the
 * controls, with signal blocking or a dropped connection to stop the echo. enableOperate chooses
 * between an operator, who gets the footer and centre button, and a viewer, who gets a thin
 * progress line and status texts. Call enableOperate(true) before setPlayAction, since the centre
 * button is bound only if operation is already enabled.
 */
#include "screenshare/kivosharingmediawindow.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoaudiowaveview.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowwatermark.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "video/kivovideosourceplayer.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char *const kModule = "MediaPlayer";

constexpr int kDefaultMinimumWidth = 320;
constexpr int kDefaultMinimumHeight = 180;
constexpr int kMinimumSide = 400;
constexpr int kFooterWidth = 460;
constexpr int kFooterHeight = 52;
constexpr int kFooterGap = 6;
constexpr int kFooterGapFullScreen = 70;
constexpr int kJumpSeconds = 15;
constexpr int kAutoHideTickMs = 100;
// Thirty ticks of 100 ms hide the footer after 3 seconds without mouse movement, before
// kivoScaledMs adjusts the tick length.
constexpr int kAutoHideTicks = 30;
constexpr int kDoubleClickMargin = 39;
constexpr int kTitlePressGapMs = 600;
constexpr int kTitlePressesForStatistics = 3;
constexpr int kMenuWidth = 140;
constexpr int kStatHeight = 24;

const char *const kCenterLabelSheet = "background:transparent;color:#85878b;font:28px;";
const char *const kTitleSheet = "#title_view { background: qlineargradient(x1:0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(0,0,0,0.6), stop: 1 rgba(0,0,0,0)); }";
const char *const kFooterSheet = "#footer_view { background-color:rgba(3,3,3, 0.8); border-radius:4px; }";
const char *const kCenterPlaySheet = "background:rgba(0,0,0,0.9);border-radius:36px;";
// The quality property of the strip picks its tint. A value outside 0 to 4 matches no selector and
// leaves the strip transparent.
const char *const kMediaStatSheet = "#stat_view { background: transparent; border: none; }"
                                    "#stat_view[quality='0'] { background-color: rgba(28, 201, 55, 0.3); }"
                                    "#stat_view[quality='1'] { background-color: rgba(252, 120, 2, 0.3); }"
                                    "#stat_view[quality='2'] { background-color: rgba(245, 67, 38, 0.3); }"
                                    "#stat_view[quality='3'] { background-color: rgba(163, 163, 163, 0.3); }"
                                    "#stat_view[quality='4'] { background-color: rgba(0, 0, 0, 0.3); }"
                                    "QLabel { background: transparent; border: none; color: #e6e6e6; font-size: 12px; }"
                                    "KivoToolButton { background: transparent; border: none; }";

QFrame *translucentRow(QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setAttribute(Qt::WA_TranslucentBackground);
    return row;
}

KivoToolButton *mediaButton(const QString &objectName, const QString &icon, QWidget *parent)
{
    auto *button = new KivoToolButton(icon, parent);
    button->setObjectName(objectName);
    button->setFixedSize(16, 16);
    return button;
}

// Style sheet selectors on dynamic properties are evaluated when a widget is polished, so a
// property change shows only after this unpolish and polish.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

KivoSharingMediaWindow::KivoSharingMediaWindow(QSharedPointer<KivoVideoSourceModel> source, QGraphicsScene *scene,
                                               bool watermark, QWidget *parent)
    : KivoSharingVideoWindow(source, scene, false, KivoUtils::WindowTitleBar, parent)
{
    // The window draws its own (hidden) title row over the picture; the frame's bar stays out.
    if (titleBar())
        titleBar()->hide();
    setProperty("type", QStringLiteral("media_player"));

    // The longer side of the minimum becomes 400 and the shorter one follows the picture's ratio,
    // rounded: 1920x1080 gives 400x225, 1080x1920 gives 225x400, and a square picture takes the
    // else branch for 400x400. An empty resolution keeps 320x180, which also avoids a division by
    // zero.
    QSize minimum(kDefaultMinimumWidth, kDefaultMinimumHeight);
    if (source) {
        const QSize resolution = source->resolution();
        if (!resolution.isNull() && !resolution.isEmpty()) {
            const double width = resolution.width();
            const double height = resolution.height();
            if (height / width > 1.0)
                minimum = QSize(int(width * kMinimumSide / height + 0.5), kMinimumSide);
            else
                minimum = QSize(kMinimumSide, int(height * kMinimumSide / width + 0.5));
        }
        // Read once here; onPlayActionToggled uses it to decide whether a wave view replaces the
        // placeholder.
        m_audioOnly = source->isAudioOnly();
    }
    setMinimumSize(minimum);

    m_centerLabel = new QLabel;
    m_centerLabel->setAlignment(Qt::AlignCenter);
    m_centerLabel->setStyleSheet(QString::fromLatin1(kCenterLabelSheet));
    if (KivoVideoSourcePlayer *view = player()) {
        view->setPlaceholderWidget(m_centerLabel);
        view->setTransparentBackground(true);
    }

    buildTitleBar();
    buildFooter();
    buildOverlays();
    if (watermark) {
        m_watermark = new KivoWindowWatermark(this);
        m_watermark->setMaxRowWidth(380);
        m_watermark->setRotateAngle(-10);
        m_watermark->setSpacing(320, 280);
    }
    // Has to come after the build methods, because it dereferences the buttons and jump actions
    // they create.
    retranslateUi();

    // Without tracking, Qt sends move events only while a button is pressed, and mouseMoveEvent
    // could not bring the footer back on plain movement.
    setMouseTracking(true);
    // Runs once control is back in the event loop, when the caller has had the chance to size the
    // window or embed it in a scene, both of which placeFooter depends on. With this as context
    // the call is dropped if the window dies first.
    QTimer::singleShot(0, this, [this]() { placeFooter(); });
}

KivoSharingMediaWindow::~KivoSharingMediaWindow()
{
    stopAutoHide();
}

void KivoSharingMediaWindow::buildTitleBar()
{
    m_titleView = new QFrame(this);
    m_titleView->setObjectName(QStringLiteral("title_view"));
    m_titleView->setStyleSheet(QString::fromLatin1(kTitleSheet));
    m_titleView->setFixedHeight(40);
    m_titleView->hide();

    m_titleLabel = new QLabel(m_titleView);
    m_titleLabel->setObjectName(QStringLiteral("title_label"));
    if (QSharedPointer<KivoVideoSourceModel> source = videoSource()) {
        m_titleLabel->setText(source->description());
        m_titleLabel->setToolTip(source->description());
    }
    // Lets eventFilter count quick presses on the title, which open the statistics strip.
    m_titleLabel->installEventFilter(this);

    m_closeButton = new KivoToolButton(QStringLiteral("general_close"), m_titleView);
    m_closeButton->setAttribute(Qt::WA_TranslucentBackground);
    m_closeButton->hide();

    auto *row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 6, 0);
    row->setSpacing(0);
    row->addWidget(m_titleLabel);
    row->addStretch();
    row->addSpacing(10);
    row->addWidget(m_closeButton);
    auto *bar = new QVBoxLayout(m_titleView);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addLayout(row);
    bar->addSpacing(6);
}

void KivoSharingMediaWindow::buildFooter()
{
    m_footer = new QFrame(this);
    m_footer->setObjectName(QStringLiteral("footer_view"));
    m_footer->setStyleSheet(QString::fromLatin1(kFooterSheet));
    m_footer->setFixedSize(kFooterWidth, kFooterHeight);
    // eventFilter tracks from here whether the cursor is over the footer, which holds off the
    // auto-hide.
    m_footer->installEventFilter(this);

    m_awaitRow = translucentRow(m_footer);
    auto *awaitLabel = new QLabel(kText_media_await_playing, m_awaitRow);
    awaitLabel->setObjectName(QStringLiteral("title_label"));
    auto *awaitLayout = new QHBoxLayout(m_awaitRow);
    awaitLayout->setSpacing(0);
    awaitLayout->setContentsMargins(0, 0, 0, 0);
    awaitLayout->addWidget(awaitLabel);
    awaitLayout->addStretch();
    m_awaitRow->hide();

    QFrame *buttonRow = translucentRow(m_footer);
    buttonRow->setFixedHeight(16);
    m_rewindButton = mediaButton(QStringLiteral("rewind_button"), QStringLiteral("media_rewind"), buttonRow);
    m_playButton = mediaButton(QStringLiteral("play_button"), QStringLiteral("media_play"), buttonRow);
    m_playButton->setCheckable(true);
    m_fastForwardButton =
        mediaButton(QStringLiteral("fast_forward_buttons"), QStringLiteral("media_fast_forward"), buttonRow);
    auto *buttons = new QHBoxLayout(buttonRow);
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addSpacing(17);
    buttons->addStretch();
    buttons->addWidget(m_rewindButton);
    buttons->addSpacing(20);
    buttons->addWidget(m_playButton);
    buttons->addSpacing(20);
    buttons->addWidget(m_fastForwardButton);
    buttons->addStretch();

    QFrame *progressRow = translucentRow(m_footer);
    progressRow->setFixedHeight(16);
    m_positionLabel = new QLabel(timeString(0), progressRow);
    m_positionLabel->setObjectName(QStringLiteral("time_label"));
    m_progressSlider = new QSlider(Qt::Horizontal, progressRow);
    m_progressSlider->setRange(0, 100);
    m_progressSlider->setFixedHeight(12);
    m_progressSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_durationLabel = new QLabel(timeString(0), progressRow);
    m_durationLabel->setObjectName(QStringLiteral("time_label"));
    m_volumeButton = mediaButton(QStringLiteral("volume_button"), QStringLiteral("media_sound"), progressRow);
    auto *progress = new QHBoxLayout(progressRow);
    progress->setSpacing(10);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(m_positionLabel);
    progress->addWidget(m_progressSlider);
    progress->addWidget(m_durationLabel);
    progress->addWidget(m_volumeButton);

    auto *footer = new QVBoxLayout(m_footer);
    footer->setSpacing(4);
    footer->setContentsMargins(10, 0, 10, 6);
    footer->addStretch();
    footer->addWidget(m_awaitRow);
    footer->addWidget(buttonRow);
    footer->addWidget(progressRow);

    // The jumps show as icons in the footer and as texts in the context menu.
    m_fastForwardAction = new QAction(this);
    // This action is shared with the context menu, so both places end in
    // onMenuFastForwardRequested and its check that operation is enabled.
    m_fastForwardAction->setProperty("icon_only", true);
    connect(m_fastForwardAction, &QAction::triggered, this, &KivoSharingMediaWindow::onMenuFastForwardRequested);
    m_fastForwardButton->attachAction(m_fastForwardAction, this);
    m_rewindAction = new QAction(this);
    m_rewindAction->setProperty("icon_only", true);
    connect(m_rewindAction, &QAction::triggered, this, &KivoSharingMediaWindow::onMenuFastBackwardRequested);
    m_rewindButton->attachAction(m_rewindAction, this);

    connect(m_progressSlider, &QSlider::valueChanged, this, &KivoSharingMediaWindow::onProgressSliderValueChanged);
    connect(m_volumeButton, &QAbstractButton::clicked, this, &KivoSharingMediaWindow::onVolumeSetterButtonClicked);
}

void KivoSharingMediaWindow::buildOverlays()
{
    // The popup is a child of the window and not of the footer, so hiding the footer does not hide
    // it; code that hides the footer must hide the popup too.
    m_volumePopup = new QFrame(this);
    m_volumePopup->setObjectName(QStringLiteral("banner_view"));
    m_volumePopup->setFixedSize(22, 84);
    m_volumeSlider = new QSlider(Qt::Vertical, m_volumePopup);
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setFixedSize(12, 72);
    auto *volumeRow = new QHBoxLayout;
    volumeRow->setContentsMargins(0, 0, 0, 0);
    volumeRow->setSpacing(0);
    volumeRow->addStretch();
    volumeRow->addWidget(m_volumeSlider);
    volumeRow->addStretch();
    auto *volume = new QVBoxLayout(m_volumePopup);
    volume->setContentsMargins(0, 0, 0, 0);
    volume->setSpacing(0);
    volume->addSpacing(6);
    volume->addLayout(volumeRow);
    volume->addSpacing(6);
    m_volumePopup->hide();
    connect(m_volumeSlider, &QSlider::valueChanged, this, &KivoSharingMediaWindow::onVolumeSliderValueChanged);

    m_progressLine = new QSlider(Qt::Horizontal, this);
    m_progressLine->setRange(0, 100);
    m_progressLine->setFixedHeight(2);
    // The line only displays the position. Being disabled, it takes no input and cannot seek.
    m_progressLine->setEnabled(false);
    m_progressLine->setProperty("simplified", QStringLiteral("true"));
    m_progressLine->hide();
    // Mirrors user-driven changes of the footer slider. Code that blocks the slider's signals
    // bypasses this link and has to set the line itself.
    connect(m_progressSlider, &QSlider::valueChanged, m_progressLine, &QSlider::setValue);

    m_waitingLabel = new QLabel(kText_media_await_playing, this);
    m_waitingLabel->setObjectName(QStringLiteral("title_label"));
    m_waitingLabel->adjustSize();
    m_waitingLabel->hide();

    m_pauseBox = new QFrame(this);
    m_pauseBox->setObjectName(QStringLiteral("pause_container"));
    m_pauseBox->setFixedHeight(40);
    m_pauseLabel = new QLabel(kText_media_pausing, m_pauseBox);
    m_pauseLabel->setObjectName(QStringLiteral("pause_label"));
    m_pauseLabel->setAttribute(Qt::WA_TranslucentBackground);
    auto *pause = new QHBoxLayout(m_pauseBox);
    pause->setContentsMargins(14, 0, 14, 0);
    pause->addWidget(m_pauseLabel);
    m_pauseBox->hide();

    m_centerPlayButton = new KivoToolButton(QStringLiteral("media_center_play"), this);
    m_centerPlayButton->setObjectName(QStringLiteral("center_play_btn"));
    m_centerPlayButton->setFixedSize(72, 72);
    m_centerPlayButton->setIconAlignment(Qt::AlignCenter);
    m_centerPlayButton->setStyleSheet(QString::fromLatin1(kCenterPlaySheet));
    m_centerPlayButton->hide();

    m_statView = new QFrame(this);
    m_statView->setObjectName(QStringLiteral("stat_view"));
    // close() would delete the strip, whereas its own button below only hides it, so that title
    // presses can open it again.
    m_statView->setAttribute(Qt::WA_DeleteOnClose);
    m_statView->setProperty("quality", 4);
    m_statView->setStyleSheet(QString::fromLatin1(kMediaStatSheet));
    m_statLabel = new QLabel(m_statView);
    auto *statClose = new KivoToolButton(QStringLiteral("general_close"), m_statView);
    auto *stat = new QHBoxLayout(m_statView);
    stat->setSpacing(2);
    stat->setContentsMargins(5, 0, 5, 0);
    stat->addWidget(m_statLabel);
    stat->addStretch();
    stat->addWidget(statClose);
    m_statView->hide();
    connect(statClose, &QAbstractButton::clicked, this, [this]() {
        if (m_statView)
            m_statView->hide();
        // Reverses the hiding done in eventFilter when the strip opened. The window's close button
        // comes back only if it has an enabled action.
        QAction *close = m_closeButton->defaultAction();
        if (close && close->isEnabled())
            m_closeButton->show();
    });
}

// Formats seconds as hh:mm:ss within one day, so 3661 gives 01:01:01 and 90061 gives the same.
QString KivoSharingMediaWindow::timeString(int seconds)
{
    // The second modulo brings negative input into range, because % keeps the sign in C++: -1
    // becomes 86399 and reads 23:59:59.
    const int inDay = ((seconds % 86400) + 86400) % 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(inDay / 3600, 2, 10, QLatin1Char('0'))
        .arg(inDay / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(inDay % 60, 2, 10, QLatin1Char('0'));
}

// Switches between operator and viewer mode. The operator gets the footer with a fresh auto-hide
// countdown; the viewer gets the progress line instead, and no timer runs.
void KivoSharingMediaWindow::enableOperate(bool enabled)
{
    KIVO_LOG(kModule, "[%s][%s] enabled: %d", int(enabled));
    m_operationEnabled = enabled;
    // The filter closes the volume popup on focus loss. Enabling twice is harmless, since Qt keeps
    // one entry per filter object.
    if (enabled)
        m_volumeSlider->installEventFilter(this);
    else
        m_volumeSlider->removeEventFilter(this);
    m_progressSlider->setEnabled(enabled);
    m_progressSlider->setProperty("simplified", enabled ? QStringLiteral("false") : QStringLiteral("true"));
    // The simplified property has just changed, and the style sheet picks it up only on a new
    // polish.
    repolish(m_progressSlider);
    QAction *play = m_playButton->defaultAction();
    // The centre button means paused, so it shows while the play action is unchecked. With no
    // action bound yet it shows as well.
    m_centerPlayButton->setVisible(enabled && (!play || !play->isChecked()));
    if (enabled) {
        m_footer->show();
        restartAutoHide();
    } else {
        m_footer->hide();
        stopAutoHide();
        m_progressLine->show();
        m_volumePopup->hide();
    }
    placeFooter();
}

void KivoSharingMediaWindow::setCenterText(const QString &text)
{
    if (m_centerLabel)
        m_centerLabel->setText(text);
}

// Binds the close button and copies the action's visibility and enabled state. A null action
// unbinds and hides the button.
void KivoSharingMediaWindow::setCloseAction(QAction *action)
{
    m_closeButton->attachAction(action, this);
    m_closeButton->setToolTip(kText_close);
    if (!action) {
        m_closeButton->hide();
        return;
    }
    m_closeButton->setVisible(action->isVisible());
    m_closeButton->setEnabled(action->isEnabled());
    // The button is the context object, so the handler goes with it, and the captured pointer is
    // never used after the button is destroyed.
    connect(action, &QObject::destroyed, m_closeButton, [button = m_closeButton]() {
        button->attachAction(static_cast<QAction *>(nullptr));
    });
}

bool KivoSharingMediaWindow::isPlayBound() const
{
    return m_playButton->defaultAction() != nullptr;
}

// Binds the play action, whose checked state means playing, and brings all dependent views in line
// with it. A null action unbinds and hides the footer button.
void KivoSharingMediaWindow::setPlayAction(QAction *action)
{
    // Drops the toggled, changed and destroyed handlers of the previous action in one go, so that
    // it can no longer drive this window.
    if (m_playAction)
        disconnect(m_playAction, nullptr, this, nullptr);
    m_playAction = action;
    m_playButton->attachAction(action, this);
    if (!action) {
        m_playButton->hide();
        return;
    }
    connect(action, &QObject::destroyed, this, [this](QObject *object) {
        KIVO_LOG(kModule, "[%s][%s] [destroyed] play action: %p", static_cast<void *>(object));
        for (KivoToolButton *button : {m_playButton, m_centerPlayButton}) {
            // Only a button left without an action is reset; one that has been bound to another
            // action in the meantime keeps it.
            if (!button->defaultAction())
                button->attachAction(static_cast<QAction *>(nullptr));
        }
    });
    connect(action, &QAction::toggled, this, &KivoSharingMediaWindow::onPlayActionToggled);
    const bool checked = action->isChecked();
    // toggled fires only on a change, so the current state has to be applied by hand once.
    onPlayActionToggled(checked);
    m_playButton->setVisible(action->isVisible());
    m_playButton->setEnabled(action->isEnabled());
    applyPlayTooltip(checked);
    if (!m_operationEnabled) {
        // For a viewer, an unchecked action at binding time is shown as waiting for playback to
        // begin. With the footer hidden, the separate label carries that text instead of the
        // footer row.
        m_awaitRow->setVisible(!checked);
        placeFooter();
        if (m_footer->isHidden() && !checked)
            m_waitingLabel->show();
    }
    // onPlayActionToggled above shows the pause tip to a viewer when the action is unchecked.
    // Nothing has been paused at this point, so the tip is taken away and appears only from a
    // later toggle.
    m_pauseBox->hide();
    if (m_operationEnabled) {
        m_centerPlayButton->attachAction(action, this);
        m_centerPlayButton->setVisible(!checked);
        // A bound button follows every change of its action; the centre one still only shows
        // while paused.
        connect(action, &QAction::changed, this, [this]() {
            // The handler stays connected after operation is disabled, so it checks the mode and
            // that the centre button still belongs to this action.
            if (m_operationEnabled && m_playAction && m_centerPlayButton->defaultAction() == m_playAction)
                m_centerPlayButton->setVisible(!m_playAction->isChecked());
        });
    }
}

void KivoSharingMediaWindow::applyPlayTooltip(bool checked)
{
    m_playButton->setToolTip(checked ? kText_pause : kText_media_play);
}

// Keeps at most one connection to the progress action's changed signal. The stored handle lets
// onProgressSliderValueChanged cut just this link and leave the destroyed handler in place.
void KivoSharingMediaWindow::watchProgressAction()
{
    disconnect(m_progressChanged);
    if (m_progressAction)
        m_progressChanged = connect(m_progressAction, &QAction::changed, this,
                                    &KivoSharingMediaWindow::onProgressActionDataChanged);
}

// Takes the position in milliseconds from the action's data. The slider clamps to its current
// range, 0 to 100 until a maximum is set, so set the maximum first: otherwise a position of 250
// seconds lands on 100.
void KivoSharingMediaWindow::setProgressAction(QAction *action)
{
    if (action == m_progressAction)
        return;
    if (m_progressAction)
        disconnect(m_progressAction, nullptr, this, nullptr);
    m_progressAction = action;
    m_progressSlider->setVisible(action != nullptr);
    if (!action)
        return;
    const int seconds = action->data().toInt() / 1000;
    {
        // An unblocked setValue would run onProgressSliderValueChanged and write the position back
        // rounded to whole seconds, turning 65400 ms into 65000.
        const QSignalBlocker blocker(m_progressSlider);
        m_progressSlider->setValue(seconds);
    }
    // The blocked signal did not reach the line, so it is set separately.
    m_progressLine->setValue(seconds);
    m_positionLabel->setText(timeString(seconds));
    connect(action, &QObject::destroyed, this, [this]() { disconnect(m_progressChanged); });
    watchProgressAction();
}

void KivoSharingMediaWindow::setProgressMaxAction(QAction *action)
{
    if (action == m_progressMaxAction)
        return;
    if (m_progressMaxAction)
        disconnect(m_progressMaxAction, nullptr, this, nullptr);
    m_progressMaxAction = action;
    if (!action)
        return;
    setProgressMaxValue(int(action->data().toUInt()));
    connect(action, &QAction::changed, this, &KivoSharingMediaWindow::onProgressMaxActionDataChanged);
}

// Whole seconds are the unit of both sliders, and the remainder is cut: 65999 ms gives a range of
// 0 to 65 and the text 00:01:05.
void KivoSharingMediaWindow::setProgressMaxValue(int msecs)
{
    const int seconds = msecs / 1000;
    KIVO_LOG(kModule, "[%s][%s] max value msecs: %d, secs:%d", msecs, seconds);
    // Signals are not blocked here. If the new range ends below the current value, Qt clamps the
    // slider and emits valueChanged, and the clamped position is written to the progress action.
    m_progressSlider->setRange(0, seconds);
    m_progressLine->setRange(0, seconds);
    m_durationLabel->setText(timeString(seconds));
}

// Loads the slider from the action's data without writing back, then starts unmuted with that
// volume as the one to restore.
void KivoSharingMediaWindow::setVolumeAction(QAction *action)
{
    if (action == m_volumeAction)
        return;
    if (m_volumeAction)
        disconnect(m_volumeAction, nullptr, this, nullptr);
    m_volumeAction = action;
    if (!action || !m_volumeSlider)
        return;
    const int volume = action->data().toInt();
    KIVO_LOG(kModule, "[%s][%s] init volume slider by action value: %d", volume);
    {
        const QSignalBlocker blocker(m_volumeSlider);
        m_volumeSlider->setValue(volume);
    }
    // Read back from the slider and not from the action, so the saved volume is within 0 to 100
    // even if the action held more.
    m_savedVolume = m_volumeSlider->value();
    m_muted = false;
}

// Moves the slider within its range and lets its valueChanged signal do the seek. At 65 of 70
// seconds a jump of 15 stops at 70; at 5 seconds a jump of -15 stops at 0.
void KivoSharingMediaWindow::setProgressOffset(int seconds)
{
    const int value = qBound(m_progressSlider->minimum(), m_progressSlider->value() + seconds,
                             m_progressSlider->maximum());
    if (value != m_progressSlider->value())
        m_progressSlider->setValue(value);
}

void KivoSharingMediaWindow::setVolumeOffset(int step)
{
    const int value = qBound(m_volumeSlider->minimum(), m_volumeSlider->value() + step, m_volumeSlider->maximum());
    if (value != m_volumeSlider->value())
        m_volumeSlider->setValue(value);
}

void KivoSharingMediaWindow::setFullScreenAction(QAction *)
{
}

void KivoSharingMediaWindow::setRepeatAction(QAction *)
{
}

KivoWindowWatermark *KivoSharingMediaWindow::watermark() const
{
    return m_watermark;
}

void KivoSharingMediaWindow::retranslateUi()
{
    KivoSharingVideoWindow::retranslateUi();
    m_fastForwardAction->setText(kText_play_fast_forward);
    m_rewindAction->setText(kText_play_rewind);
    applyPlayTooltip(m_playAction && m_playAction->isChecked());
    m_closeButton->setToolTip(kText_close);
    m_volumeButton->setToolTip(kText_volume_adjust);
}

// Updates icon, tooltip and overlays for playing (checked) or paused. A viewer sees the pause tip,
// an operator the centre button. setPlayAction also calls it directly, so it must work without a
// preceding change.
void KivoSharingMediaWindow::onPlayActionToggled(bool checked)
{
    QString text = QStringLiteral("checked: %1, operationEnabled: %2, ").arg(int(checked)).arg(int(m_operationEnabled));
    KivoVideoSourcePlayer *view = player();
    // Audio has no picture, so the wave view takes the placeholder's place once playback starts,
    // and a new one is made on each start.
    if (m_audioOnly && checked && view) {
        // deleteLater keeps the old placeholder alive until control returns to the event loop, by
        // which time the view has been given the new one.
        if (QWidget *old = view->placeholderWidget())
            old->deleteLater();
        view->setPlaceholderWidget(new KivoAudioWaveView);
        view->setPlaceholderRaised(true);
        view->viewport()->update();
    }
    if (!m_operationEnabled) {
        if (checked) {
            m_awaitRow->hide();
            text += QStringLiteral("hide play pending tipview && ");
            placeFooter();
        }
        m_pauseBox->setVisible(!checked);
        text += QStringLiteral("%1 pause tip && ").arg(checked ? QStringLiteral("hide") : QStringLiteral("show"));
    } else {
        m_centerPlayButton->setVisible(!checked);
    }
    if (checked) {
        m_waitingLabel->hide();
        text += QStringLiteral("hide simplified tip");
    }
    applyPlayTooltip(checked);
    m_playButton->setIconName(checked ? QStringLiteral("media_pause") : QStringLiteral("media_play"));
    KIVO_LOG(kModule, "[%s][%s] %s", text.toUtf8().constData());
}

// Common path for slider drags, setVolumeOffset and the mute menu item: it stores the volume in
// the action and picks the icon. Without a volume action it changes nothing.
void KivoSharingMediaWindow::onVolumeSliderValueChanged(int value)
{
    if (!m_volumeAction)
        return;
    KIVO_LOG(kModule, "[%s][%s] value: %d", value);
    // While muted, the slider's move to 0 must not overwrite the volume that unmuting restores.
    if (!m_muted)
        m_savedVolume = value;
    // Raising the slider by hand ends the mute, so the context menu offers muting again.
    if (value > 0)
        m_muted = false;
    m_volumeAction->setData(value);
    m_volumeButton->setIconName(value > 0 ? QStringLiteral("media_sound") : QStringLiteral("media_mute"));
}

// Turns a slider change into a seek by storing milliseconds in the action: 65 becomes 65000.
void KivoSharingMediaWindow::onProgressSliderValueChanged(int value)
{
    if (!m_progressAction || !m_progressSlider)
        return;
    // setData emits changed, which would lead straight into onProgressActionDataChanged. With the
    // slider at its maximum, that method would throw the position back to 0, so the link is cut
    // for the write and restored afterwards.
    disconnect(m_progressChanged);
    m_progressAction->setData(value * 1000);
    m_positionLabel->setText(timeString(value));
    watchProgressAction();
}

// Follows position updates coming from the action and moves slider, line and time text without
// writing back.
void KivoSharingMediaWindow::onProgressActionDataChanged()
{
    // sender() is null when the method is called directly and not through a signal; the stored
    // action serves then.
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        action = m_progressAction;
    if (!action)
        return;
    int seconds = action->data().toInt() / 1000;
    {
        const QSignalBlocker blocker(m_progressSlider);
        // Reaching the end shows as the start again: with a range of 0 to 65, a position of 65000
        // ms gives 0. A range of 0 to 0 therefore keeps the display at 0.
        if (seconds >= m_progressSlider->maximum())
            seconds = 0;
        m_progressSlider->setValue(seconds);
        m_progressLine->setValue(seconds);
        m_positionLabel->setText(timeString(seconds));
    }
    // The statistics have no timer of their own and refresh with the progress updates.
    updateStatistics();
}

// The text is refreshed even while the strip is hidden, so it is current when opened. The tint
// waits until the strip is shown.
void KivoSharingMediaWindow::updateStatistics()
{
    KivoVideoSourcePlayer *view = player();
    QSharedPointer<KivoVideoSourceModel> source = view ? view->source() : QSharedPointer<KivoVideoSourceModel>();
    if (!source || !m_statView)
        return;
    const QString detail = source->qualityDetail();
    m_statLabel->setText(detail);
    m_statLabel->setToolTip(detail);
    if (m_statView->isHidden())
        return;
    const QString quality = QStringLiteral("%1").arg(source->quality());
    // Compared as text, since the property starts as the number 4 and holds strings later. The
    // check spares a repolish on each progress update.
    if (m_statView->property("quality").toString() != quality) {
        m_statView->setProperty("quality", quality);
        repolish(m_statView);
        m_statView->repaint();
    }
}

void KivoSharingMediaWindow::onProgressMaxActionDataChanged()
{
    if (m_progressMaxAction)
        setProgressMaxValue(int(m_progressMaxAction->data().toUInt()));
}

// Toggles the popup and centres it directly above the volume button.
void KivoSharingMediaWindow::onVolumeSetterButtonClicked()
{
    if (m_volumePopup->isVisible()) {
        m_volumePopup->hide();
        return;
    }
    const QPoint button = m_volumeButton->mapTo(this, QPoint(0, 0));
    // A button 16 wide at x 420 and a popup 22 wide give 420 + 8 - 11 = 417.
    const int x = button.x() + int(m_volumeButton->width() * 0.5) - int(m_volumePopup->width() * 0.5);
    m_volumePopup->move(x, button.y() - m_volumePopup->height());
    m_volumePopup->show();
    m_volumePopup->raise();
    // The popup closes when the slider loses focus, which can happen only if it had the focus
    // first.
    m_volumeSlider->setFocus();
}

void KivoSharingMediaWindow::onFullScreenActionToggled(bool)
{
}

void KivoSharingMediaWindow::onMenuPlayRequested()
{
    // Checked again here because operation may be disabled while the context menu is still open.
    if (!m_operationEnabled)
        return;
    if (QAction *play = m_playButton->defaultAction())
        play->trigger();
}

void KivoSharingMediaWindow::onMenuFastForwardRequested()
{
    if (m_operationEnabled)
        setProgressOffset(kJumpSeconds);
}

void KivoSharingMediaWindow::onMenuFastBackwardRequested()
{
    if (m_operationEnabled)
        setProgressOffset(-kJumpSeconds);
}

// Mutes by moving the slider to 0 and unmutes by moving it back, so the action and icon follow
// through onVolumeSliderValueChanged. From 40, muting stores 0 in the action and keeps 40 as the
// saved volume; unmuting returns to 40.
void KivoSharingMediaWindow::onMenuMuteRequested()
{
    if (!m_operationEnabled || !m_volumeSlider)
        return;
    const bool wasMuted = m_muted;
    // Has to flip before setValue, because the slider's handler reads the flag to decide whether
    // to save the new value.
    m_muted = !m_muted;
    m_volumeSlider->setValue(wasMuted ? m_savedVolume : 0);
}

void KivoSharingMediaWindow::onMenuFullScreenRequested()
{
}

void KivoSharingMediaWindow::onMenuCloseRequested()
{
    if (!m_operationEnabled)
        return;
    if (QAction *close = m_closeButton->defaultAction())
        close->trigger();
}

// Centres the footer near the bottom edge. In a window of 800x600 it goes to x 170 and y 542, or y
// 478 when the host is full screen.
void KivoSharingMediaWindow::placeFooter()
{
    int gap = kFooterGap;
    // The window can be embedded in a graphics scene. Full screen is then a state of the top-level
    // window around the scene's first view, not of this widget.
    if (QGraphicsProxyWidget *proxy = graphicsProxyWidget()) {
        QGraphicsScene *scene = proxy->scene();
        if (scene && !scene->views().isEmpty() && scene->views().first()->window()->isFullScreen())
            gap = kFooterGapFullScreen;
    }
    m_footer->move((width() - m_footer->width()) / 2, height() - gap - m_footer->height());
    if (m_footer->isVisible())
        m_footer->raise();
}

// Stopping first ensures that a single timer runs, however often this is called.
void KivoSharingMediaWindow::restartAutoHide()
{
    stopAutoHide();
    m_autoHideTicks = 0;
    m_autoHideTimer = startTimer(kivoScaledMs(kAutoHideTickMs), Qt::CoarseTimer);
}

void KivoSharingMediaWindow::stopAutoHide()
{
    // An id of 0 stands for no running timer.
    if (m_autoHideTimer)
        killTimer(m_autoHideTimer);
    m_autoHideTimer = 0;
}

bool KivoSharingMediaWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_footer) {
        // Hide counts as leaving. Otherwise a footer hidden under the cursor could leave the flag
        // set, and the countdown would keep being reset.
        if (event->type() == QEvent::Enter)
            m_cursorOverFooter = true;
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            m_cursorOverFooter = false;
    } else if (watched == m_volumeSlider) {
        if (event->type() == QEvent::FocusOut)
            m_volumePopup->hide();
    } else if (watched == m_titleLabel && event->type() == QEvent::MouseButtonPress) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Counts follow-up presses, each less than 600 ms after the one before. Press events at 0,
        // 500 and 1000 ms give counts 0, 1 and 2, and the third opens the strip; a longer pause
        // starts over.
        if (now - m_lastTitlePress < kTitlePressGapMs)
            ++m_titlePressCount;
        else
            m_titlePressCount = 0;
        m_lastTitlePress = now;
        if (m_titlePressCount + 1 >= kTitlePressesForStatistics && m_statView && m_statView->isHidden()) {
            m_titlePressCount = 0;
            m_statView->show();
            m_statView->raise();
            // The strip has a close button of its own; its handler brings this one back.
            m_closeButton->hide();
        }
    }
    return KivoSharingVideoWindow::eventFilter(watched, event);
}

void KivoSharingMediaWindow::timerEvent(QTimerEvent *event)
{
    // Timers started elsewhere in the class hierarchy arrive here too and must reach the base
    // class.
    if (event->timerId() != m_autoHideTimer) {
        KivoSharingVideoWindow::timerEvent(event);
        return;
    }
    if (m_cursorOverFooter) {
        m_autoHideTicks = 0;
        return;
    }
    if (++m_autoHideTicks < kAutoHideTicks)
        return;
    m_autoHideTicks = 0;
    m_progressLine->show();
    m_progressLine->raise();
    // isHidden looks at the row's own state, whatever its parents do. If the footer's waiting text
    // was on, the label takes over as the footer goes.
    if (!m_awaitRow->isHidden())
        m_waitingLabel->show();
    m_footer->hide();
    m_volumePopup->hide();
    // No ticks are needed while the footer is hidden; mouseMoveEvent starts the timer again.
    stopAutoHide();
}

// Movement restarts the countdown and, if the footer is hidden, swaps it back in for the progress
// line and waiting label. Viewers have no footer, so nothing happens for them.
void KivoSharingMediaWindow::mouseMoveEvent(QMouseEvent *event)
{
    KivoSharingVideoWindow::mouseMoveEvent(event);
    if (!m_operationEnabled)
        return;
    m_autoHideTicks = 0;
    if (m_footer->isHidden()) {
        m_progressLine->hide();
        m_waitingLabel->hide();
        m_footer->show();
        placeFooter();
        restartAutoHide();
    }
}

void KivoSharingMediaWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    KivoSharingVideoWindow::mouseDoubleClickEvent(event);
    if (m_operationEnabled && isPlayBound()) {
        // Leaves out strips at the top and bottom, where the title row and footer sit: at a height
        // of 300 only rows 39 to 260 toggle playback.
        const QRect area = rect().adjusted(0, kDoubleClickMargin, 0, -kDoubleClickMargin);
        if (area.contains(event->pos())) {
            KIVO_LOG(kModule, "[%s][%s] trigger play action by double click");
            m_playButton->defaultAction()->trigger();
        }
    }
    event->accept();
}

void KivoSharingMediaWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted before the checks, so the event does not travel on to a parent even when no menu
    // opens.
    event->accept();
    if (!m_operationEnabled || !isPlayBound())
        return;
    // The menu has no parent and relies on delete-on-close to be freed.
    auto *menu = new KivoMenu;
    menu->setDeleteOnClose(true);
    menu->setMenuWidth(kMenuWidth);
    QAction *play = m_playButton->defaultAction();
    // The text is fixed when the menu opens, so the item is created anew each time. Triggering it
    // goes through onMenuPlayRequested to the bound action.
    QAction *playItem = menu->addAction(play->isChecked() ? kText_pause : kText_media_play);
    connect(playItem, &QAction::triggered, this, &KivoSharingMediaWindow::onMenuPlayRequested);
    menu->addSeparator();
    menu->addAction(m_fastForwardAction);
    menu->addAction(m_rewindAction);
    menu->addSeparator();
    QAction *muteItem = menu->addAction(m_muted ? kText_cancel_mute : kText_mute);
    connect(muteItem, &QAction::triggered, this, &KivoSharingMediaWindow::onMenuMuteRequested);
    if (m_closeButton->defaultAction()) {
        menu->addSeparator();
        QAction *closeItem = menu->addAction(kText_end_share_opened_file);
        connect(closeItem, &QAction::triggered, this, &KivoSharingMediaWindow::onMenuCloseRequested);
    }
    menu->popupAt(QCursor::pos());
}

// The overlays are placed by hand and belong to no layout, so each one has to be positioned here.
// The 1-pixel offsets keep the strips inside the window's edge.
void KivoSharingMediaWindow::resizeEvent(QResizeEvent *event)
{
    KivoSharingVideoWindow::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_titleView->move(1, 1);
    m_titleView->setFixedWidth(w - 2);
    placeFooter();
    m_pauseBox->adjustSize();
    m_pauseBox->move((w - m_pauseBox->width()) / 2, (h - m_pauseBox->height()) / 2);
    m_centerPlayButton->move((w - m_centerPlayButton->width()) / 2, (h - m_centerPlayButton->height()) / 2);
    m_progressLine->move(1, h - 1 - m_progressLine->height());
    m_progressLine->setFixedWidth(w - 2);
    m_waitingLabel->adjustSize();
    // Sits 10 pixels above the progress line, after adjustSize has settled the height used here.
    m_waitingLabel->move(10, h - 1 - m_progressLine->height() - m_waitingLabel->height() - 10);
    if (m_statView) {
        m_statView->move(1, m_titleView->geometry().bottom());
        m_statView->setFixedSize(w - 2, kStatHeight);
    }
}

void KivoSharingMediaWindow::showEvent(QShowEvent *event)
{
    KivoSharingVideoWindow::showEvent(event);
    // The footer reports itself visible only once the window is shown, so this is the first call
    // that can also raise it, and it picks up a full-screen state that changed in the meantime.
    placeFooter();
}
