#pragma once
// The rows of the country-code picker's list: one-letter group headers, country entries
// ("name +code") and the no-result entry. Headers get a grey background and a lower row, the
// row under the mouse of the attached view a light background.

#include <QStringListModel>

class QAbstractItemView;

class KivoCountryCodeModel : public QStringListModel
{
    Q_OBJECT

public:
    explicit KivoCountryCodeModel(QObject *parent = nullptr);
    ~KivoCountryCodeModel() override;

    QVariant data(const QModelIndex &index, int role) const override;
    // Hover tracking for that view.
    void attachView(QAbstractItemView *view);
    int hoverRow() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_hoverRow = -1;
};
