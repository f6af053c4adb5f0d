/*
 * Tool bar with an exit button and a share button, both driven by actions the owner attaches. The
 * share action's data carries the sharing state, and each change of the action passes through
 * onShareButtonChanged, which sets the label, colour, spinner and size. A second button stacked
 * over the share button takes the clicks while sharing is not allowed and reports a denial
 * instead.
 */
#include "screenshare/kivoscreenshotpublishtoolbar.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const char *const kModule = "Screenshot";
const char kPublishingProperty[] = "publishing";
constexpr int kPublishButtonWidth = 148;

// The tool bar lies on whatever is being shared, bright or dark: it carries its own opaque plate
// (the look of the desktop sharing tool bar) so that its texts stay readable over any content.
QString publishToolBarStyleSheet()
{
    // The colour is fixed into the text when the constructor builds it; #2f7df6 is passed as the
    // fallback.
    const QString dominant =
        KivoThemer::instance()->themeColor(QStringLiteral("$clr_dominant"), QColor(QStringLiteral("#2f7df6"))).name();
    return QStringLiteral("QFrame#maintools_container { background: #ffffff; border: 1px solid #dfe3e8;"
                          " border-radius: 8px; }"
                          "QFrame#line { background: #dfe3e8; border: none; }"
                          "KivoToolButton { background: transparent; border: none; color: #1f2329; }"
                          "KivoToolButton:hover { background: #f2f3f5; }"
                          "KivoToolButton#share_button { color: %1; font-weight: bold; }"
                          "KivoToolButton#share_button[publishing=\"true\"] { color: #ea4328; }"
                          "KivoToolButton#share_button:disabled { color: #8f959e; }")
        .arg(dominant);
}

KivoToolButton *publishToolBarButton(QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    button->setFixedWidth(kPublishButtonWidth);
    return button;
}

} // namespace

KivoScreenshotPublishToolBar::KivoScreenshotPublishToolBar(QWidget *parent)
    : KivoWidget(QStringLiteral("screenshot_toolbar"), parent)
{
    m_container = new QFrame(this);
    m_container->setObjectName(QStringLiteral("maintools_container"));
    // Two buttons of 148 and the line of 1 make 297.
    m_container->setFixedSize(297, 36);
    setStyleSheet(publishToolBarStyleSheet());

    m_exitButton = publishToolBarButton(m_container);
    m_exitButton->setObjectName(QStringLiteral("exit_button"));
    m_exitButton->setText(QString());

    m_line = new QFrame(m_container);
    m_line->setObjectName(QStringLiteral("line"));
    m_line->setFrameShape(QFrame::VLine);
    m_line->setFrameShadow(QFrame::Plain);
    m_line->setFixedSize(1, 22);

    m_shareButton = publishToolBarButton(m_container);
    m_shareButton->setObjectName(QStringLiteral("share_button"));
    // Kept as a string because the style sheet and retranslateUi both compare it with the text
    // "true".
    m_shareButton->setProperty(kPublishingProperty, QStringLiteral("false"));
    connect(m_shareButton, &KivoToolButton::maskClicked, this, &KivoScreenshotPublishToolBar::shareButtonMaskClicked);

    m_guardButton = publishToolBarButton(m_container);
    // Takes the click in place of the share button, so the share action is not triggered and the
    // owner gets the text to show.
    connect(m_guardButton, &QAbstractButton::clicked, this, [this]() {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] [clicked] filter share button is clicked, can NOT start right now");
        emit sigOperationDenied(kText_screen_sharing_failure_region_invalid);
    });

    m_buttonStack = new QStackedLayout;
    // StackAll keeps both buttons shown with the current one on top, so the share button stays in
    // place beneath the guard. The guard starts on top: sharing is denied until
    // setShareAllowed(true).
    m_buttonStack->setStackingMode(QStackedLayout::StackAll);
    m_buttonStack->setSpacing(0);
    m_buttonStack->setContentsMargins(0, 0, 0, 0);
    m_buttonStack->addWidget(m_shareButton);
    m_buttonStack->addWidget(m_guardButton);
    m_buttonStack->setCurrentWidget(m_guardButton);

    auto *containerLayout = new QHBoxLayout(m_container);
    containerLayout->setSpacing(0);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->addWidget(m_exitButton);
    containerLayout->addWidget(m_line);
    containerLayout->addLayout(m_buttonStack);

    m_spinner = new KivoSpinner(m_shareButton, true, true);
    m_spinner->setLineWidth(2);
    m_spinner->setLineLength(4);
    m_spinner->setInnerRadius(4);
    m_spinner->setRoundness(30.0);
    m_spinner->setNumberOfLines(8);
    m_spinner->setMinimumTrailOpacity(10.0);
    m_spinner->setTrailFadePercentage(30.0);
    m_spinner->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container);

    hide();
    adjustSize();
    KIVO_LOG(kModule, "[%s][%s] construct");
}

