#pragma once
// Searches the country list through the account service and fills the picker's model with the
// reply to the latest search only; an empty reply becomes the one no-result entry.

#include <QObject>
#include <QString>

class KivoCountryCodeModel;
class QAction;

class KivoCountryCodeSearchProxy : public QObject
{
    Q_OBJECT

public:
    explicit KivoCountryCodeSearchProxy(QObject *parent = nullptr);
    ~KivoCountryCodeSearchProxy() override;

    void search(const QString &text);
    KivoCountryCodeModel *model() const;
    // The account service's shared country-code action; null without the service.
    QAction *countryCodeAction() const;

private:
    KivoCountryCodeModel *m_model = nullptr;
    uint m_latestRequest = 0;
};
