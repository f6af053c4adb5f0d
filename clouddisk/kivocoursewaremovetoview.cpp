/*
 * Shows a folder tree in a box over the parent widget and reports the id of the folder picked. The
 * caller sets the size and the kind of space, opens the box with popup, and passes the service's
 * reply to setFolderTree, before or after the box is shown. setFolderTree adds a root entry to the
 * JSON, marks the moved folders as disabled and loads the result into the tree model. Confirming
 * emits confirmMove and closes the box, while cancelling just hides it.
 */
#include "clouddisk/kivocoursewaremovetoview.h"

#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarejsontreemodel.h"
#include "clouddisk/kivocoursewaremovetoviewdelegate.h"
#include "clouddisk/kivomaskpopup.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivojsonreader.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Type value written into the root entry that setFolderTree adds to the reply.
const int kFolderType = 0x10000000;
} // namespace

KivoCoursewareMoveToView::KivoCoursewareMoveToView(QWidget *parent)
    : KivoWidget(QStringLiteral("courseware_move_to"), parent)
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    setPanel(true);

    m_content = new QFrame(this);
    m_content->setObjectName(QStringLiteral("move_to_view_content"));

    m_tree = new QTreeView(m_content);
    m_tree->setObjectName(QStringLiteral("target_folder_tree"));
    m_tree->setIndentation(32);
    m_tree->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_tree->setHeaderHidden(true);
    // The delegate writes light on dark (the meeting's look): the tree gets the dark ground.
    m_tree->setStyleSheet(QStringLiteral("QTreeView#target_folder_tree { background: #26292b; border: none; }"));
    // A view does not take ownership of its delegate, so the tree is passed as the parent that
    // deletes it.
    m_tree->setItemDelegateForColumn(0, new KivoCoursewareMoveToViewDelegate(m_tree));
    m_model = new KivoCoursewareJsonTreeModel(this);
    m_tree->setModel(m_model);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *horizontalBar = new KivoFloatScrollBar(Qt::Horizontal, m_tree, QStringLiteral("floatscrollbar_room"));
    horizontalBar->setFixedHeight(4);
    auto *verticalBar = new KivoFloatScrollBar(Qt::Vertical, m_tree, QStringLiteral("floatscrollbar_room"));
    verticalBar->setFixedWidth(4);
    // Names of newly opened levels are indented further. Fitting the column to them lets the
    // horizontal scroll bar appear when they are wider than the view.
    connect(m_tree, &QTreeView::expanded, m_tree, [this]() { m_tree->resizeColumnToContents(0); });

    m_buttonsFrame = new QFrame(m_content);
    m_buttonsFrame->setObjectName(QStringLiteral("move_to_view_buttons_frame"));
    m_buttonsFrame->setFixedSize(340, 54);
    auto *buttonsLayout = new QHBoxLayout(m_buttonsFrame);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->addStretch();
    m_cancelButton = new KivoToolButton(QString(), m_buttonsFrame);
    m_cancelButton->setObjectName(QStringLiteral("move_to_folder_cancel_btn"));
    m_cancelButton->setText(kText_file_cancel_upload_cancel);
    m_cancelButton->setFixedSize(80, 30);
    buttonsLayout->addWidget(m_cancelButton);
    m_confirmButton = new KivoToolButton(QString(), m_buttonsFrame);
    m_confirmButton->setObjectName(QStringLiteral("move_to_folder_confirm_btn"));
    m_confirmButton->setText(kText_file_cancel_upload_confirm);
    m_confirmButton->setFixedSize(80, 30);
    buttonsLayout->addWidget(m_confirmButton);
    buttonsLayout->setSpacing(20);
    // Cancel hides the widget without a signal, so the tree and its selection stay until the next
    // setFolderTree.
    connect(m_cancelButton, &KivoToolButton::clicked, this, &QWidget::hide);
    connect(m_confirmButton, &KivoToolButton::clicked, this, &KivoCoursewareMoveToView::onConfirm);

    auto *title = new QLabel(kText_file_move_to_target_select, m_content);
    title->setObjectName(QStringLiteral("move_to_folder_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setFixedSize(340, 34);
    auto *line = new QFrame(m_content);
    line->setObjectName(QStringLiteral("move_to_folder_h_line"));
    line->setFixedHeight(1);

    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(title, 4);
    contentLayout->addWidget(line);
    contentLayout->addSpacing(10);
    contentLayout->addWidget(m_tree);
    contentLayout->addWidget(m_buttonsFrame);
}

KivoCoursewareMoveToView::~KivoCoursewareMoveToView() = default;

// popup centres the content by the size it has at that moment, so set the size first.
void KivoCoursewareMoveToView::setContentSize(int width, int height)
{
    m_content->resize(width, height);
}

// The flag is read when setFolderTree builds the root entry; a tree that is already loaded keeps
// its root name.
void KivoCoursewareMoveToView::setOrganizationList(bool organization)
{
    m_organizationList = organization;
}

bool KivoCoursewareMoveToView::isOrganizationList() const
{
    return m_organizationList;
}

QTreeView *KivoCoursewareMoveToView::folderTree() const
{
    return m_tree;
}

KivoCoursewareJsonTreeModel *KivoCoursewareMoveToView::treeModel() const
{
    return m_model;
}

void KivoCoursewareMoveToView::setFolderTree(const QByteArray &reply, const QStringList &movedIds)
{
    const QJsonDocument document = KivoJsonReader::read(reply);
    // Leaving before the model is touched keeps the former tree and its selection.
    if (document.isEmpty() || !document.isObject())
        return;

    QJsonObject top = document.object();
    const QJsonObject root{
        {QStringLiteral("id"), QString()},
        {QStringLiteral("name"),
         m_organizationList ? QString(kText_file_enterprise_cloud_disk) : QString(kText_file_my_cloud_disk)},
        {QStringLiteral("parent_id"), QString()},
        {QStringLiteral("size"), 0},
        {QStringLiteral("timestamp"), 0},
        {QStringLiteral("enable"), true},
        {QStringLiteral("type"), kFolderType},
    };
    // insert replaces a file_info value the reply may already have at its top level, so the root
    // shows the name chosen here.
    top.insert(QStringLiteral("file_info"), root);
    // Each pass works on the result of the one before, so the marks add up: with two moved ids the
    // second call receives the tree in which the first is already disabled.
    for (const QString &id : movedIds) {
        if (!id.isEmpty())
            top = KivoCoursewareJsonTreeModel::disableFolder(top, id);
    }

    m_model->load(QJsonDocument(top).toJson(QJsonDocument::Compact));
    const QModelIndex first = m_model->index(0, 0);
    // The root is selected and opened at once, so confirming without a further click has exactly
    // one target.
    m_tree->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
    m_tree->expand(first);
}

// The parent is looked up on this call, so a caller may give the picker another parent just before
// showing it.
void KivoCoursewareMoveToView::popup()
{
    KivoMaskPopup::placeOverParent(this, m_content);
}

void KivoCoursewareMoveToView::onConfirm()
{
    // With no selection or more than one selected index there is no single target; the picker then
    // stays open and emits nothing.
    const QModelIndexList selected = m_tree->selectionModel()->selectedIndexes();
    if (selected.size() != 1)
        return;
    // The signal goes out before the widget closes, so directly connected receivers run while the
    // picker is still shown.
    emit confirmMove(selected.first().data(KivoCoursewareJsonTreeModel::IdRole).toString());
    close();
}

void KivoCoursewareMoveToView::paintEvent(QPaintEvent *event)
{
    // The mask is filled first because what the base class paints has to lie on top of it.
    KivoMaskPopup::paintMask(this);
    KivoWidget::paintEvent(event);
}
