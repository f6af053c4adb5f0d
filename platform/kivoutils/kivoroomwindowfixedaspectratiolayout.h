#pragma once
// The meeting window's layout: a title bar and a tool bar of fixed heights with the main view
// of a fixed aspect ratio between them.

#include "platform/kivoutils/kivofixedaspectratiolayout.h"

class KivoRoomWindowFixedAspectRatioLayout : public KivoFixedAspectRatioLayout
{
    Q_OBJECT
public:
    explicit KivoRoomWindowFixedAspectRatioLayout(const QSize &mainViewAspectRatio = QSize(16, 9), int titleBarHeight = 40,
                                                  int toolBarHeight = 64, QWidget *parent = nullptr);
    ~KivoRoomWindowFixedAspectRatioLayout() override;

    QSize mainViewAspectRatio() const;
    void setMainViewAspectRatio(const QSize &ratio);
    int toolBarHeight() const;
    void setToolBarHeight(int height);
    int titleBarHeight() const;
    void setTitleBarHeight(int height);
    // The window height for a width: main view by the ratio plus both bars.
    int heightForWindowWidth(int width) const;

protected:
    QRect contentRect(const QRect &rect) const override;

private:
    int m_title;
    int m_tool;
};
