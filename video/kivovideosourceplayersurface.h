#pragma once
// The overlay a video player shows in front of one seat's video: a banner with the display
// name and permissions mark, a name plate with the role suffix and a live microphone glyph,
// the camera, microphone and more buttons, a close button, a statistics strip opened by three
// quick presses on the name, a network warning and a darkening mask. The player tells it on
// every paint what is shown (frame, device error, level, quality, video rectangle); the seat's
// owner gives it the member's identity and binds the source's actions to its buttons.
//
// Styles: 0 small seat (grid and gallery cells), 1 large seat, 2 large seat without the more
// button. GUI thread only.

#include "settings/video/kivovideosourcemodel.h"

#include <QColor>
#include <QGraphicsScene>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

class KivoMenu;
class KivoToolButton;
class QAction;
class QFrame;
class QGraphicsProxyWidget;
class QLabel;
class QPainter;
class QWidget;

class KivoVideoSourcePlayerSurface : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit KivoVideoSourcePlayerSurface(int style, QObject *parent = nullptr);
    ~KivoVideoSourcePlayerSurface() override;

    // A bound device action of the own seat whose device the user may not use ("isSelf" true,
    // "allow_use" false): its button and menu entry are hidden.
    static bool isUseForbidden(QAction *action);

    void setStyle(int style);
    int style() const;
    void setIndicatorPlacement(int mode);
    // The member's identity; the plate's role suffix then follows the member's role changes in
    // the current room (host, administrator, assistant given or taken back) until the next call.
    void setUserInfo(const QString &id, const QString &name, bool isSelf, bool isHost, bool isAdmin);
    QString userId() const;
    void setDisplayName(const QString &name);
    void setUserDisplayerVisible(bool visible);
    void setMicButtonVisible(bool visible);
    void setMoreButtonVisible(bool visible);
    void setMicButtonVisibleIfAllowed(bool visible);
    void setNetworkQualityGood(bool good);

    void setCameraAction(QAction *action);
    void setMuteAction(QAction *action);
    void setPermissionsAction(QAction *action);
    void setCloseAction(QAction *action);
    QAction *permissionsAction() const;
    KivoToolButton *cameraButton() const;
    KivoToolButton *micButton() const;
    KivoToolButton *moreButton() const;

    // From the player, on every paint.
    void setFrameShown(bool shown);
    void setDeviceError(bool error);
    void setSoundLevel(int level, bool aboveThreshold);
    void setNetworkQuality(int quality, const QString &detail);
    void setVideoRect(const QRectF &rect);
    // How high a band at the view's bottom edge lies under something in front of the seat (the
    // meeting window's bottom tool bar over the picture in full screen); the name plate stays
    // above it. 0 when nothing covers the seat.
    void setBottomCover(qreal height);
    qreal bottomCover() const;
    void placeNetworkTip();
    void placeUserDisplayer();
    void placeButtonBar();

    // Steps of the microphone glyph: 2 plus the level steps.
    int levelSteps() const;
    // Draws the level the microphone glyph shows (its filled part) where the glyph is, the
    // painter in scene coordinates. The view draws it over the overlay's items: the glyph's
    // widget shows the microphone alone, so that a level step changes no item. Each step's
    // picture is made once per glyph look, colour, pixel ratio and part of a pixel the glyph
    // lies off the grid, and reused.
    void drawLevelGlyph(QPainter *painter);
    // How many pictures of level steps were made since the overlay was made.
    int levelPictureCount() const;
    // Where the name plate is, in scene coordinates.
    QRectF userDisplayerRect() const;
    // The text the name plate shows (name, maybe elided, and role suffix).
    QString userDisplayText() const;
    bool isStatisticsVisible() const;
    bool isHovered() const;
    // The open more menu, or null.
    KivoMenu *moreMenu() const;

signals:
    // An item shows something else (its widget is about to be repainted), moved, was resized,
    // came or went: told before the scene reports it.
    void itemsChanged();
    void networkQualityToastRequest();
    void seeHimRequest(bool confirm);
    void setSpeechRequest(QString id);

