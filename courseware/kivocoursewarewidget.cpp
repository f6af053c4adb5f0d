/*
 * Shows one courseware at a time as two stacked layers, a document view at the bottom and a
 * transparent drawing canvas on top, and keeps both at the scroll position the room shares.
 * Attaching a model builds the layers, installs the page functions on the model and starts the
 * load; document status and render signals then set the aspect ratio, the page count and the
 * canvas scene. Positions travel as fractions of the whole length times a scale. A local scroll
 * moves the document and is published later by a timer, while a room position is written to both
 * bars with the local handler disconnected, so it is not sent back. Detaching undoes all of this
 * and must come before another model is taken.
 */
#include "courseware/kivocoursewarewidget.h"

#include "app/kivouitexts.h"
#include "courseware/kivocoursewarecanvasview.h"
#include "courseware/kivocoursewaremodelprivate.h"
#include "courseware/kivocoursewarepagerules.h"
#include "courseware/kivodocsdocument.h"
#include "courseware/kivodocsview.h"
#include "courseware/kivodocumentservice.h"
#include "platform/kivoutils/kivofixedaspectratiolayout.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivoindicator.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivocoreservice.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFrame>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QtMath>

#include <cmath>

namespace {

const char *const kCoursewareWidgetModule = "Courseware";
// Shared positions are whole numbers out of these scales: 50000 in vertical mode and 500 in
// horizontal mode both mean halfway along the content.
constexpr uint kCoursewareWidgetScaleVertical = 100000;
constexpr uint kCoursewareWidgetScaleHorizontal = 1000;
// Both intervals pass through kivoScaledMs before a timer gets them, so the real period can differ
// from the number here.
constexpr int kCoursewareWidgetSyncIntervalMs = 500;
constexpr int kCoursewareWidgetBlankCanvasMs = 300;
constexpr int kCoursewareWidgetHotKeyStep = 20;
// Identifies the load-failed indicator: the retry handler has to hide it with the same level it
// was shown with.
constexpr int kCoursewareWidgetIndicatorLevel = 10001;
// The one load error that gets its own text, without a retry button; see the reply handler in
// loadContent.
constexpr int kCoursewareWidgetFreeSpaceLimit = -115;
constexpr int kCoursewareWidgetSpreadsheet = 4;
// Name of the dynamic property in which the blank-canvas timer carries the widget rectangle seen
// at the last check.
const char *const kCoursewareWidgetRectProperty = "current_widget_rect";

uint coursewareWidgetScaleOf(int scrollMode)
{
    // Vertical is tested first here and in syncOrientation, so a mode with both bits set gets the
    // vertical scale together with the vertical bar. The two orders have to stay the same.
    if (scrollMode & KivoCoursewareModel::ScrollModeVertical)
        return kCoursewareWidgetScaleVertical;
    if (scrollMode & KivoCoursewareModel::ScrollModeHorizontal)
        return kCoursewareWidgetScaleHorizontal;
    // With neither bit set the scale is 1, never 0, because callers divide by it.
    return 1;
}

// P x pos / S rounded to the nearest integer, halves up.
int coursewareWidgetIndex(uint pageCount, uint position, uint scale)
{
    // Gives the zero-based page for a shared position. With 7 pages on the horizontal scale, page
    // index 2 is stored as 286 (285.7 rounded), and 7 x 286 / 1000 = 2.002 comes back as 2.
    // Rounding rather than truncating is what lets a position that was rounded down find its page
    // again.
    return int(std::floor(double(pageCount) * double(position) / double(scale) + 0.5));
}

// Adding 0.5 and taking the floor sends halves upwards for negative values too: -2.5 becomes -2,
// where qRound would depend on its own rule for halves.
int coursewareWidgetRound(double value)
{
    return int(std::floor(value + 0.5));
}

} // namespace

// Builds the frame that outlives every courseware: the aspect ratio layout holds a container, and
// the container's stack receives the document and canvas views when a model is attached. The
// content size function starts as the identity, so it can be called before an owner sets one.
KivoCoursewareWidget::KivoCoursewareWidget(QWidget *parent)
    : QPushButton(parent)
    , m_contentSizeFunction([](QSizeF size) { return size; })
{
    // An empty size means no fixed ratio; detachCourseware returns to this state.
    m_aspectLayout = new KivoFixedAspectRatioLayout(QSize(), -1, this);
    m_aspectLayout->setContentsMargins(0, 0, 0, 0);
    m_aspectLayout->setSpacing(0);
    m_container = new QFrame(this);
    m_container->setAttribute(Qt::WA_TranslucentBackground);
    m_aspectLayout->addWidget(m_container);
    m_stack = new QStackedLayout(m_container);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    // StackAll keeps both layers visible at once. With the default mode only the current widget
    // would show, and the drawings would hide the document.
    m_stack->setStackingMode(QStackedLayout::StackAll);
    setObjectName(QStringLiteral("interactive_canvas_view"));
    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(objectName(), sheet))
        setStyleSheet(sheet);
    m_blankCanvasTimer = new QTimer(this);
    // The timer repeats because one check may find the widget still changing size;
    // onBlankCanvasLoadGraphicsTimeout stops it once the width has settled.
    m_blankCanvasTimer->setSingleShot(false);
}

// Detaching here takes the page functions, which refer to this widget, off the model, since the
// model may live on with other owners.
KivoCoursewareWidget::~KivoCoursewareWidget()
{
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] entry");
    detachCourseware();
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] exit");
}

CoursewareModel KivoCoursewareWidget::courseware() const { return m_model; }
KivoCoursewareCanvasView *KivoCoursewareWidget::canvasView() const { return m_canvasView.data(); }
KivoDocsView *KivoCoursewareWidget::docsView() const { return m_docsView.data(); }
KivoDocsDocument *KivoCoursewareWidget::docsDocument() const { return m_docsDocument.data(); }
void KivoCoursewareWidget::setMemberCount(int count) { m_memberCount = count; }
int KivoCoursewareWidget::memberCount() const { return m_memberCount; }
// The pending position is the last one reached by local scrolling, the published one the last that
// the model accepted. They differ only while a local move waits for the timer.
uint KivoCoursewareWidget::pendingScrollPos() const { return m_pendingScrollPos; }
uint KivoCoursewareWidget::publishedScrollPos() const { return m_publishedScrollPos; }
bool KivoCoursewareWidget::isScrollSyncTimerActive() const { return m_scrollTimerId != 0; }
bool KivoCoursewareWidget::isWaiting() const { return m_waitState; }

// --- attaching -------------------------------------------------------------------------------------

