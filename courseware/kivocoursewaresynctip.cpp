/*
 * Shows how far an open-sync has got, as step/total beside a close button. The tip waits until its
 * sync model relays progress; onOpenSyncChanged then writes the numbers, refits the sizes and
 * shows it. The relayed end is turned into a click of the close button, so it leaves the same way
 * as a user's click, through onCloseClicked. The slots find the labels and the button by object
 * name, so the names set in the constructor must match those used there.
 */
#include "courseware/kivocoursewaresynctip.h"

#include "app/kivouitexts.h"
#include "courseware/kivocoursewaresyncmodel.h"
#include "courseware/kivocoursewaresyncmodelprivate.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

struct KivoCoursewareSyncTipPrivate
{
    // Starts as a no-op and is never left empty, so it can be called without a test.
    std::function<void()> layoutChangedHandler = [] {};
    // Not owned by the tip; turns null by itself when the model is destroyed.
    QPointer<KivoCoursewareSyncModel> syncModel;
    KivoCoursewareSyncTip *q = nullptr;
};

namespace {
// Fixes the label at the width of its present text, so it has to be called again after the text
// changes.
void fitLabelToText(QLabel *label)
{
    label->setFixedWidth(QFontMetrics(label->font()).horizontalAdvance(label->text()));
}
} // namespace

KivoCoursewareSyncTip::KivoCoursewareSyncTip(QWidget *parent)
    : KivoWidget(QStringLiteral("courseware_sync"), parent)
    , d(new KivoCoursewareSyncTipPrivate)
{
    d->q = this;

    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("container_open_sync_tip"));
    container->setFixedHeight(34);
    // The 32 px between 314 and 346 equal the range of the progress part, 40 to 72, which is the
    // part that widens with the digits.
    container->setMinimumWidth(314);
    container->setMaximumWidth(346);
    auto *containerLayout = new QHBoxLayout(container);
    containerLayout->setSpacing(8);
    containerLayout->setContentsMargins(20, 0, 14, 0);

    auto *text = new QLabel(kText_file_opened_count_tips_p, container);

    auto *progress = new QWidget(container);
    progress->setObjectName(QStringLiteral("container_progress"));
    progress->setMinimumWidth(40);
    progress->setMaximumWidth(72);
    progress->setFixedHeight(34);
    auto *progressLayout = new QHBoxLayout(progress);
    progressLayout->setSpacing(0);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    auto *step = new QLabel(QStringLiteral("0"), progress);
    step->setObjectName(QStringLiteral("label_open_step"));
    auto *slash = new QLabel(QStringLiteral("/"), progress);
    // The slash stays the same, so one fit is enough; the two numbers are refitted with each
    // report.
    fitLabelToText(slash);
    auto *total = new QLabel(QStringLiteral("0"), progress);
    total->setObjectName(QStringLiteral("label_open_total"));
    progressLayout->addWidget(step);
    progressLayout->addWidget(slash);
    progressLayout->addWidget(total);

    auto *buttons = new QWidget(container);
    buttons->setFixedHeight(34);
    buttons->setAttribute(Qt::WA_TranslucentBackground);
    buttons->setStyleSheet(QStringLiteral("background-color: transparent; border:none;"));
    auto *buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setSpacing(0);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    auto *close = new KivoToolButton(QStringLiteral("general_close"), buttons);
    close->setObjectName(QStringLiteral("button_open_sync_close"));
    buttonsLayout->addWidget(close);
    connect(close, &QAbstractButton::clicked, this, &KivoCoursewareSyncTip::onCloseClicked);

    containerLayout->addWidget(text);
    containerLayout->addWidget(progress);
    containerLayout->addWidget(buttons);

    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedHeight(34);
    setMinimumWidth(314);
    setMaximumWidth(346);
    auto *tipLayout = new QHBoxLayout(this);
    tipLayout->setSpacing(0);
    tipLayout->setContentsMargins(0, 0, 0, 0);
    tipLayout->addWidget(container);
}

KivoCoursewareSyncTip::~KivoCoursewareSyncTip() = default;

KivoCoursewareSyncModel *KivoCoursewareSyncTip::syncModel() const
{
    return d->syncModel;
}

void KivoCoursewareSyncTip::setSyncModel(KivoCoursewareSyncModel *model)
{
    if (model == d->syncModel)
        return;
    // A model destroyed in the meantime reads as null here, and Qt has already dropped its
    // connections.
    if (d->syncModel) {
        KivoCoursewareSyncModelPrivate *relay = d->syncModel->privateModel();
        disconnect(relay, &KivoCoursewareSyncModelPrivate::openSyncChanged, this,
                   &KivoCoursewareSyncTip::onOpenSyncChanged);
        disconnect(relay, &KivoCoursewareSyncModelPrivate::openSyncFinished, this,
                   &KivoCoursewareSyncTip::onOpenSyncFinished);
    }
    d->syncModel.clear();
    if (!model)
        return;
    d->syncModel = model;
    KivoCoursewareSyncModelPrivate *relay = model->privateModel();
    // Only later signals arrive. Progress relayed before this point is not repeated, so to catch a
    // sync that is already running the tip has to be set up before the model's connectCourseware
    // is called.
    connect(relay, &KivoCoursewareSyncModelPrivate::openSyncChanged, this, &KivoCoursewareSyncTip::onOpenSyncChanged);
    connect(relay, &KivoCoursewareSyncModelPrivate::openSyncFinished, this, &KivoCoursewareSyncTip::onOpenSyncFinished);
}

void KivoCoursewareSyncTip::setLayoutChangedHandler(std::function<void()> handler)
{
    // Calling an empty std::function throws, so an empty handler is replaced by a no-op.
    d->layoutChangedHandler = handler ? std::move(handler) : std::function<void()>([] {});
}

void KivoCoursewareSyncTip::onOpenSyncChanged(int step, int count)
{
    auto *progress = findChild<QWidget *>(QStringLiteral("container_progress"));
    auto *stepLabel = findChild<QLabel *>(QStringLiteral("label_open_step"));
    auto *totalLabel = findChild<QLabel *>(QStringLiteral("label_open_total"));
    if (!progress || !stepLabel || !totalLabel)
        return;
    stepLabel->setText(QString::number(step));
    totalLabel->setText(QString::number(count));
    fitLabelToText(stepLabel);
    fitLabelToText(totalLabel);
    // Sizes settle from the inside out: the labels, the progress part, then the tip. The handler
    // runs after that and before show(), so it can place the tip by its new size before the tip
    // first appears.
    progress->adjustSize();
    adjustSize();
    d->layoutChangedHandler();
    show();
}

void KivoCoursewareSyncTip::onOpenSyncFinished()
{
    // The signal is emitted without pressing the button, and onCloseClicked runs inside the emit,
    // so the tip is closed before openSyncFinished goes out.
    if (auto *close = findChild<KivoToolButton *>(QStringLiteral("button_open_sync_close")))
        emit close->clicked(false);
    emit openSyncFinished();
}

void KivoCoursewareSyncTip::onCloseClicked()
{
    // Reached by the user's click and by the relayed end alike, so setOpenSyncFinished is also
    // called on a courseware that has just reported its end. With the model gone or no courseware
    // attached, the tip only closes.
    if (d->syncModel && d->syncModel->courseware())
        d->syncModel->courseware()->setOpenSyncFinished();
    close();
}