public slots:
    virtual void onSceneRectChanged(QRectF rectf);
    void onThemeChanged(bool iconColorChanged, QStringList changedItem);
    void onMoreMenuRequest(bool checked);
    void onVideoSourceChanged(QVector<VideoSourceModel> totalSeats, QVector<VideoSourceModel> lineSeats,
                              QVector<VideoSourceModel> stageSeats);
    void onMicBtnMaskClick();
    void onCameraBtnMaskClick();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void buildItems();
    QGraphicsProxyWidget *embed(QWidget *widget, qreal z);
    void applyStyle();
    void updateButtonsVisibility();
    void updateUserDisplayer();
    void onNameLabelPressed();
    // The level's filled part, in the glyph's coordinates.
    void paintMicGlyph(QPainter *painter, int level);
    // Where the glyph lies, in scene coordinates (null when it is not shown).
    QRectF levelGlyphRect() const;
    // The level the glyph shows now: the last one heard while a level that fell silent is held.
    int shownLevel();
    // The glyph's highlight follows the shown level (filled, not muted); set when the level
    // changes, before the glyph is drawn, since a change of it while painting asks for another
    // paint.
    void updateGlyphHighlight(int level, bool painting);
    void updateMicGlyph();
    void setButtonHighlighted(KivoToolButton *button, bool highlighted);
    void onAssistantInfo(const QString &userId);
    void followMemberRole(const QString &id);
    QSizeF viewSize() const;
    qreal videoY() const;
    bool isPlateAtBottomRight() const;
    int videoSourceCount() const;
    bool hasVideoSeatController() const;
    bool isSelfSeat() const;

    int m_style = 0;
    int m_indicatorPlacement = 1;
    QRectF m_videoRect;
    qreal m_bottomCover = 0;
    bool m_frameShown = false;
    bool m_deviceError = false;
    bool m_bannerEnabled = false;
    bool m_hovered = false;
    bool m_cameraHoverVisible = false;
    bool m_micHoverVisible = false;
    bool m_moreHoverVisible = false;
    int m_levelSteps = 2;
    int m_lastLevel = 0;
    long long m_lastLevelTime = 0;
    int m_clickCounter = 0;
    long long m_lastClickTime = -1;
    QColor m_dominantColor;
    // The glyph's "highlight" property as last set.
    bool m_glyphHighlight = false;
    // What a level's picture was made for: the step, the look, the colour, the pixel ratio, the
    // part of a pixel the glyph lies off the grid and its width (the fractions in 1/4096ths).
    struct LevelKey
    {
        int level = 0;
        int look = 0;
        QRgb color = 0;
        int ratio = 0;
        int partX = 0;
        int partY = 0;
        int width = 0;
        bool operator==(const LevelKey &other) const
        {
            return level == other.level && look == other.look && color == other.color && ratio == other.ratio
                   && partX == other.partX && partY == other.partY && width == other.width;
        }
    };
    struct LevelPicture
    {
        LevelKey key;
        QPixmap picture;
    };
    QVector<LevelPicture> m_levelPictures;
    int m_levelPicturesMade = 0;
    QPointer<KivoMenu> m_moreMenu;

    QFrame *m_banner = nullptr;
    KivoToolButton *m_permissionsMark = nullptr;
    QLabel *m_bannerLabel = nullptr;
    KivoToolButton *m_closeButton = nullptr;
    QFrame *m_sceneMask = nullptr;
    QFrame *m_buttonBar = nullptr;
    KivoToolButton *m_cameraButton = nullptr;
    KivoToolButton *m_micButton = nullptr;
    KivoToolButton *m_moreButton = nullptr;
    QFrame *m_statView = nullptr;
    QLabel *m_statLabel = nullptr;
    QWidget *m_displayerContainer = nullptr;
    QFrame *m_userDisplayer = nullptr;
    QLabel *m_nameLabel = nullptr;
    KivoToolButton *m_micWave = nullptr;
    QWidget *m_networkTip = nullptr;

    QGraphicsProxyWidget *m_bannerItem = nullptr;
    QGraphicsProxyWidget *m_closeItem = nullptr;
    QGraphicsProxyWidget *m_maskItem = nullptr;
    QGraphicsProxyWidget *m_barItem = nullptr;
    QGraphicsProxyWidget *m_statItem = nullptr;
    QGraphicsProxyWidget *m_displayerItem = nullptr;
    QGraphicsProxyWidget *m_networkItem = nullptr;

    QPointer<QAction> m_closeAction;
    QPointer<QAction> m_cameraAction;
    QPointer<QAction> m_muteAction;
    QPointer<QAction> m_permissionsAction;
    QMetaObject::Connection m_closeChanged;
    QMetaObject::Connection m_closeDestroyed;
    QMetaObject::Connection m_cameraChanged;
    QMetaObject::Connection m_cameraDestroyed;
    QMetaObject::Connection m_muteChanged;
    QMetaObject::Connection m_muteDestroyed;
    QMetaObject::Connection m_muteMirror;
    QMetaObject::Connection m_permissionsChanged;
    QMetaObject::Connection m_permissionsDestroyed;
    QMetaObject::Connection m_roleChanged;
};