KivoScreenshotPublishToolBar::~KivoScreenshotPublishToolBar()
{
    KIVO_LOG(kModule, "[%s][%s] destruct");
}

void KivoScreenshotPublishToolBar::setExitAction(QAction *action)
{
    // The texts are set again after attaching, so the tool bar's own labels win over any text the
    // action brings.
    m_exitButton->attachAction(action, nullptr);
    retranslateUi();
}

void KivoScreenshotPublishToolBar::setShareAction(QAction *action)
{
    // The old action is cut off first, so it can no longer drive the button, and setting the same
    // action twice does not connect it twice.
    if (m_shareAction)
        disconnect(m_shareAction, &QAction::changed, this, &KivoScreenshotPublishToolBar::onShareButtonChanged);
    m_shareButton->attachAction(action, nullptr);
    m_shareAction = action;
    if (action)
        connect(action, &QAction::changed, this, &KivoScreenshotPublishToolBar::onShareButtonChanged);
    retranslateUi();
}

void KivoScreenshotPublishToolBar::setShareAllowed(bool allowed)
{
    m_buttonStack->setCurrentWidget(allowed ? m_shareButton : m_guardButton);
    m_container->adjustSize();
    adjustSize();
}

void KivoScreenshotPublishToolBar::enableShareMask(bool on)
{
    m_shareButton->enableMask(on);
}

void KivoScreenshotPublishToolBar::retranslateUi()
{
    m_exitButton->setText(kText_exit);
    // Reads the property, not the action, so the property must be up to date before this is
    // called.
    const bool publishing = m_shareButton->property(kPublishingProperty).toString() == QLatin1String("true");
    m_shareButton->setText(publishing ? kText_stop_screen_share : kText_screen_sharing_tool_begin);
}

// Data 0 means sharing runs (stop button), 2 means a change is under way (spinner, button
// disabled), and other values show the start button. Without an action the state counts as 1.
void KivoScreenshotPublishToolBar::onShareButtonChanged()
{
    QAction *action = m_shareButton->defaultAction();
    const int state = action ? action->data().toInt() : 1;
    // Read before the property is overwritten, since state 2 also writes "false" and the way back
    // would be lost.
    const QString previous = m_shareButton->property(kPublishingProperty).toString();

    m_shareButton->setProperty(kPublishingProperty, state == 0 ? QStringLiteral("true") : QStringLiteral("false"));
    // A style sheet does not re-evaluate property selectors by itself; polishing again applies the
    // new colour.
    m_shareButton->style()->unpolish(m_shareButton);
    m_shareButton->style()->polish(m_shareButton);
    m_shareButton->update();

    if (state == 2) {
        m_shareButton->setText(QString());
        m_shareButton->setEnabled(false);
        // The spinner takes the colour of the label it replaces: going from 1 to 2 gives the theme
        // colour, from 0 to 2 the red of the stop button.
        if (previous == QLatin1String("false"))
            m_spinner->setColor(QColor(KivoThemer::instance()->themeItem(QStringLiteral("$clr_dominant")).toString()));
        else
            m_spinner->setColor(QColor(QStringLiteral("#ea4328")));
        m_spinner->show();
        m_spinner->start();
        KIVO_LOG(kModule, "[%s][%s] screen sharing state: %d, show loading", state);
        // Leaves the button disabled and without text until a later change brings another state.
        return;
    }

    m_spinner->stop();
    m_spinner->hide();
    retranslateUi();
    m_shareButton->setEnabled(true);
    KIVO_LOG(kModule, "[%s][%s] screen sharing state: %d, hide loading, show %s", state,
             state != 0 ? "start button" : "stop button and hide quit button");
    // Once sharing runs, the exit button and line are hidden, and no later state here shows them
    // again.
    if (state == 0 && m_exitButton) {
        m_line->hide();
        m_exitButton->hide();
        m_container->adjustSize();
        // The fixed width from the constructor would hold the container at 297, so it is set to
        // one button's 148 before the tool bar shrinks around it.
        m_container->setFixedWidth(kPublishButtonWidth);
        adjustSize();
        // Sent last, so a receiver reads the final size; it is repeated on each change while the
        // state is 0.
        emit sizeChanged();
    }
}

void KivoScreenshotPublishToolBar::onUpdateMicSoundLevel()
{
}

void KivoScreenshotPublishToolBar::closeEvent(QCloseEvent *event)
{
    KivoWidget::closeEvent(event);
}
