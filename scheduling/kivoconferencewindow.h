/*
 * Declares a window that holds its own meeting model and form options by value, next to raw
 * pointers to the widgets that show them. Short getters answer straight from that model or hand
 * out a widget, while the others are defined outside the class. The widget and model pointers
 * begin as null, so a getter that returns one gives null until it has been built. Outside code
 * learns of the user's actions through the signals.
 */
#pragma once
// The meeting form: subject, date, start time, weekly repetition, duration, attendees, room,
// password and advanced options of a new or an edited meeting. The form checks the start time
// and the duration itself; its controller reads the chosen values back on save.

#include "scheduling/kivoattendeechipinfo.h"
#include "scheduling/kivoconferenceformoptions.h"
#include "platform/kivoutils/kivowindow.h"
#include "services/kivoconferencemodel.h"

#include <QDateTime>
#include <QMap>
#include <QTime>

// Forward declarations are enough here because these types appear only as pointers; code that
// calls into one of them has to include its header itself.
class KivoAttendeesLabel;
class KivoCalendarWindow;
class KivoConferenceTimeModel;
class KivoFlowlayout;
class KivoListViewEditor;
class KivoTimeSelectEditor;
class KivoToolButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;

class KivoConferenceWindow : public KivoWindow
{
    Q_OBJECT
public:
    // Both references need to live only for the call, since the members that hold options and
    // meeting data are values. The parent is a plain QObject, not a widget.
    KivoConferenceWindow(int type, const KivoConferenceFormOptions &options,
                         const ConferenceService::KivoConferenceModel &info,
                         QObject *parent = nullptr, KivoWindow::Flags flags = 2);
    ~KivoConferenceWindow() override;

    int type() const { return m_type; }
    QString conferenceId() const { return m_info.id; }
    QString instanceId() const { return m_info.instanceId; }
    // Returns a copy, so a caller that changes the result leaves the form's own model as it was.
    ConferenceService::KivoConferenceModel conferenceInfo() const { return m_info; }
    ConferenceService::KivoConferenceAttendee host() const { return m_info.host; }
    int hostId() const { return m_info.host.id; }
    int editScope() const { return m_info.updateFlag; }
    QString roomName() const { return m_info.room.name; }
    int roomCapacity() const { return m_info.room.capacity; }
    // This and the two getters below hand out the live widget, not a snapshot: whatever a caller
    // does to it shows in the form at once, and the pointer must not be kept beyond the widget's
    // life.
    KivoListViewEditor *roomEditor() const { return m_roomEditor; }
    KivoListViewEditor *attendeeEditor() const { return m_attendeeEditor; }
    KivoToolButton *saveButton() const { return m_saveButton; }

    QString subject() const;
    QDateTime beginDateTime() const;
    // A QTime stays below 24 hours, so 23:59 is the longest whole-minute duration that can be
    // reported here.
    QTime duration() const;
    int durationHourIndex() const;
    int durationMinuteIndex() const;
    QString password() const;
    bool isHostCameraOn() const;
    bool isHostMicrophoneOn() const;
    bool isAttendeeCameraOn() const;
    bool isAttendeeMicrophoneOn() const;
    bool isWeeklyOn() const;
    // Editable as long as the model carries no begin timestamp: 0 or a negative value gives true,
    // while 1 or more gives false.
    bool isEditable() const { return m_info.meetingBeginTimestamp <= 0; }
    bool isWaitingRoomOn() const;

    // A non-empty password is shown and becomes the one the change test compares with.
    void setPassword(const QString &password);
    // Opens or closes the advanced options as asked, whether the form shows yet or not.
    void setAdvanceOptionExpanded(bool expanded);
    void setStartTimeText(const QString &text);
    void setRoomIndex(int row);
    void setDurationHourIndex(int row);
    void setDurationMinuteIndex(int row);
    void setFieldsEnabled(bool enabled);
    void restoreFields();
    // Being const, the test leaves the remembered starting values alone, so it can be asked
    // repeatedly without changing its own answer.
    bool isModified(bool editing) const;
    bool attendeesDiffer(const QVector<ConferenceService::KivoConferenceAttendee> &attendees) const;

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
    // Const, so it can only judge a text and not correct the form; checkStartTime() is not const
    // and takes no text, so it has to work from the form's own state.
    bool isValidStartTime(const QString &text) const;
    bool checkStartTime();

    void addAttendeeChips(const QVector<KivoAttendeeChipInfo> &chips);
    void removeAttendeeChips(const QVector<KivoAttendeeChipInfo> &chips);
    void clearAttendeeChips();
    void updateSelectedCount();
    int selectedAttendeeCount() const;
    QLabel *selectedCountLabel() const { return m_countLabel; }
    QWidget *chipContainer() const { return m_chipContainer; }
    // A reference to the live map: adding or removing chips while iterating over it can invalidate
    // the iterators. The const protects the map, not the labels it points to.
    const QMap<int, KivoAttendeesLabel *> &chipMap() const { return m_chips; }