void KivoCoursewareWidget::attachCourseware(CoursewareModel model)
{
    // Attaching the same model again changes nothing, so it does not reload the document;
    // refresh(false) does that. A null model leaves the widget detached.
    if (model == m_model) {
        KIVO_LOG_WARN(kCoursewareWidgetModule, "[WARN][%s][%s] dumplicate courseware model, ignore");
        return;
    }
    // The old model has to go first: its connections, page functions and views are all found
    // through members that the lines below overwrite.
    detachCourseware();
    if (!model) {
        KIVO_LOG_WARN(kCoursewareWidgetModule, "[WARN][%s][%s] null courseware model, detach current, ignore");
        return;
    }
    m_model = model;
    initCanvasView();
    // The same payload test chooses the page functions in initCoursewareFunctions. If the two
    // disagreed, the document functions would be installed without a document view.
    if (model->payloadType() == 2) {
        initPdfPayload();
    } else {
        // A board has no document to render, so its content entry is complete at once; a PDF
        // payload gets this entry in onPdfRenderReady.
        m_prepared[0] = true;
        checkIfPrepared();
        QPointer<KivoCoursewareWidget> self(this);
        // A weak reference keeps the waiting timer from prolonging the model's life, and it lets
        // the callback notice that another courseware has been attached since.
        const QWeakPointer<KivoCoursewareModel> weak = model.toWeakRef();
        QTimer::singleShot(10, this, [self, weak]() {
            // Only for the courseware that asked; the room's position as it is now, so that a
            // page turned in the meantime is not turned back.
            if (self && self->m_model && self->m_model == weak.toStrongRef())
                self->onCanvasRemoteScrollValueChanged(self->m_model->scrolledPos());
        });
        if (m_canvasView) {
            m_canvasView->enableScrollSync(true);
            m_canvasView->forceScrollValueSync(Qt::Horizontal);
            // A board's pages lie side by side (or one below the other): a page turn scrolls
            // the canvas to the page and its drawings.
            if (const int orient = syncOrientation())
                m_canvasView->setContentPages(Qt::Orientation(orient), int(model->pageCount()));
        }
    }
    if (m_canvasView) {
        // The current widget of a StackAll stack is raised to the top, so the canvas receives the
        // mouse while the document shows through it.
        m_stack->setCurrentWidget(m_canvasView);
        // Inside a parent (the zoom's scroll area) the parent gives the size: shrinking to the
        // size hint there would leave the courseware small until the next resize.
        if (isWindow())
            adjustSize();
        else
            updateGeometry();
    }
    // Scroll bars and the publishing timer start here only for a model with a document. For a
    // plain board the call ends in the disabling branch, even when the model is enabled.
    setOperationEnable(model->isEnabled());
    KivoCoursewareModelPrivate *p = model->privateModel();
    // The handles are collected so that detachCourseware can cut exactly these connections and
    // leave other listeners of the model alone.
    m_modelConnections << connect(p, &KivoCoursewareModelPrivate::enableChanged_p, this,
                                  &KivoCoursewareWidget::setOperationEnable)
                       << connect(p, &KivoCoursewareModelPrivate::clearCacheRequest_p, this,
                                  &KivoCoursewareWidget::clearCache)
                       << connect(p, &KivoCoursewareModelPrivate::scrollValueChanged_p, this,
                                  &KivoCoursewareWidget::onCanvasRemoteScrollValueChanged)
                       << connect(p, &KivoCoursewareModelPrivate::flipPageFailed_p, this,
                                  &KivoCoursewareWidget::onCanvasFlipPageFailed);
    // Kept apart from the list because onPdfRenderReady replaces this connection by itself.
    m_refreshConnection = connect(p, &KivoCoursewareModelPrivate::refreshRequest_p, this, &KivoCoursewareWidget::refresh);
    initCoursewareFunctions();
    // Comes last, so that the signal handlers and page functions are in place before a reply can
    // arrive. It returns at once for a board, which has no docs document.
    loadContent(model->docsFileId(), model->shareToken());
}

void KivoCoursewareWidget::initCanvasView()
{
    // Requires m_model to be set and does nothing when a canvas view already exists, so a second
    // call cannot add a second layer.
    if (!m_model)
        return;
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] entry");
    if (m_canvasView)
        return;
    m_canvasView = new KivoCoursewareCanvasView(m_container);
    m_canvasView->setAttribute(Qt::WA_TranslucentBackground);
    connect(m_canvasView, &KivoCoursewareCanvasView::scrollBarHoverStateChanged, this,
            &KivoCoursewareWidget::onCanvasScrollHandlerHover);
    connect(m_canvasView, &KivoCoursewareCanvasView::scrollValueSyncRequest, this,
            &KivoCoursewareWidget::onCanvasLocalScrollValueChangedByResize);
    m_stack->addWidget(m_canvasView);
    // The view itself is watched for resizes and its viewport for the wheel; eventFilter tells the
    // two apart by the watched object.
    m_canvasView->installEventFilter(this);
    // The wheel over the canvas scrolls the document under it.
    m_canvasView->viewport()->installEventFilter(this);
    // A board's pages become scrollable once the view knows their extent: the room's position is
    // put back then (a turn that came first would otherwise stay on the first page).
    for (QScrollBar *own : {m_canvasView->horizontalScrollBar(), m_canvasView->verticalScrollBar()}) {
        connect(own, &QScrollBar::rangeChanged, this, [this]() {
            // With a document view the range comes from onPdfSizeChanged and is restored by
            // restoreCanvasRange, so this handler serves boards only.
            if (!m_model || m_docsView)
                return;
            // Without the pause, setting the bar would run the local scroll handler and the room's
            // own position would be queued for publishing as a member's move.
            suspendLocalScrollSync();
            applyPosition(m_model->scrolledPos());
            resumeLocalScrollSync();
        });
    }
    resumeLocalScrollSync();
}

void KivoCoursewareWidget::initPdfPayload()
{
    // The view is the mark of a finished setup. The document is tested separately, so one that
    // already exists is reused.
    if (m_docsView)
        return;
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] entry");
    if (!m_docsDocument) {
        m_docsDocument = new KivoDocsDocument(this);
        m_docsDocument->setDocsId(m_model ? m_model->docsFileId() : QString());
        connect(m_docsDocument, &KivoDocsDocument::statusChanged_doc, this,
                &KivoCoursewareWidget::onPdfDocumentStatusChanged);
        // The direct connection makes the document switch sheets inside the emit. The model's
        // sheet signal is forwarded directly too, so the whole chain has run when the model's emit
        // returns.
        connect(this, &KivoCoursewareWidget::currentFileChange, m_docsDocument, &KivoDocsDocument::onCurrentFileChange,
                Qt::DirectConnection);
    }
    m_docsView = new KivoDocsView(m_container);
    m_docsView->setObjectName(QStringLiteral("pdfview"));
    // The bars are hidden, not unused: docsSyncBar returns them and the code moves the document by
    // setting their values. The member drags the canvas view's bar instead.
    m_docsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_docsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_docsView->setZoomMode(KivoDocsView::FitToWidth);
    m_docsView->setPageMode(KivoDocsView::MultiPage);
    m_docsView->setDocumentMargins(QMargins(0, 0, 0, 0));
    m_docsView->setPageSpacing(0);
    m_docsView->setDocsDocument(m_docsDocument);
    m_docsView->setBackground(QBrush(KivoThemer::instance()->themeColor(QStringLiteral("$clr_widget8"))));
    connect(m_docsView, &KivoDocsView::renderReady_doc, this, &KivoCoursewareWidget::onPdfRenderReady);
    connect(m_docsView, &KivoDocsView::sizeChanged_doc, this, &KivoCoursewareWidget::onPdfSizeChanged);
    // Below the canvas view.
    m_stack->insertWidget(0, m_docsView);
}

// --- page functions --------------------------------------------------------------------------------

