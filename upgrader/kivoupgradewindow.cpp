/*
 * Shows the progress of an upgrade in a frameless window of fixed size, with a picture, a bar, tip
 * labels and one button at a time. The constructor builds all of it; afterwards setState and
 * setProgress drive the display, and the bar's valueChanged signal leads to
 * onProgressValueChanged, which switches to the finished look. The cancel button's action also
 * serves the close mark, while m_closable decides whether a close event gets through. Both dialogs
 * pass through placeDialog, which centres them over the window.
 */
#include "upgrader/kivoupgradewindow.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivowindowing.h"
#include "upgrader/kivoupgradeconstants.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStringList>
#include <QUrl>
#include <QVBoxLayout>

using Kivo::Upgrade::KivoIndicatorWrapper;
using Kivo::Upgrade::KivoThemer;
using Kivo::Upgrade::KivoToolButton;
using Kivo::Upgrade::KivoWindowShadowEffect;

namespace {

constexpr const char *kModule = "Upgrade";
constexpr int kAspectRatioFlag = 1;

// The tips' rows are 13 and 14 px high: a type whose letters, descenders and Chinese signs
// included, lie inside them.
void useTipFont(QLabel *label)
{
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
}

QLabel *tipLabel(QWidget *parent, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    useTipFont(label);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFixedHeight(14);
    // Maximum keeps the label no wider than its text, so the stretch between the two tips pushes
    // them to opposite edges.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

// The button starts without text; attachCancelAction and attachFinishAction give it its action
// later.
KivoToolButton *actionButton(QWidget *parent, const QString &objectName)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(objectName);
    button->setFixedSize(96, 32);
    button->setTextAlignment(Qt::AlignCenter);
    return button;
}

KivoIndicatorWrapper::DialogParam dialogParam()
{
    KivoIndicatorWrapper::DialogParam param;
    param.objectName = QStringLiteral("upgrade_dialog_common");
    param.embedded = false;
    return param;
}

} // namespace