    KivoCalendarWindow *calendar() const { return m_calendar; }

signals:
    void advanceOptionCheckChanged(bool checked);
    void conferenceOperation(int type);
    void openMemberSelectWindow();
    void removeLable(int id, QString name, QString email);
    void conferenceEidtCancel(int type);
    void openRoomSelectWindow();
    void conferenceTimeChanged();
    void selectNumChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Sees events only of objects this window was installed on as a filter. Returning true stops
    // the event there, so the watched widget never handles it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QWidget *buildSubject(QWidget *parent);
    QWidget *buildDuration(QWidget *parent);
    QWidget *buildAttendeeSearch(QWidget *parent);
    QWidget *buildRoom(QWidget *parent);
    QWidget *buildPassword(QWidget *parent);
    QWidget *buildOptions(QWidget *parent);
    void setupCalendar();
    void showCalendar();
    void onDateSelected(const QDate &date);
    void onSave();
    void onAdvanceClicked(bool checked);
    void applyRoomText();
    QString defaultSubject() const;
    void hideEditorPopups(const QPoint &globalPos, bool always);
    void buildStartTime(QWidget *row);
    void buildChipArea(QWidget *row);
    void keepStartTimeValid(const QString &text);
    // Takes the hour as well as the day flag, because the minutes on offer can depend on both; a
    // change of either calls for a new list.
    void refreshMinutes(int hour, bool todayOrEarlier);
    // Has neither arguments nor a result, so the progress of a fill has to survive in members
    // between two calls.
    void addNextChipBatch();
    QDate fieldDate() const;

    // Has no default value, unlike the pointers and counters below, so each constructor must set
    // it.
    int m_type;
    KivoConferenceFormOptions m_options;
    ConferenceService::KivoConferenceModel m_info;
    QDateTime m_createTime;
    // Starting values are kept as texts, not as dates or numbers. A comparison with them therefore
    // goes character by character, and a changed text format would count as a changed value.
    QString m_initialDateText;
    QString m_initialHourText;
    QString m_initialMinuteText;
    QString m_savedPassword;
    QString m_initialStartText;
    QString m_lastValidStart;
    QWidget *m_container = nullptr;
    QLineEdit *m_subjectEdit = nullptr;
    QLineEdit *m_dateEdit = nullptr;
    KivoCalendarWindow *m_calendar = nullptr;
    QCheckBox *m_weekly = nullptr;
    KivoListViewEditor *m_hourEditor = nullptr;
    KivoListViewEditor *m_minuteEditor = nullptr;
    KivoConferenceTimeModel *m_durationHourModel = nullptr;
    KivoConferenceTimeModel *m_durationMinuteModel = nullptr;
    KivoListViewEditor *m_attendeeEditor = nullptr;
    KivoToolButton *m_addAttendees = nullptr;
    KivoListViewEditor *m_roomEditor = nullptr;
    KivoToolButton *m_selectRoom = nullptr;
    QComboBox *m_passwordChoice = nullptr;
    QLineEdit *m_passwordEdit = nullptr;
    KivoToolButton *m_advanceButton = nullptr;
    QWidget *m_optionPanel = nullptr;
    QCheckBox *m_hostCamera = nullptr;
    QCheckBox *m_hostMicrophone = nullptr;
    QCheckBox *m_attendeeCamera = nullptr;
    QCheckBox *m_attendeeMicrophone = nullptr;
    QCheckBox *m_waitingRoom = nullptr;
    KivoToolButton *m_saveButton = nullptr;
    KivoToolButton *m_cancelButton = nullptr;
    KivoTimeSelectEditor *m_startEditor = nullptr;
    KivoConferenceTimeModel *m_hourModel = nullptr;
    KivoConferenceTimeModel *m_minuteModel = nullptr;

    QLabel *m_countLabel = nullptr;
    QScrollArea *m_chipArea = nullptr;
    QWidget *m_chipContainer = nullptr;
    KivoFlowlayout *m_flow = nullptr;
    // A QMap holds one label per key and iterates in ascending key order, not in the order of
    // insertion. Inserting under a key already present replaces the pointer but does not delete
    // the old label.
    QMap<int, KivoAttendeesLabel *> m_chips;
    // These three counters start at 0, the state with no chips waiting to be added.
    int m_remaining = 0;
    int m_next = 0;
    int m_batch = 0;
    QTimer *m_fillTimer = nullptr;
};
