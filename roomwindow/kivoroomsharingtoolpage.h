#pragma once
// The middle of the top tool bar while the sharing scene is shown: a caption, a title stack
// (0: the list of the room's shared modules, 1: who shares the screen), a separator and the
// page tool bar. It follows the window's sharing tool controller, which decides the title and
// receives the page tool bar's zoom and canvas-tool requests.

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QStackedLayout;
class KivoCoursewarePageToolBar;
class KivoCurrentSharingModuleController;
class KivoScreeShareTitle;
class KivoSharingToolController;
class KivoUserModelQt;
class KivoVideoSourceModel;

class KivoRoomSharingToolPage : public QWidget
{
    Q_OBJECT

public:
    explicit KivoRoomSharingToolPage(QWidget *parent);
    ~KivoRoomSharingToolPage() override;

    // Moves every connection to the new controller (null: none).
    void attachToolController(KivoSharingToolController *controller);
    KivoSharingToolController *toolController() const;
    void setupSharingListView();
    void onToolControllerPostLoad(int reason, int errorCode);
    void setVisible(bool visible) override;

    int titleStackIndex() const;
    uint permissions() const;
    QLabel *captionLabel() const;
    QWidget *titleContainer() const;
    QWidget *titleStackWidget() const;
    KivoScreeShareTitle *screenShareTitle() const;
    QFrame *separator() const;
    KivoCoursewarePageToolBar *pageToolBar() const;

public slots:
    void onTitleStackChangeRequest(int index);
    void onScreenSharingSourceChanged(QSharedPointer<KivoVideoSourceModel> source);
    void onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);

protected slots:
    void onCurrentSharingModuleCustomSizeChanged(bool isMedia, int width);
    void onPageToolBarSizeChanged();
    void onRoomSharingChanged(bool isSharing);
    void onMultiScreenModeChanged(bool isMultiScreenMode);

private:
    void setCaptionVisible(bool visible);
    // The stack takes width w; the container adds the caption's width while it is wanted.
    void applyWidth(int width);
    // The room's current-sharing-module controller, registered when create and missing.
    static KivoCurrentSharingModuleController *sharingModuleController(bool create);
    QStackedLayout *stackLayout() const;

    int m_titleStackIndex = -1;
    QPointer<KivoSharingToolController> m_toolController;
    QList<QMetaObject::Connection> m_toolConnections;
    uint m_permissions = 0;
    QLabel *m_caption = nullptr;
    QWidget *m_titleContainer = nullptr;
    QWidget *m_stackWidget = nullptr;
    KivoScreeShareTitle *m_screenShareTitle = nullptr;
    QFrame *m_separator = nullptr;
    KivoCoursewarePageToolBar *m_pageToolBar = nullptr;
};
