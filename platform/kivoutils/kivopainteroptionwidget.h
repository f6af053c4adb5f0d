#pragma once
// The choice panel of a drawing tool, bound to a KivoPainterOptionModel: one narrow column (32 px
// wide) of its colour swatches, then, below a separator, its sizes.

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class KivoPainterOptionModel;

class KivoPainterOptionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit KivoPainterOptionWidget(KivoPainterOptionModel *model, QWidget *parent = nullptr);
    ~KivoPainterOptionWidget() override;

    KivoPainterOptionModel *model() const;
    // Binds the panel to another model (null leaves it empty) and rebuilds its rows.
    void setModel(KivoPainterOptionModel *model);
    // The button of an item of a section (object name "<section>_<index>").
    QAbstractButton *itemButton(const QString &section, int index) const;

private:
    void refresh();
    void clearRows();

    QPointer<KivoPainterOptionModel> m_model;
};
