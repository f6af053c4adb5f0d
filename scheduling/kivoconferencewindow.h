#pragma once
// The meeting form. This holds its start-time field (lists that disable the past, a typed time
// checked and restored) and its attendee chips (filled in batches, added, removed, counted).

#include "scheduling/kivoattendeechipinfo.h"
#include "scheduling/kivoconferenceformoptions.h"
#include "services/kivoconferencemodel.h"

#include <QDateTime>
#include <QMap>
#include <QWidget>

class KivoAttendeesLabel;
class KivoConferenceTimeModel;
class KivoFlowlayout;
class KivoTimeSelectEditor;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;

class KivoConferenceWindow : public QWidget
{
    Q_OBJECT
public:
    KivoConferenceWindow(int type, const KivoConferenceFormOptions &options,
                         const ConferenceService::KivoConferenceModel &info,
                         QObject *parent = nullptr, Qt::WindowFlags flags = Qt::Dialog);
    ~KivoConferenceWindow() override;

    KivoTimeSelectEditor *startTimeEditor() const { return m_startEditor; }
    KivoConferenceTimeModel *hourModel() const { return m_hourModel; }
    KivoConferenceTimeModel *minuteModel() const { return m_minuteModel; }
    QString dateText() const;
    QString startTimeText() const;
    // Puts the text into the date field and rebuilds the start-time lists for its date.
    void setDateText(const QString &text);
    // A date field text: "yyyy-MM-dd" and the weekday's name.
    static QString dateFieldText(const QDate &date);

    void refreshStartTimeLists(bool todayOrEarlier);
    bool isValidStartTime(const QString &text) const;
    bool checkStartTime();

    void addAttendeeChips(const QVector<KivoAttendeeChipInfo> &chips);
    void removeAttendeeChips(const QVector<KivoAttendeeChipInfo> &chips);
    void clearAttendeeChips();
    void updateSelectedCount();
    int selectedAttendeeCount() const;
    QLabel *selectedCountLabel() const { return m_countLabel; }
    QWidget *chipContainer() const { return m_chipContainer; }
    const QMap<int, KivoAttendeesLabel *> &chipMap() const { return m_chips; }

signals:
    void conferenceTimeChanged();
    void selectNumChanged();
    void removeLable(int id, QString name, QString email);

private:
    void buildStartTime(QWidget *row);
    void buildChipArea(QWidget *row);
    void keepStartTimeValid(const QString &text);
    void refreshMinutes(int hour, bool todayOrEarlier);
    void addNextChipBatch();
    QDate fieldDate() const;

    int m_type;
    KivoConferenceFormOptions m_options;
    ConferenceService::KivoConferenceModel m_info;
    QDateTime m_createTime;
    QString m_initialStartText;
    QString m_lastValidStart;
    QLineEdit *m_dateEdit = nullptr;
    KivoTimeSelectEditor *m_startEditor = nullptr;
    KivoConferenceTimeModel *m_hourModel = nullptr;
    KivoConferenceTimeModel *m_minuteModel = nullptr;

    QLabel *m_countLabel = nullptr;
    QScrollArea *m_chipArea = nullptr;
    QWidget *m_chipContainer = nullptr;
    KivoFlowlayout *m_flow = nullptr;
    QMap<int, KivoAttendeesLabel *> m_chips;
    int m_remaining = 0;
    int m_next = 0;
    int m_batch = 0;
    QTimer *m_fillTimer = nullptr;
};
