#pragma once
// The pop-up that shows an order's payment QR code, with a loading page while the order is
// being made and an error page with a retry button. It deletes itself when closed.

#include <QImage>
#include <QWidget>

class KivoSpinner;
class QLabel;
class QStackedLayout;

class KivoPayQRCodeWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KivoPayQRCodeWindow(QWidget *parent = nullptr);

    void startLoading();
    void stopLoading();
    // 0 the code, 1 the error page, 2 the loading page.
    void setCurrentPage(int index);
    int currentPage() const;
    // Shows the code page with the image; a null image changes nothing.
    void setQRCodeImage(const QImage &image);

signals:
    void refresh();

private:
    QWidget *m_centerPage = nullptr;
    QStackedLayout *m_pages = nullptr;
    QWidget *m_codePage = nullptr;
    QWidget *m_errorPage = nullptr;
    QWidget *m_loadingPage = nullptr;
    KivoSpinner *m_spinner = nullptr;
};