void KivoCoursewareWidget::initCoursewareFunctions()
{
    if (!m_model)
        return;
    KivoCoursewareModel *model = m_model.data();
    // The functions installed below are kept by the model and may be called after this widget is
    // gone, so each one that needs the widget goes through this guarded pointer instead of
    // capturing this.
    const QPointer<KivoCoursewareWidget> self(this);

    KivoCoursewarePageRules::Source source;
    source.shownCourseware = [self]() { return self ? self->m_model : CoursewareModel(); };
    source.hasDocument = [self]() { return self && self->m_docsDocument; };
    source.documentCurrentPage = [self]() {
        return self && self->m_docsDocument ? self->m_docsDocument->currentPage() : 0;
    };
    source.documentPageCount = [self](const QString &name) {
        return self && self->m_docsDocument ? self->m_docsDocument->pageCount(name) : 0;
    };
    const KivoCoursewarePageRules rules(source);
    const bool pdf = model->payloadType() == 2;
    // The general rules go in first; the setters below then add the functions that depend on this
    // widget's views or on the position scale.
    rules.install(model, pdf);

    if (pdf) {
        if (!m_docsView) {
            KIVO_LOG_ERROR(kCoursewareWidgetModule, "[ERROR][%s][%s] PDF view id NULL !!!");
            return;
        }
        model->setCurrentPageTextNotifier(m_docsView, SIGNAL(visualPageChanged_doc(int)));
        // The position of a page: its top as a fraction of the document's scrollable extent.
        const auto positionOf = [self](int page) {
            if (!self || !self->m_docsView)
                return 0;
            // Page step plus maximum is the full content length when the bar starts at 0. A page
            // top at 3000 with step 600 and maximum 5400 gives 100000 x 3000 / 6000 = 50000 on the
            // vertical scale. Without a usable extent the result is 0, the start.
            QScrollBar *bar = self->docsSyncBar();
            const double extent = bar ? double(bar->pageStep() + bar->maximum()) : 0.0;
            if (extent <= 0)
                return 0;
            return coursewareWidgetRound(double(self->scrollScale()) * self->m_docsView->pageTop(page) / extent);
        };
        model->setFlipPosFunc(true, [self, positionOf](uint value, KivoCoursewareModel::WeakModel weak) {
            if (!weak.toStrongRef() || !self || !self->m_docsDocument)
                return int(value);
            KivoDocsDocument *document = self->m_docsDocument;
            if (!document->hasPreviousPage())
                return 1;
            // The page is read before the document moves, so the returned position does not depend
            // on when the document updates its own current page.
            const int current = document->currentPage();
            document->goToPreviousPage();
            return positionOf(current - 1);
        });
        model->setFlipPosFunc(false, [self, positionOf](uint value, KivoCoursewareModel::WeakModel weak) {
            if (!weak.toStrongRef() || !self || !self->m_docsDocument)
                return int(value);
            KivoDocsDocument *document = self->m_docsDocument;
            if (!document->hasNextPage())
                return document->pageCount();
            const int current = document->currentPage();
            document->goToNextPage();
            return positionOf(current + 1);
        });
        model->setSkipPosFunc([self, positionOf](uint page, KivoCoursewareModel::WeakModel weak) {
            KivoDocsDocument *document = self ? self->m_docsDocument.data() : nullptr;
            if (!document)
                return int(page);
            if (!weak.toStrongRef())
                return document->currentPage();
            // A page beyond the end leaves the document where it is.
            if (int(page) > document->pageCount())
                return document->currentPage();
            document->setCurrentPage(int(page), false);
            return positionOf(int(page));
        });
        // The functions below work from the position alone and serve boards; running on would
        // overwrite the document's flip functions just set.
        return;
    }

    model->setPageTextFunc([](uint position, KivoCoursewareModel::WeakModel weak) {
        const CoursewareModel strong = weak.toStrongRef();
        if (!strong)
            return int(position);
        const uint pages = strong->pageCount();
        // With 10 pages on the vertical scale, position 30000 gives index 3 and the text shows
        // page 4. Position 100000 gives index 10, which is past the last page, so it is shown as
        // 10 and not 11.
        const int index = coursewareWidgetIndex(pages, position, coursewareWidgetScaleOf(strong->scrollMode()));
        if (index <= 0)
            return 1;
        return index < int(pages) ? index + 1 : index;
    });
    for (const bool previous : {true, false}) {
        model->setFlipPosFunc(previous, [previous](uint position, KivoCoursewareModel::WeakModel weak) {
            const CoursewareModel strong = weak.toStrongRef();
            // An empty board returns its position unchanged, which also avoids dividing by zero
            // pages further down.
            if (!strong || strong->pageCount() == 0)
                return int(position);
            const uint pages = strong->pageCount();
            const uint scale = coursewareWidgetScaleOf(strong->scrollMode());
            // The position is first snapped to a page and then moved by one. With 10 pages, 30000
            // is index 3, so the next page is 4 / 10 x 100000 = 40000 and the previous one is
            // 20000. The scale is read at each call, so a changed scroll mode is followed.
            const int index = coursewareWidgetIndex(pages, position, scale) + (previous ? -1 : 1);
            return coursewareWidgetRound(double(index) / double(pages) * double(scale));
        });
    }
    model->setCanFlipPageFunc(false, [](uint position, KivoCoursewareModel::WeakModel weak) {
        const CoursewareModel strong = weak.toStrongRef();
        if (!strong)
            return false;
        const uint pages = strong->pageCount();
        // True while a later page exists: with 10 pages, index 8 gives 9 < 10, and index 9 gives
        // 10 < 10, which stops the flip on the last page.
        return coursewareWidgetIndex(pages, position, coursewareWidgetScaleOf(strong->scrollMode())) + 1 < int(pages);
    });
}

// --- loading -------------------------------------------------------------------------------------

void KivoCoursewareWidget::loadContent(const QString &docsId, const QString &token)
{
    // Nothing is loaded during the wait state; onWaitStateChanged calls refresh(false) when the
    // wait ends, and that brings the load back here.
    if (!m_docsDocument || m_waitState)
        return;
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] model: %s, dosId: %s, token: %s",
             m_model ? qUtf8Printable(m_model->toString()) : "null", qUtf8Printable(docsId),
             qUtf8Printable(kivoMask(token)));
    if (m_model) {
        // Page actions stay off while the document loads; onPdfDocumentStatusChanged turns them on
        // again at Ready.
        m_model->setActionsEnabled(false);
        if (m_model->hasWhiteboard() && m_model->isCanvasReady()) {
            if (const WhiteboardCanvas canvas = m_model->canvas())
                canvas->enableLoad(false);
        }
    }
    KivoDocumentService *service = KivoCoreService::instance()->documentService();
    if (!service)
        return;
    const QPointer<KivoCoursewareWidget> self(this);
    service->loadDocsFile(
        docsId, this,
        [self](int errorCode, QVariantMap) {
            // The reply can arrive after the widget has been destroyed, so the guarded pointer is
            // tested before anything else.
            if (!self)
                return;
            KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] error_code: %d", errorCode);
            // An error code of 0 needs no action here, because the rest of the work hangs on the
            // document's status signal. Other codes apart from the free space limit offer a retry.
            if (errorCode == kCoursewareWidgetFreeSpaceLimit)
                KivoIndicatorWrapper::showTextHUD(self.data(), kText_file_open_warning_free_space_limit);
            else if (errorCode != 0)
                self->showLoadFailedIndicator();
        },
        token);
}

