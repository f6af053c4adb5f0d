/*
 * Builds a fixed-size frameless window around a stacked layout and keeps the screens in it in
 * index order. A screen given to attachWindow goes straight into the layout or waits in the
 * private deferred list, which is tried again at each later attach and in showCentered. The layout
 * is not stored: stack() finds it through the container, and the methods that use it do nothing
 * but log or return when it is absent.
 */
#include "home/kivohomewindow.h"

#include "platform/kivoutils/kivoresource.h"
#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivowindowing.h"
#include "settings/kivosettingsmodel.h"
#include "signin/kivolistvieweditor.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStackedLayout>

#include <algorithm>

namespace {
const char *const kModule = "HOME";
const QSize kWindowSize(820, 580);
constexpr int kShadowRadius = 16;
}

class KivoHomeWindowPrivate
{
public:
    KivoHomeWindow *owner = nullptr;
    QWidget *container = nullptr;
    KivoSpinner *spinner = nullptr;
    // Screens waiting for their index, largest index first.
    QVector<QPair<int, QPointer<QWidget>>> deferred;
    QWidget *mask = nullptr;

    QStackedLayout *stack() const
    {
        return container ? qobject_cast<QStackedLayout *>(container->layout()) : nullptr;
    }

    // Takes the waiting screens from the back of the list, so smallest index first, and stops at
    // the first index above the layout's count, since the rest are at least as large. With one
    // screen in place and 1 and 3 waiting, 1 is added, the count becomes 2 and 3 goes on waiting.
    void attachDeferred()
    {
        QStackedLayout *layout = stack();
        if (!layout)
            return;
        while (!deferred.isEmpty()) {
            const QPair<int, QPointer<QWidget>> next = deferred.last();
            if (next.first > layout->count())
                break;
            deferred.removeLast();
            // A screen destroyed while it waited has left a null pointer; its entry is dropped
            // without raising the count, so higher indexes keep waiting.
            if (!next.second)
                continue;
            if (next.first == layout->count())
                layout->addWidget(next.second);
            else
                layout->insertWidget(next.first, next.second);
        }
    }
};

KivoHomeWindow::KivoHomeWindow(QWidget *parent)
    : KivoWindow(QStringLiteral("home_window"), 1, parent, 1)
    , d(new KivoHomeWindowPrivate)
{
    d->owner = this;
    // Closing the window deletes it, so whoever keeps a pointer to it needs one that notices, as a
    // QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("home_window"));
    setDragable(true);
    setBoundingRect(QRect());
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    kivoSetWindowIconPng(this, QStringLiteral(":/icon/desktop.png"));
    KivoSettingsModel *settings = kivoSettingsModel();
    setWindowTitle(KivoResource().title(settings && settings->isLanguageChinese()));
    // The screens are 820 x 580; the shadow margins, where a compositor shows them, come on top.
    const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(kShadowRadius, false);
    // The radius counts on both sides: 16 gives 852 x 612, 0 leaves 820 x 580. The same radius is
    // used below as the layout's margins, which leaves the container the plain screen size.
    setFixedSize(kWindowSize + QSize(2 * radius, 2 * radius));
    // The screens bring their own title bars.
    if (KivoTitleBar *bar = titleBar())
        bar->setVisible(false);

    auto *central = new QWidget;
    setupCentralWidget(central);
    d->spinner = new KivoSpinner(central, true, true);
    d->container = new QWidget(central);
    d->container->setObjectName(QStringLiteral("home_container"));
    auto *stack = new QStackedLayout(d->container);
    stack->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);
    auto *box = new QHBoxLayout(central);
    box->setSpacing(0);
    box->setContentsMargins(radius, radius, radius, radius);
    box->addWidget(d->container);
    KivoWindowShadowEffect::decorate(this, radius, d->container);
}

KivoHomeWindow::~KivoHomeWindow()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Only the private record needs deleting by hand; the widgets are children of the window. A
    // screen still waiting is merely pointed to, not owned by the list.
    delete d;
}

QWidget *KivoHomeWindow::screenHost() const
{
    return d->container;
}

void KivoHomeWindow::attachWindow(QWidget *window, int index)
{
    KIVO_LOG(kModule, "[%s][%s] index:%d", index);
    QStackedLayout *layout = d->stack();
    if (!layout) {
        KIVO_LOG(kModule, "[%s][%s] layout is invalid, index:%d", index);
        return;
    }
    // Runs first so that the count compared below already includes the waiting screens that fit by
    // now.
    d->attachDeferred();
    if (layout->count() < index) {
        d->deferred.append(qMakePair(index, QPointer<QWidget>(window)));
        // Equal indexes keep their order of arrival. The later one is then taken from the back
        // first, and the earlier one is inserted in front of it.
        std::stable_sort(d->deferred.begin(), d->deferred.end(),
                         [](const QPair<int, QPointer<QWidget>> &a, const QPair<int, QPointer<QWidget>> &b) {
                             return a.first > b.first;
                         });
    } else if (layout->count() == index) {
        layout->addWidget(window);
    } else {
        // Nothing is replaced: the screen now at this index and those after it move up by one.
        layout->insertWidget(index, window);
    }
}

// The screen leaves the layout but is not deleted, and the indexes of the screens after it drop by
// one.
void KivoHomeWindow::removeWindow(QWidget *window)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (QStackedLayout *layout = d->stack())
        layout->removeWidget(window);
    else
        KIVO_LOG(kModule, "[%s][%s] layout is invalid");
}

// The stacked layout ignores an index it does not hold, so asking for a screen that is still
// waiting leaves the current one shown.
void KivoHomeWindow::switchWindow(int index)
{
    KIVO_LOG(kModule, "[%s][%s] index:%d", index);
    if (QStackedLayout *layout = d->stack())
        layout->setCurrentIndex(index);
}

int KivoHomeWindow::currentIndex() const
{
    QStackedLayout *layout = d->stack();
    return layout ? layout->currentIndex() : -1;
}

void KivoHomeWindow::setMaskVisible(bool visible)
{
    if (!d->mask) {
        d->mask = new QWidget(this);
        d->mask->setWindowOpacity(0.1);
    }
    d->mask->setVisible(visible);
    if (visible) {
        // The mask is made once and is in no layout, so its size is taken from the window each
        // time it is shown, and it is raised above the other children.
        d->mask->setGeometry(QRect(QPoint(0, 0), size()));
        d->mask->raise();
    }
}

void KivoHomeWindow::showCentered()
{
    show();
    raise();
    setWindowState(windowState() | Qt::WindowActive);
    d->attachDeferred();
    QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // move() takes the frame's top left corner, so the centring is done on a copy of the
        // frame. On an available area of 1920 x 1040 at the origin, a frame of 820 x 580 lands at
        // (550, 230).
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void KivoHomeWindow::leaveEvent(QEvent *event)
{
    KivoWindow::leaveEvent(event);
    const QPoint cursor = QCursor::pos();
    for (KivoListViewEditor *editor : findChildren<KivoListViewEditor *>()) {
        QWidget *popup = editor->popupWidget();
        if (!popup || !popup->isVisible())
            continue;
        // The pointer may have left the window for the list itself, so a list under the pointer
        // stays open.
        if (!popup->frameGeometry().contains(cursor))
            popup->hide();
    }
}

void KivoHomeWindow::mousePressEvent(QMouseEvent *event)
{
    KivoWindow::mousePressEvent(event);
    if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        edit->clearFocus();
}
