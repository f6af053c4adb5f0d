#pragma once
// Horizontal header of a document list: section 1 is a round check-all button (sections 0 and 1
// toggle it and never sort); the other sections sort as usual.

#include <QHeaderView>

class KivoCoursewareListHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    KivoCoursewareListHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~KivoCoursewareListHeaderView() override;

    // Keeps the check-all mark in step with the rows, without checkStateChanged.
    void setChecked(bool checked);
    bool isChecked() const;
    bool isHovered() const;

signals:
    void checkStateChanged(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    bool isCheckSection(int logicalIndex) const;

    bool m_checked = false;
    bool m_hovered = false;
};