void KivoCoursewareWidget::showLoadFailedIndicator()
{
    KivoIndicator *indicator = KivoIndicatorWrapper::showIndicator(this, kCoursewareWidgetIndicatorLevel, QString(),
                                                                    kText_file_load_failed, {kText_retry}, false);
    // Without an indicator there are no buttons to connect, and the failure is then only in the
    // log.
    if (!indicator)
        return;
    indicator->setMoveable(false);
    const QPointer<KivoCoursewareWidget> self(this);
    // The lambda is created before connect returns its handle, so the handle lives in shared
    // storage that both can reach. This makes the retry a one-shot: the handler cuts its own
    // connection before it reloads.
    auto connection = QSharedPointer<QMetaObject::Connection>::create();
    *connection = connect(indicator->buttonsGroup(), &QActionGroup::triggered, this, [self, connection](QAction *) {
        QObject::disconnect(*connection);
        if (!self)
            return;
        self->refresh(false);
        KivoIndicatorWrapper::hideIndicator(self.data(), kCoursewareWidgetIndicatorLevel);
    });
}

void KivoCoursewareWidget::showLoadFailedDialog()
{
    // An older dialog is taken down first, so repeated load errors do not pile up dialogs.
    KivoIndicatorWrapper::hideDialog(this, QString());
    const QPointer<KivoCoursewareWidget> self(this);
    KivoIndicatorWrapper::showDialog(
        this, kText_file_load_failed, {kText_retry},
        [self](KivoToolButton *, bool) {
            // The courseware may have been detached or exchanged while the dialog was open. A
            // retry therefore reads the file id and token of the model attached now, not of the
            // one that failed.
            if (!self || !self->m_model || !self->m_model->hasDocument()) {
                KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] courseware widget is nullptr");
                return;
            }
            self->loadContent(self->m_model->docsFileId(), self->m_model->shareToken());
        },
        KivoIndicatorWrapper::DialogParam());
}

// --- document layer ------------------------------------------------------------------------------

void KivoCoursewareWidget::onPdfDocumentStatusChanged(int status)
{
    // Acts on two states only. Error offers a retry; Ready fits the layout to the kind of
    // document, then hands the page count to the model and the scene to the canvas view. Other
    // states are just logged.
    if (!m_model || !m_docsView)
        return;
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] PDF status: %d changed of model: %s", status,
             qUtf8Printable(m_model->toString()));
    if (status == KivoDocsDocument::Error) {
        showLoadFailedDialog();
        return;
    }
    if (status != KivoDocsDocument::Ready || !m_docsDocument)
        return;
    if (m_model->fileType() == kCoursewareWidgetSpreadsheet) {
        m_model->setExcelParams({{QStringLiteral("excel_skip_scroll_top"), true},
                                 {QStringLiteral("sheet_list"), m_docsDocument->fileNames()}});
        // Ready comes again after a reload of the same courseware. Dropping the earlier connection
        // keeps one sheet change from being forwarded twice.
        if (m_sheetConnection)
            disconnect(m_sheetConnection);
        m_sheetConnection = connect(m_model.data(), &KivoCoursewareModel::excelCurrentSheetChanged, this,
                                    [this](QString name) { emit currentFileChange(name); }, Qt::DirectConnection);
    }
    bool fixedRatio = false;
    if (m_docsDocument->isImage()) {
        // A tall image gets no fixed ratio, so the view may fill the widget instead of shrinking
        // to the image's shape.
        if (m_docsDocument->isTallPage(1, m_docsView->size())) {
            m_aspectLayout->setAspectRatio(QSize());
        } else {
            const QPointer<KivoCoursewareWidget> self(this);
            // The wrapper looks up the member function at each call, so a function set later
            // through setContentSizeFunction takes effect without installing it again. It is set
            // before the natural size is read below.
            m_docsView->setContentSizeFunction([self](QSizeF size) {
                return self && self->m_contentSizeFunction ? self->m_contentSizeFunction(size) : size;
            });
            const QSize natural = m_docsView->naturalContentSize().toSize();
            if (m_docsDocument->isSmallImage(1)) {
                const QSize aspect = KivoFixedAspectRatioLayout::calcuAspectSize(size(), natural, 0, 0, 0, 0);
                // Both sides are divisors in the next statement; a widget without a size yet would
                // otherwise divide by zero.
                if (aspect.width() > 0 && aspect.height() > 0) {
                    // The factors are the image's own size over the size it would be fitted to. A
                    // 400 x 300 image with a fitted size of 1200 x 900 gives 0.333 for both, which
                    // keeps a small image from being blown up.
                    m_aspectLayout->enableFixedSizeRatio(
                        true, QSizeF(double(natural.width()) / aspect.width(), double(natural.height()) / aspect.height()));
                    fixedRatio = true;
                }
            }
            m_aspectLayout->setAspectRatio(natural);
        }
    } else if (m_docsDocument->isSlides()) {
        // The first page stands for the whole deck: its shape sets the ratio of the widget.
        m_aspectLayout->setAspectRatio(m_docsDocument->pageSize(1).toSize());
    }
    const QSizeF natural = m_docsView->naturalContentSize();
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] %s",
             qUtf8Printable(QStringLiteral("PDF document ready, page count: %1, document size: (%2 * %3), single image: "
                                           "%4, like ppt: %5")
                                .arg(m_docsDocument->pageCount())
                                .arg(natural.width())
                                .arg(natural.height())
                                .arg(fixedRatio ? 1 : 0)
                                .arg(m_docsDocument->isSlides() ? 1 : 0)));
    if (m_canvasView)
        m_canvasView->enableScrollSync(true);
    m_model->setActionsEnabled(true);
    // The clamp matters because of the unsigned conversion: a count of -1 would otherwise turn
    // into more than four billion pages.
    m_model->setPageCount(uint(qMax(0, m_docsDocument->pageCount())));
    checkIfPrepared();
}

void KivoCoursewareWidget::onPdfRenderReady()
{
    // A strong copy keeps the model alive through the calls below and lets the closing signal name
    // the courseware that rendered. The signal is emitted even without a model, so receivers have
    // to expect null.
    const CoursewareModel model = m_model;
    if (m_docsView && model) {
        KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] PDF render ready, model: %s", qUtf8Printable(model->toString()));
        m_prepared[0] = true;
        checkIfPrepared();
        onCanvasRemoteScrollValueChanged(model->scrolledPos());
        // Only the drawings are refreshed. Passing false would load the document again, and its
        // render would lead straight back here.
        refresh(true);
        // The connection is replaced, not added to, so a second render of the same courseware
        // still leaves one refresh per request.
        if (m_refreshConnection)
            disconnect(m_refreshConnection);
        m_refreshConnection = connect(model->privateModel(), &KivoCoursewareModelPrivate::refreshRequest_p, this,
                                      &KivoCoursewareWidget::refresh);
    }
    emit coursewareRenderReady(model);
}