KivoUpgradeWindow::KivoUpgradeWindow(int flags, QWidget *parent)
    : KivoWindow(QStringLiteral("kivo_upgrade"), Flags(flags), parent, AspectRatioFlag(kAspectRatioFlag))
{
    setObjectName(QStringLiteral("kivo_upgrade"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The picture and the rows are 400 x 310; the base window's shadow margins come on top.
    setFixedSize(QSize(400, 310) + 2 * QSize(shadowMargin(), shadowMargin()));
    setDragable(true);
    setBoundingRect(QRect());
    // The window brings its own close mark over the picture, so the base's bar is hidden if there
    // is one.
    if (titleBar())
        titleBar()->hide();

    m_closeContainer = new QWidget(this);
    m_closeContainer->setFixedSize(30, 30);
    m_closeContainer->setObjectName(QStringLiteral("container_close"));
    m_closeContainer->setStyleSheet(QStringLiteral("background-color:transparent;border:none;"));
    auto *closeButton = new KivoToolButton(kKivoUpgradeIconSmallClose, m_closeContainer);
    closeButton->setFixedSize(30, 30);
    // a mark of strokes thick enough to read over the picture
    closeButton->setIconSize(QSize(16, 16));
    closeButton->setObjectName(QStringLiteral("btn_close"));
    connect(closeButton, &KivoToolButton::clicked, this, &KivoUpgradeWindow::onCloseClicked);

    auto *central = new QWidget(this);
    auto *picture = new QLabel(central);
    picture->setPixmap(KivoThemer::instance()->truncateIcon(kKivoUpgradeImageUpgradingBg, QIcon::Normal));
    picture->setFixedHeight(186);

    auto *tipContainer = new QWidget(central);
    tipContainer->setObjectName(QStringLiteral("tip_container"));
    tipContainer->setFixedHeight(14);
    // Both labels start empty: the left one names the current step, the right one shows the
    // downloaded and total size.
    m_leftTipLabel = tipLabel(tipContainer, Qt::AlignLeft);
    m_rightTipLabel = tipLabel(tipContainer, Qt::AlignRight);
    auto *tipRow = new QHBoxLayout(tipContainer);
    tipRow->setContentsMargins(0, 0, 0, 0);
    tipRow->setSpacing(0);
    tipRow->addSpacing(22);
    tipRow->addWidget(m_leftTipLabel);
    tipRow->addStretch();
    tipRow->addWidget(m_rightTipLabel);
    tipRow->addSpacing(22);

    m_finishTipLabel = new QLabel(central);
    m_finishTipLabel->setObjectName(QStringLiteral("tip_finish"));
    m_finishTipLabel->setAlignment(Qt::AlignCenter);
    m_finishTipLabel->setFixedHeight(13);
    useTipFont(m_finishTipLabel);

    m_progressBar = new QProgressBar(central);
    m_progressBar->setTextVisible(false);
    m_progressBar->setRange(0, 100);
    // 356 wide where the row has the room; inside the window's shadow margin it has less, and
    // the bar gives way so that it keeps its 22 px from both edges of the window.
    m_progressBar->setFixedHeight(4);
    m_progressBar->setMaximumWidth(356);
    m_progressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_progressBar->setStyleSheet(
        QStringLiteral("QProgressBar::chunk {background: qlineargradient(spread:pad, x1:0, y1:1, x2:1, y2:0, "
                       "stop:0 #2953FF, stop:1 #427cfd);}"));
    // Connected after setRange, so that setting up the range cannot reach the handler while the
    // buttons do not exist yet.
    connect(m_progressBar, &QProgressBar::valueChanged, this, &KivoUpgradeWindow::onProgressValueChanged);
    auto *progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(0);
    progressRow->addSpacing(22);
    progressRow->addWidget(m_progressBar);
    progressRow->addSpacing(22);

    m_cancelButton = actionButton(central, QStringLiteral("cancel_upgrade"));
    m_finishButton = actionButton(central, QStringLiteral("upgrade_finish"));
    // Both buttons share one row and only one is shown; onProgressValueChanged swaps them.
    m_finishButton->hide();
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    buttonRow->addWidget(m_finishButton);
    buttonRow->addWidget(m_cancelButton);

    m_shadowRadius = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    auto *layout = new QVBoxLayout(central);
    layout->setSpacing(0);
    // The base window already keeps the shadow margin around its content.
    layout->setContentsMargins(0, 0, 0, 0);
    // The fixed parts add up to 186 + 20 + 4 + 10 + 14 + 13 + 14 + 32 = 293 of the 310 px, and the
    // stretch at the end takes the other 17. A higher row or wider gap has to fit into those 17
    // px.
    layout->addWidget(picture);
    layout->addSpacing(20);
    layout->addLayout(progressRow);
    layout->addSpacing(10);
    layout->addWidget(tipContainer);
    layout->addWidget(m_finishTipLabel);
    layout->addSpacing(14);
    layout->addLayout(buttonRow);
    layout->addStretch();
    setupCentralWidget(central);

    // The window filters its own events, which lets eventFilter refuse a close before the normal
    // handling sees it.
    installEventFilter(this);
    if (!shadowEffect() && m_shadowRadius > 0)
        new KivoWindowShadowEffect(this, m_shadowRadius, false, false);
    // The close mark was created before the central widget, which would otherwise be stacked above
    // it and cover it.
    m_closeContainer->raise();
}

KivoUpgradeWindow::~KivoUpgradeWindow() = default;

// 0 is checking, 1 downloading and 2 installing; any other value clears the step's text. Only
// state 1 resets the bar, so the installing step goes on from the value the bar has. The state
// also decides what reaching 100 means in onProgressValueChanged.
void KivoUpgradeWindow::setState(int state)
{
    m_state = state;
    switch (state) {
    case 0:
        m_leftTipLabel->setText(kText_upgrade_checking_step_p);
        break;
    case 1:
        m_progressBar->setValue(0);
        m_leftTipLabel->setText(kText_upgrade_downloading_step_p);
        break;
    case 2:
        m_leftTipLabel->setText(kText_upgrade_installing_step_p);
        break;
    default:
        m_leftTipLabel->clear();
        break;
    }
}

int KivoUpgradeWindow::state() const
{
    return m_state;
}

// The bar's range is 0 to 100, and QProgressBar ignores a value outside it: 150 leaves the display
// unchanged.
void KivoUpgradeWindow::setProgress(int value)
{
    m_progressBar->setValue(value);
}

void KivoUpgradeWindow::setClosable(bool closable)
{
    m_closable = closable;
}

void KivoUpgradeWindow::setCloseButtonEnabled(bool enabled)
{
    if (titleBar() && titleBar()->closeButton())
        titleBar()->closeButton()->setEnabled(enabled);
}

// The result tells whether the button really took the action as its default. onCloseClicked
// depends on that default action and minimizes the window without it.
bool KivoUpgradeWindow::attachCancelAction(QAction *action)
{
    m_cancelButton->attachAction(action);
    return m_cancelButton->defaultAction() == action;
}

void KivoUpgradeWindow::attachFinishAction(QAction *action)
{
    // Attaching an action must not bring up the finish button early, so its visibility is saved
    // and put back. isVisibleTo gives the right answer even while the window itself is not shown;
    // isVisible would then be false in any case.
    const bool visible = m_finishButton->isVisibleTo(this);
    m_finishButton->attachAction(action);
    m_finishButton->setVisible(visible);
}

void KivoUpgradeWindow::setWebsite(const QString &website)
{
    KIVO_LOG(kModule, "[%s][%s] website:%s", qPrintable(website));
    m_website = website;
}

// Finishing takes both state 2 and value 100; a download that reaches 100 in state 1 changes
// nothing here. QProgressBar emits valueChanged only when the value differs from the current one,
// so state 2 has to be set before the bar arrives at 100.
void KivoUpgradeWindow::onProgressValueChanged(int value)
{
    if (value != 100 || m_state != 2)
        return;
    m_leftTipLabel->clear();
    m_rightTipLabel->clear();
    m_finishTipLabel->setText(kText_upgrade_install_finished_p);
    m_cancelButton->hide();
    m_finishButton->show();
}

void KivoUpgradeWindow::onDownloadProgressBytesChanged(qlonglong bytesReceived, qlonglong bytesTotal)
{
    m_rightTipLabel->setText(QStringLiteral("%1/%2").arg(formatSize(bytesReceived, 1), formatSize(bytesTotal, 1)));
}

// Counts in steps of 1024 and starts at the first unit of the list, never at plain bytes. 512
// bytes give 0.5 of the first unit; 1572864 bytes give 1536, which is divided once more to 1.5 of
// the second.
QString KivoUpgradeWindow::formatSize(qint64 bytes, int precision)
{
    static const QStringList units{kText_file_size_kb, kText_file_size_mb, kText_file_size_gb,
                                   kText_file_size_tb, kText_file_size_pb, kText_file_size_eb,
                                   kText_file_size_zb, kText_file_size_yb};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // The second condition keeps the index inside the list; a value too large for the last unit is
    // shown there as a number above 1024. The limit is tested before rounding, so 1023.96 with one
    // decimal appears as 1024.0 in the smaller unit.
    while (value >= 1024.0 && unit + 1 < units.size()) {
        ++unit;
        value /= 1024.0;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', precision), units.at(unit));
}

// With a cancel action attached, the close mark means the same as the cancel button, and the
// window stays until the action's receivers close it. Emitting the signal directly reaches them
// even while the action is disabled, which trigger() would not do.
void KivoUpgradeWindow::onCloseClicked()
{
    if (QAction *action = m_cancelButton->defaultAction()) {
        emit action->triggered(false);
        return;
    }
    showMinimized();
}

bool KivoUpgradeWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Both steps are needed: returning true keeps the event from the window's own handling, and
    // ignore() tells the sender that the close was refused. Other events, and a close while
    // m_closable is set, go on to the base class.
    if (watched == this && event->type() == QEvent::Close && !m_closable) {
        showTextHUD(kText_upgrade_tip_install_process_run_forbid_cancel_p);
        event->ignore();
        return true;
    }
    return KivoWindow::eventFilter(watched, event);
}

void KivoUpgradeWindow::resizeEvent(QResizeEvent *event)
{
    KivoWindow::resizeEvent(event);
    // Keeps the close mark in the top right corner inside the shadow. With a width of 432 and a
    // radius of 16, it lands at x = 432 - 16 - 30 = 386, y = 16.
    m_closeContainer->move(event->size().width() - m_shadowRadius - m_closeContainer->width(), m_shadowRadius);
}

void KivoUpgradeWindow::showTipDialog(const QString &text, bool openWebsite)
{
    // The callback runs after this method has returned, when the window may already be gone; the
    // guarded pointer is then null and nothing is done.
    QPointer<KivoUpgradeWindow> self(this);
    QWidget *dialog = KivoIndicatorWrapper::showDialog(
        this, text, {kText_confirm},
        [self, openWebsite](KivoToolButton *, bool) {
            if (!self)
                return;
            if (openWebsite)
                kivoOpenExternalUrl(QUrl(self->m_website));
            // This close passes through eventFilter like any other, so the window stays open while
            // m_closable is false.
            self->close();
        },
        dialogParam());
    placeDialog(dialog);
}

void KivoUpgradeWindow::showConfirmDialog(const QString &title, const QString &text,
                                          const std::function<void()> &onConfirm,
                                          const std::function<void()> &onCancel)
{
    // Without both callbacks one of the answers would lead nowhere, so no dialog is shown and
    // neither callback is run.
    if (!onConfirm || !onCancel)
        return;
    KivoIndicatorWrapper::DialogParam param = dialogParam();
    param.titleText = title;
    QWidget *dialog = KivoIndicatorWrapper::showDialog(
        this, text, {kText_cancel, kText_confirm},
        [onConfirm, onCancel](KivoToolButton *clicked, bool) {
            // The answer is recognised by the button's text, so the two captions must differ.
            // Anything but the confirm button, including no button at all, counts as cancel.
            if (clicked && clicked->text() == kText_confirm)
                onConfirm();
            else
                onCancel();
        },
        param);
    placeDialog(dialog);
}

void KivoUpgradeWindow::placeDialog(QWidget *dialog)
{
    if (!dialog)
        return;
    // A dialog brings the check's outcome: the window no longer says it is checking.
    if (m_state == 0)
        m_leftTipLabel->clear();
    // For a top-level window, geometry() is in screen coordinates, and the dialog is moved in the
    // same ones. A 432 x 342 window at (100, 100) has its centre at (315, 270), which puts a 300 x
    // 160 dialog at (165, 190). It is moved before show() so that it does not appear elsewhere
    // first.
    const QPoint centre = geometry().center();
    dialog->move(centre.x() - dialog->width() / 2, centre.y() - dialog->height() / 2);
    dialog->show();
}

void KivoUpgradeWindow::showProgressHUD(const QString &text)
{
    KivoIndicatorWrapper::showProgressHUD(this, text, QString());
}

void KivoUpgradeWindow::showTextHUD(const QString &text)
{
    KivoIndicatorWrapper::showTextHUD(this, text, QPoint(0, 0), false);
}

void KivoUpgradeWindow::hideHUD()
{
    KivoIndicatorWrapper::hideHUD(this);
}
