#pragma once
// The process-wide service locator: creates each service when asked, hands out plain pointers
// (null while a service does not exist) and deletes the services when asked. It comes into being
// on the first instance() call and lives until the process ends.
//
// instance() may be called from any thread; the init, uninit and getter calls belong to the
// GUI thread.
//
// The room service comes with the meeting layer: initRoomService() loads that layer when it is not
// there yet and creates no room service when it cannot.

#include <QObject>

class KivoAccountService;
class KivoAnalytics;
class KivoAppMiscService;
class KivoClientReport;
class KivoConferenceService;
class KivoDocumentService;
class KivoRoomService;

class KivoCoreService : public QObject
{
    Q_OBJECT

public:
    static KivoCoreService *instance();

    // Address of the document-conversion service the document service is given (a deployment
    // value; empty when not configured). Log it only through kivoMaskUrl().
    static QString documentUploadTarget();

    KivoAppMiscService *appMiscService() const;
    KivoAccountService *accountService() const;
    KivoConferenceService *conferenceService() const;
    KivoRoomService *roomService() const;
    KivoClientReport *clientReport() const;
    KivoAnalytics *analytics() const;
    KivoDocumentService *documentService() const;

    void initAppMiscService();
    void initAccountService();
    void initConferenceService();
    void initRoomService();
    void initClientReport();
    void initAnalytics();
    void initDocumentService();

    void uninitAppMiscService();
    void uninitAccountService();
    void uninitConferenceService();
    void uninitRoomService();
    void uninitClientReport();
    void uninitAnalytics();
    void uninitDocumentService();

    // The running program never deletes the locator.
    ~KivoCoreService() override;

private:
    KivoCoreService();

    KivoAppMiscService *m_appMiscService = nullptr;
    KivoAccountService *m_accountService = nullptr;
    KivoConferenceService *m_conferenceService = nullptr;
    KivoRoomService *m_roomService = nullptr;
    KivoClientReport *m_clientReport = nullptr;
    KivoAnalytics *m_analytics = nullptr;
    KivoDocumentService *m_documentService = nullptr;
};