// Puts the model's canvas into the view once the entries present in m_prepared are true; an entry
// not in the map holds nothing back. It is called from several stages of the load, so it has to
// stand repeated calls. The result is false without a model or canvas.
bool KivoCoursewareWidget::checkIfPrepared()
{
    if (!m_model)
        return false;
    if (m_model->hasWhiteboard() && m_model->isCanvasReady())
        m_prepared[1] = true;
    for (auto it = m_prepared.cbegin(); it != m_prepared.cend(); ++it) {
        if (!it.value()) {
            KIVO_LOG_ERROR(kCoursewareWidgetModule, "[ERROR][%s][%s] prepare failed.");
            return false;
        }
    }
    const WhiteboardCanvas canvas = m_model->canvas();
    // A new scene resets the view's range: that is not the member scrolling.
    suspendLocalScrollSync();
    // A null canvas is passed on as well, which takes an old scene out of the view.
    if (m_canvasView)
        m_canvasView->setScene(canvas.data());
    if (!canvas) {
        // Local scrolling was paused above, so this early return has to switch it on again;
        // otherwise the member's moves would no longer reach the document.
        resumeLocalScrollSync();
        KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] canvas is null");
        return false;
    }
    canvas->refreshCursor();
    if (m_canvasView)
        m_canvasView->adjustContentSize();
    // Has to follow the scene change and the size adjustment, since those are what disturb the
    // range reported by the document.
    restoreCanvasRange();
    resumeLocalScrollSync();
    if (m_docsView) {
        // The canvas gets the document's source size for its ratio and the view's size on screen,
        // so strokes can be laid over the page as it is shown.
        canvas->setAspectRatio(m_docsView->sourceContentSize().toSize());
        canvas->setViewSize(m_docsView->size());
    }
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers before it returns and does not take ownership, so an event on the stack
    // is enough. postEvent would need one on the heap.
    QApplication::sendEvent(canvas.data(), &activate);
    return true;
}

// Copies the document's scroll geometry to the canvas bar, so both layers have the same length. A
// range of 0 to 5400 with step 600 makes a canvas of 6000; a document that fits without scrolling
// gives an extent of 0.
void KivoCoursewareWidget::onPdfSizeChanged(QRect viewRect, QSize contentSize, int scrollMin, int scrollMax,
                                            int scrollStep)
{
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] %s",
             qUtf8Printable(QStringLiteral("[%1] view size: (%2 * %3), content size: (%4 * %5), scroll range: [%6 - %7], "
                                           "scroll step: %8")
                                .arg(QStringLiteral("KivoCoursewareWidget::onPdfSizeChanged"))
                                .arg(viewRect.width())
                                .arg(viewRect.height())
                                .arg(contentSize.width())
                                .arg(contentSize.height())
                                .arg(scrollMin)
                                .arg(scrollMax)
                                .arg(scrollStep)));
    if (!m_canvasView)
        return;
    // Slides are turned page by page, so their vertical bar stays off even when the model is
    // enabled.
    const bool slides = m_docsDocument && m_docsDocument->isSlides();
    const bool enabled = !slides && m_model && m_model->isEnabled();
    // The numbers are remembered because a scene change or resize resets the canvas bar;
    // restoreCanvasRange writes them back without asking the document again.
    m_hasCanvasRange = true;
    m_canvasRangeMin = scrollMin;
    m_canvasRangeMax = scrollMax;
    m_canvasRangeStep = scrollStep;
    // The drawings scroll with the document: the canvas is as long as the document.
    m_canvasView->setContentExtent(Qt::Vertical, scrollMax > scrollMin ? scrollMax + scrollStep : 0);
    m_canvasView->enableScrollBar(Qt::Vertical, enabled, scrollMin, scrollMax, scrollStep);
    m_canvasView->syncScrollValue(Qt::Vertical, false);
}

// --- scroll synchronisation ----------------------------------------------------------------------

uint KivoCoursewareWidget::scrollScale() const
{
    // Without a model the scale is 1, so applyPosition can divide by it unchecked.
    return m_model ? coursewareWidgetScaleOf(m_model->scrollMode()) : 1;
}

// Returns 0 for no scroll direction. That value is free, as Qt::Horizontal is 1 and Qt::Vertical
// is 2, but it has to be tested before a cast to Qt::Orientation.
int KivoCoursewareWidget::syncOrientation() const
{
    if (!m_model)
        return 0;
    const int mode = m_model->scrollMode();
    if (mode & KivoCoursewareModel::ScrollModeVertical)
        return Qt::Vertical;
    if (mode & KivoCoursewareModel::ScrollModeHorizontal)
        return Qt::Horizontal;
    return 0;
}

// Null without a canvas view or without a scroll direction. Callers use this as the test for
// whether there is any position to synchronise.
KivoFloatScrollBar *KivoCoursewareWidget::canvasSyncBar() const
{
    const int orient = syncOrientation();
    if (!m_canvasView || orient == 0)
        return nullptr;
    return m_canvasView->scrollBar(Qt::Orientation(orient));
}

QScrollBar *KivoCoursewareWidget::docsSyncBar() const
{
    const int orient = syncOrientation();
    if (!m_docsView || orient == 0)
        return nullptr;
    return orient == Qt::Vertical ? m_docsView->verticalScrollBar() : m_docsView->horizontalScrollBar();
}

// Cuts only this widget's own handler; other listeners of the bar still see its values, which
// blocking the bar's signals would prevent. Calls are not counted, so a single resume ends any
// number of suspends.
void KivoCoursewareWidget::suspendLocalScrollSync()
{
    if (m_localSyncConnection)
        disconnect(m_localSyncConnection);
    m_localSyncConnection = QMetaObject::Connection();
}

void KivoCoursewareWidget::resumeLocalScrollSync()
{
    // Suspending first keeps one connection at most, however often this is called. The bar is
    // looked up anew, so after a change of scroll mode the handler moves to the bar of the new
    // direction.
    suspendLocalScrollSync();
    if (KivoFloatScrollBar *bar = canvasSyncBar())
        m_localSyncConnection = connect(bar, &KivoFloatScrollBar::valueChanged, this,
                                        &KivoCoursewareWidget::onCanvasLocalScrollValueChangedByMouseEvent);
}

// Handles the member's own scrolling. The document moves at once, but the room's position is only
// noted as pending, so a drag with hundreds of steps becomes at most one publication per timer
// tick.
void KivoCoursewareWidget::onCanvasLocalScrollValueChangedByMouseEvent(int value)
{
    if (!m_model)
        return;
    KivoFloatScrollBar *canvasBar = canvasSyncBar();
    const double canvasExtent = canvasBar ? double(canvasBar->pageStep() + canvasBar->maximum()) : 0.0;
    if (QScrollBar *docsBar = docsSyncBar()) {
        // The two bars can differ in length, so the value is scaled. Canvas value 3000 of 6000
        // moves a document bar of extent 3000 to 1500, and the pending position becomes 50000 on
        // the vertical scale.
        if (canvasExtent > 0)
            docsBar->setValue(int(double(value) * double(docsBar->pageStep() + docsBar->maximum()) / canvasExtent));
        else
            docsBar->setValue(value);
    }
    if (canvasExtent > 0)
        m_pendingScrollPos = uint(qMax(0, coursewareWidgetRound(double(value) / canvasExtent * double(scrollScale()))));
}

void KivoCoursewareWidget::timerEvent(QTimerEvent *event)
{
    // An id of 0 means that no publishing timer runs; every other timer of this object belongs to
    // the base class.
    if (event->timerId() != m_scrollTimerId || m_scrollTimerId == 0) {
        QPushButton::timerEvent(event);
        return;
    }
    // Positions that came from the room never touch the pending value, so they leave the two equal
    // and nothing is sent back.
    if (!m_model || m_pendingScrollPos == m_publishedScrollPos)
        return;
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] sync scroll pos for model: %s, old: %u, new: %d",
             qUtf8Printable(m_model->toString()), m_publishedScrollPos, int(m_pendingScrollPos));
    // The published value follows only when the model accepts the position. After a refusal the
    // two still differ, and the next tick tries again.
    if (m_model->setScrolledPos(m_pendingScrollPos, false, false))
        m_publishedScrollPos = m_pendingScrollPos;
}

void KivoCoursewareWidget::restoreCanvasRange()
{
    KivoFloatScrollBar *bar = canvasSyncBar();
    // Only the vertical range is remembered, as onPdfSizeChanged reports no other.
    if (!bar || !m_hasCanvasRange || syncOrientation() != Qt::Vertical)
        return;
    // A new range can clamp the bar's value and emit valueChanged; the block keeps that from
    // looking like a move. The earlier block state is put back at the end, so a caller's own block
    // survives.
    const bool blocked = bar->blockSignals(true);
    // A maximum of 0 or an empty range means there was nothing to scroll, so it is not written
    // over what the view has set.
    if (m_canvasRangeMax != 0 && m_canvasRangeMax != m_canvasRangeMin
        && (bar->minimum() != m_canvasRangeMin || bar->maximum() != m_canvasRangeMax))
        bar->setRange(m_canvasRangeMin, m_canvasRangeMax);
    if (m_canvasRangeStep != 0 && bar->pageStep() != m_canvasRangeStep)
        bar->setPageStep(m_canvasRangeStep);
    bar->blockSignals(blocked);
}

bool KivoCoursewareWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the wheel event, so the view does not scroll a second time on its
    // own. A wheel that scrollByWheel refuses goes on to the normal handling.
    if (event->type() == QEvent::Wheel && m_canvasView && watched == m_canvasView->viewport()
        && scrollByWheel(static_cast<QWheelEvent *>(event)))
        return true;
    if (watched == m_canvasView && event->type() == QEvent::Resize && !m_resizeRestorePending) {
        // The view resets its bars while it handles the resize; the position is put back once
        // that is done, and the reset is not taken for the member scrolling.
        m_resizeRestorePending = true;
        suspendLocalScrollSync();
        // The queued call runs after the view has finished its own resize handling. While one is
        // pending the flag holds back others, so a burst of resizes leads to a single restore.
        QMetaObject::invokeMethod(this, &KivoCoursewareWidget::restoreAfterCanvasResize, Qt::QueuedConnection);
    }
    return QPushButton::eventFilter(watched, event);
}

void KivoCoursewareWidget::restoreAfterCanvasResize()
{
    // Cleared before the restore, so that a resize caused by it can queue another one.
    m_resizeRestorePending = false;
    if (m_model && canvasSyncBar()) {
        // A local position not published yet wins over the room's.
        const uint position = m_pendingScrollPos != m_publishedScrollPos ? m_pendingScrollPos : m_model->scrolledPos();
        suspendLocalScrollSync();
        applyPosition(position);
    }
    // Runs even when there is nothing to restore, because eventFilter has already cut the local
    // handler.
    resumeLocalScrollSync();
}

// Turns a shared position into bar values: 50000 on the vertical scale with step 600 and maximum
// 5400 gives 0.5 x 6000 = 3000. Callers suspend the local handler around this call, otherwise the
// move would be queued for publishing.
void KivoCoursewareWidget::applyPosition(uint value)
{
    const double scale = double(scrollScale());
    KivoFloatScrollBar *canvasBar = canvasSyncBar();
    if (!canvasBar)
        return;
    // The range has to be right before the value is set, since a scroll bar clamps its value to
    // the range it has at that moment.
    restoreCanvasRange();
    const WhiteboardCanvas canvas = m_model ? m_model->canvas() : WhiteboardCanvas();
    if (canvas) {
        // An unfinished stroke or selection is ended before the content moves under it. The
        // selection calls form a bracket around the move: the will and abort calls before it, the
        // did call after it.
        canvas->abortDrawing();
        canvas->selectWillAbort();
        canvas->onSelectAbort();
    }
    canvasBar->setValue(int(double(value) / scale * double(canvasBar->pageStep() + canvasBar->maximum())));
    if (canvas)
        canvas->selectDidAbort();
    if (QScrollBar *docsBar = docsSyncBar())
        docsBar->setValue(int(double(value) / scale * double(docsBar->pageStep() + docsBar->maximum())));
}

void KivoCoursewareWidget::onCanvasRemoteScrollValueChanged(uint value)
{
    // The zoom is asked to go back before the position is applied, so the bars are set for the
    // restored size if a receiver acts directly.
    if (m_docsDocument && (m_docsDocument->isSlides() || m_docsDocument->isSpreadsheet()))
        emit zoomRestoreRequested();
    if (!canvasSyncBar())
        return;
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] new scroll value: %u for model: %s, move the scrollbar", value,
             m_model ? qUtf8Printable(m_model->toString()) : "null");
    suspendLocalScrollSync();
    applyPosition(value);
    resumeLocalScrollSync();
}

// The view asks for this after its size has changed the bars. The room's position is applied again
// instead of the bar's value being taken as a new one; the orientation is not needed, as the
// synchronised bar follows from the scroll mode.
void KivoCoursewareWidget::onCanvasLocalScrollValueChangedByResize(Qt::Orientation)
{
    KivoFloatScrollBar *bar = canvasSyncBar();
    if (!bar || !m_model)
        return;
    suspendLocalScrollSync();
    applyPosition(m_model->scrolledPos());
    resumeLocalScrollSync();
}

void KivoCoursewareWidget::onCanvasScrollHandlerHover(Qt::Orientation, bool hover)
{
    if (!m_model || !m_canvasView)
        return;
    const WhiteboardCanvas canvas = m_model->canvas();
    if (!canvas)
        return;
    // The drawing tool's cursor gives way to an arrow over the scroll handle; on leaving, the
    // canvas sets its own cursor again.
    if (hover)
        m_canvasView->viewport()->setCursor(Qt::ArrowCursor);
    else
        canvas->refreshCursor();
}

// A wheel turn moves a paged document by three steps of the arrow keys a notch (fractions of a
// notch from fine wheels and touch pads in proportion), through the bar that publishes the
// position to the room. Slides, boards without a document and zooming (Ctrl) are left alone.
bool KivoCoursewareWidget::scrollByWheel(QWheelEvent *event)
{
    if (!m_docsView || !m_docsDocument || m_docsDocument->isSlides() || (event->modifiers() & Qt::ControlModifier))
        return false;
    KivoFloatScrollBar *bar = canvasSyncBar();
    const int delta = event->angleDelta().y();
    // A mostly sideways gesture is left to the view, as is a bar that is switched off.
    if (!bar || !bar->isScrollEnabled() || delta == 0 || qAbs(event->angleDelta().x()) > qAbs(delta))
        return false;
    // One notch is a delta of 120: with 3 wheel lines it moves 120 x 20 x 3 / 120 = 60. A fine
    // delta of 8 moves 4, and a delta of 1 comes to 0, which the next line raises to a step of 1
    // so that slow gestures still move. A positive delta means up, hence the subtraction.
    const int move = delta * kCoursewareWidgetHotKeyStep * QApplication::wheelScrollLines() / 120;
    bar->setValue(qBound(bar->minimum(), bar->value() - (move != 0 ? move : (delta > 0 ? 1 : -1)), bar->maximum()));
    event->accept();
    return true;
}

bool KivoCoursewareWidget::handleHotKey(const QString &key)
{
    // For slides the key counts as handled although nothing moves, so the caller does not treat it
    // as unused.
    if (m_docsDocument && m_docsDocument->isSlides())
        return true;
    KivoFloatScrollBar *bar = canvasSyncBar();
    if (!m_docsView || !bar)
        return false;
    if (key == QLatin1String("Up")) {
        // The step goes through the canvas bar, so the document follows and the position is
        // published just as with a drag. At the top the value stays at the minimum.
        bar->setValue(qMax(bar->minimum(), bar->value() - kCoursewareWidgetHotKeyStep));
        return true;
    }
    if (key == QLatin1String("Down")) {
        bar->setValue(qMin(bar->maximum(), bar->value() + kCoursewareWidgetHotKeyStep));
        return true;
    }
    return false;
}

// --- operation, refresh, wait --------------------------------------------------------------------

void KivoCoursewareWidget::setOperationEnable(bool enable)
{
    if (!m_canvasView)
        return;
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] %s", enable ? "enable" : "disable");
    // Enabling takes effect only with a document. Everything else, including an enabled board,
    // falls through to the disabling part, where no position is published.
    if (enable && m_model && m_model->hasDocument() && m_docsDocument) {
        const int mode = m_model->scrollMode();
        const bool vertical = !m_docsDocument->isSlides();
        const bool horizontal = (mode & KivoCoursewareModel::ScrollModeHorizontal) != 0;
        m_canvasView->enableScrollBar(Qt::Vertical, vertical, 0, 0, 0);
        m_canvasView->enableScrollBar(Qt::Horizontal, horizontal, 0, 0, 0);
        KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] enable scrollbar, hor: %d, ver: %d, start scroll timer",
                 horizontal ? 1 : 0, (mode & KivoCoursewareModel::ScrollModeVertical) ? 1 : 0);
        // setOperationEnable(true) can come twice in a row; killing the old timer first keeps
        // exactly one running and its id known.
        if (m_scrollTimerId)
            killTimer(m_scrollTimerId);
        m_scrollTimerId = startTimer(kivoScaledMs(kCoursewareWidgetSyncIntervalMs), Qt::CoarseTimer);
        return;
    }
    m_canvasView->enableScrollBar(Qt::Vertical, false, 0, 0, 0);
    m_canvasView->enableScrollBar(Qt::Horizontal, false, 0, 0, 0);
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] disable scrollbar");
    if (m_scrollTimerId)
        killTimer(m_scrollTimerId);
    // Setting the id to 0 is what isScrollSyncTimerActive and timerEvent read as no timer.
    m_scrollTimerId = 0;
}

void KivoCoursewareWidget::refresh(bool canvasOnly)
{
    const WhiteboardCanvas canvas = m_model ? m_model->canvas() : WhiteboardCanvas();
    if (canvas)
        canvas->refreshCursor();
    // A reload of the document needs false here; true touches only the cursor and the drawings.
    if (!canvasOnly && m_model)
        loadContent(m_model->docsFileId(), m_model->shareToken());
    // While the blank-canvas timer runs, the widget's width is not settled yet. The drawings are
    // then left to the timer, which calls refresh(true) when it is done.
    if (m_canvasView && m_canvasView->scene() && !m_blankCanvasTimer->isActive()) {
        m_canvasView->callWhenReady([](QGraphicsScene *scene) {
            auto *shown = qobject_cast<KivoWhiteboardCanvas *>(scene);
            if (!shown)
                return;
            KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] load graphics of canvas: %s", qUtf8Printable(shown->name()));
            shown->loadGraphics();
        });
    }
}

void KivoCoursewareWidget::onWaitStateChanged(bool waitState)
{
    if (waitState == m_waitState)
        return;
    if (m_model) {
        // The canvas is told in both directions, before the reload that follows the end of a wait.
        if (const WhiteboardCanvas canvas = m_model->canvas())
            canvas->onWaitStateChanged(waitState);
    }
    // The new state has to be stored before refresh, because loadContent returns at once while
    // m_waitState is still true.
    m_waitState = waitState;
    if (!waitState)
        refresh(false);
}

void KivoCoursewareWidget::startBlankCanvasLoadTimer()
{
    // Starts over on each call: the current rectangle becomes the new reference and the old
    // connection is cut, so a repeated start does not make the handler run twice per tick.
    m_blankCanvasTimer->stop();
    m_blankCanvasTimer->setProperty(kCoursewareWidgetRectProperty, rect());
    disconnect(m_blankCanvasTimer, nullptr, this, nullptr);
    connect(m_blankCanvasTimer, &QTimer::timeout, this, &KivoCoursewareWidget::onBlankCanvasLoadGraphicsTimeout,
            Qt::QueuedConnection);
    m_blankCanvasTimer->start(kivoScaledMs(kCoursewareWidgetBlankCanvasMs));
}

void KivoCoursewareWidget::onBlankCanvasLoadGraphicsTimeout()
{
    const QRect stored = m_blankCanvasTimer->property(kCoursewareWidgetRectProperty).toRect();
    // Only the width is compared. With 800 stored and 640 now, the difference of 160 stores the
    // new rectangle; if the next tick finds 640 again, the difference is 0 and the drawings are
    // loaded.
    const int difference = qAbs(stored.width() - width());
    if (difference < 5 && width() > 0 && isVisible()) {
        KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] whiteboard's widget rect is ready, refresh");
        // The timer has to stop before refresh, which skips the drawings while it is active.
        m_blankCanvasTimer->stop();
        refresh(true);
    } else if (difference > 4) {
        // A settled but hidden or zero-width widget takes neither branch, so the timer simply goes
        // on checking until it is shown.
        KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] reset rect(%d,%d)", width(), height());
        m_blankCanvasTimer->setProperty(kCoursewareWidgetRectProperty, rect());
    }
}

void KivoCoursewareWidget::clearCache()
{
    if (!m_docsView)
        return;
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] clear model: %s pdf cache",
             m_model ? qUtf8Printable(m_model->toString()) : "null");
    m_docsView->clearImageCache();
}

void KivoCoursewareWidget::onCanvasFlipPageFailed()
{
    KivoIndicatorWrapper::showTextHUD(this, kText_turn_page_failed);
}

void KivoCoursewareWidget::onPdfDocumentLoadProcessChanged(double percent)
{
    if (!m_model)
        return;
    const int whole = int(percent);
    // Logs progress only in the tens: 40.7 is cut to 40 and logged, 41.2 is not.
    if (whole % 10 == 0)
        KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] test:%s,%d", qUtf8Printable(m_model->displayName()), whole);
}

void KivoCoursewareWidget::setCanvasTextEditing(bool editing)
{
    if (m_canvasView)
        m_canvasView->setTextEditing(editing);
}

void KivoCoursewareWidget::abortDrawing()
{
    if (!m_canvasView)
        return;
    // The view may hold no scene or another kind of scene; the cast gives null for both and the
    // call is skipped.
    if (auto *canvas = qobject_cast<KivoWhiteboardCanvas *>(m_canvasView->scene()))
        canvas->abortDrawing();
}

// Takes the canvas out of the view but keeps the view and the model. showEvent puts the scene back
// the next time this widget is shown.
void KivoCoursewareWidget::resetCanvasViewScene()
{
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] entry");
    if (m_canvasView)
        m_canvasView->setScene(nullptr);
}

void KivoCoursewareWidget::setContentSizeFunction(ContentSizeFunction function)
{
    // An empty function is replaced by the identity, so the stored one can be called at any time.
    m_contentSizeFunction = function ? std::move(function) : ContentSizeFunction([](QSizeF size) { return size; });
}

// --- context menu --------------------------------------------------------------------------------

void KivoCoursewareWidget::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_model) {
        KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] cw model is NULL, abort popup menu");
        return;
    }
    if (!m_model->isEnabled()) {
        KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] cw model is DISABLE, abort popup menu");
        return;
    }
    const QSharedPointer<QAction> currentAction = m_model->action(QStringLiteral("current_page"));
    // The current page is read from the action's text, and toInt gives 0 for a text that is no
    // number. Neither end of the document matches 0, so both entries are then enabled as long as
    // there are two pages.
    const int current = currentAction ? currentAction->text().toInt() : 0;
    const int pages = int(m_model->pageCount());
    auto *menu = new KivoMenu(this);
    menu->setObjectName(QStringLiteral("courseware_menu"));
    // The menu is left open when this method returns, so it has to delete itself on closing.
    menu->setDeleteOnClose(true);
    menu->setMenuWidth(140);
    QAction *previous = menu->addAction(kText_previous_page);
    previous->setObjectName(QStringLiteral("previous_page"));
    previous->setEnabled(current != 1 && pages >= 2);
    connect(previous, &QAction::triggered, this, &KivoCoursewareWidget::onMenuPreviousPageRequested);
    QAction *next = menu->addAction(kText_next_page);
    next->setObjectName(QStringLiteral("next_page"));
    next->setEnabled(current != pages && pages >= 2);
    connect(next, &QAction::triggered, this, &KivoCoursewareWidget::onMenuNextPageRequested);
    if (m_model->isClosable()) {
        menu->addSeparator();
        QAction *close = menu->addAction(kText_end_share_opened_file);
        close->setObjectName(QStringLiteral("end_share_opened_file"));
        connect(close, &QAction::triggered, this, &KivoCoursewareWidget::onMenuCloseRequested);
    }
    Q_UNUSED(event);
    menu->popupAt(QCursor::pos());
}

void KivoCoursewareWidget::onMenuPreviousPageRequested()
{
    // The menu stays open while the room goes on, so each handler tests the model again: it may
    // have been disabled or detached since the entry was built.
    if (!m_model || !m_model->isEnabled())
        return;
    // Triggering the model's own action sends the menu down the same path as whatever else uses
    // that action, so the page logic is not repeated here.
    if (const QSharedPointer<QAction> action = m_model->action(QStringLiteral("prev_page")))
        action->trigger();
}

void KivoCoursewareWidget::onMenuNextPageRequested()
{
    if (!m_model || !m_model->isEnabled())
        return;
    if (const QSharedPointer<QAction> action = m_model->action(QStringLiteral("next_page")))
        action->trigger();
}

void KivoCoursewareWidget::onMenuCloseRequested()
{
    // Only asks for the close; the widget keeps its model until the owner detaches it.
    if (m_model && m_model->isEnabled() && m_model->isClosable())
        emit closeRequested(m_model);
}

void KivoCoursewareWidget::showEvent(QShowEvent *event)
{
    QPushButton::showEvent(event);
    // Back in front after another courseware: a view whose canvas was taken away while the
    // other one was shown gets it back, at the room's position.
    if (!m_model || !m_canvasView)
        return;
    const WhiteboardCanvas canvas = m_model->canvas();
    // With the right scene already in place, an ordinary show leaves the scroll position alone.
    if (!canvas || m_canvasView->scene() == canvas.data())
        return;
    suspendLocalScrollSync();
    m_canvasView->setScene(canvas.data());
    m_canvasView->adjustContentSize();
    // Same order as in checkIfPrepared: scene, size, range, and the position last, because each
    // step can reset what the next one sets.
    restoreCanvasRange();
    applyPosition(m_model->scrolledPos());
    resumeLocalScrollSync();
}

// --- detaching -----------------------------------------------------------------------------------

void KivoCoursewareWidget::detachCourseware()
{
    // Makes a second call harmless, which matters because both attachCourseware and the destructor
    // call this without checking.
    if (!m_model)
        return;
    // With both positions equal, a tick that still comes has nothing to publish, and the next
    // courseware does not inherit a position.
    m_pendingScrollPos = 0;
    m_publishedScrollPos = 0;
    // The notifier points at the document view, so it is withdrawn before resetPayload removes
    // that view.
    if (m_docsView)
        m_model->setCurrentPageTextNotifier(nullptr, nullptr);
    m_model->setActionsEnabled(false);
    // The model may outlive this widget; it must not keep functions that answer from a document
    // about to be deleted.
    m_model->resetPageFunctions();
    for (const QMetaObject::Connection &connection : qAsConst(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    if (m_refreshConnection)
        disconnect(m_refreshConnection);
    m_refreshConnection = QMetaObject::Connection();
    if (m_sheetConnection)
        disconnect(m_sheetConnection);
    m_sheetConnection = QMetaObject::Connection();
    // The model is released before the views are taken down, so a slot that fires during the
    // teardown finds null and returns early.
    m_model.reset();
    // Emptied so that the next courseware does not count as prepared because of this one.
    m_prepared.clear();
    resetPayload();
    setOperationEnable(false);
    // The canvas view is gone already: the publishing timer stops here.
    if (m_scrollTimerId)
        killTimer(m_scrollTimerId);
    m_scrollTimerId = 0;
    // The ratio belonged to the old document; without the reset the next one would be squeezed
    // into that shape until its own size is known.
    m_aspectLayout->enableFixedSizeRatio(false, QSizeF(0, 0));
    m_aspectLayout->setAspectRatio(QSize());
}

void KivoCoursewareWidget::resetPayload()
{
    KIVO_LOG(kCoursewareWidgetModule, "[%s][%s] entry");
    // The remembered range describes the document being removed and must not be written to the
    // next canvas bar.
    m_hasCanvasRange = false;
    if (m_docsDocument) {
        // Cut in both directions: the document's status must not reach this widget any more, nor
        // currentFileChange a document awaiting deletion.
        disconnect(m_docsDocument, nullptr, this, nullptr);
        disconnect(this, nullptr, m_docsDocument, nullptr);
        // deleteLater, because this can run inside a slot called by the object itself. The pointer
        // is cleared at once, so the checks elsewhere treat the document as gone already.
        m_docsDocument->deleteLater();
        m_docsDocument = nullptr;
    }
    if (m_docsView) {
        disconnect(m_docsView, nullptr, this, nullptr);
        m_docsView->clearImageCache();
        m_stack->removeWidget(m_docsView);
        m_docsView->close();
        m_docsView->deleteLater();
        m_docsView = nullptr;
    }
    if (m_canvasView) {
        // The filter goes first; otherwise a resize during the teardown could queue another
        // restore.
        m_canvasView->removeEventFilter(this);
        m_canvasView->setScene(nullptr);
        m_stack->removeWidget(m_canvasView);
        // Has to happen while the view still exists, as the local handler hangs on one of its
        // scroll bars.
        suspendLocalScrollSync();
        disconnect(m_canvasView, nullptr, this, nullptr);
        m_canvasView->close();
        m_canvasView->deleteLater();
        m_canvasView = nullptr;
    }
}
